#pragma once
// The graph window frmGraph: the field along a line as a curve with axes and seven movable
// texts, and its buttons (copy, scale, print, save, options, close). Texts are dragged with
// the left or middle button and edited with the right one.
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Host.h"
#include "prepost/field/GraphDrawing.h"
#include "prepost/field/GraphPicture.h"
#include "prepost/field/GraphTokens.h"
#include "prepost/field/GraphWindowSeam.h"
#include "prepost/model/ModelStore.h"

#include <filesystem>

namespace kv::prepost {

class FrmGraph : public ui::Form {
public:
    /// The window of one graph: GraphData and GraphAxes are in `store`; `request` carries the
    /// axis names, the stored texts and the condition dialog's inputs. Both outlive the window.
    FrmGraph(ModelStore& store, GraphShowRequest request);

    // The labels come first so that the buttons lie above them: a long caption never
    // covers the close button.
    ui::Label lblTitle{*this, "lblTitle"}, lblCaption{*this, "lblCaption"}, lblComent{*this, "lblComent"};
    ui::Label lblXLabel{*this, "lblXLabel"}, lblXUnit{*this, "lblXUnit"}, lblYLabel{*this, "lblYLabel"},
        lblYUnit{*this, "lblYUnit"};
    /// The request's note (the field leaves the magnetised parts out), on one line above the
    /// plot; hidden when there is none. It is not one of the movable texts.
    ui::Label lblNote{*this, "lblNote"};
    ui::CommandButton cmdCopy{*this, "cmdCopy"}, cmdScale{*this, "cmdScale"}, cmdPrint{*this, "cmdPrint"},
        cmdSave{*this, "cmdSave"}, cmdOption{*this, "cmdOption"}, cmdOk{*this, "cmdOk"};

    /// What replaces the placeholders of the three texts (main window caption, clock).
    GraphTokenSources tokens;

    /// Loads the window, draws the graph and shows it modally (returns when it is closed).
    void present();
    /// Clears the drawing and draws the graph for the window's present size; places the
    /// buttons and the seven texts.
    void redraw();
    /// The label of a text.
    ui::Label& label(GraphText t);
    /// The part of the window the picture takes: graphPictureArea, reaching down to hold the
    /// outer frame's bottom line and the axis texts under the plot and up to hold the note.
    PixelArea pictureArea();
    /// The picture of the graph area with the seven texts stamped in (copy and save).
    /// Empty where the window keeps no pixels.
    draw::Image picture();
    /// The save command after the dialog: a picture file when the name ends in ".bmp" (any
    /// case), else the graph data file. Shows "UK000" or "UK001" when writing fails.
    void saveTo(const std::filesystem::path& path);
    /// The print command after the printer dialog: PrintGraph on a page of `setup`, then the
    /// end of the document; any failure shows "UK202".
    void printWith(const ui::PrintSetup& setup);
    /// The outer size the graph is laid out for (at least 5000 × 4000 twips).
    GraphFrameSize frameSize() const;
    /// Layout twips (the outer size stretched over the client area) to client twips.
    double clientXOf(double layoutTwips) const;
    double clientYOf(double layoutTwips) const;

private:
    void placeTexts();
    void placeNote();
    /// Where a label's corner stands, graph units of the last drawing (a drop's origin; the
    /// note's place on the picture and the page).
    draw::PointF graphPositionOf(const ui::Label& l) const;
    /// Moves the axis names and units clear of the tick labels, the frame lines and the other
    /// texts (clearAxisTextPlaces); their stored places stay as they are.
    void keepAxisTextsClear();
    /// Keeps a text whole inside the window, left of the buttons: moved in, or broken into lines.
    void keepWhole(ui::Label& l);
    void placeText(GraphText t);
    void setTextsFromStore();
    void onLabelDown(GraphText t, const ui::MouseEvent& e);
    void onDrop(ui::Control& source, double gx, double gy);
    void onScale();
    void onOption();
    void onPrint();
    void onSave();
    void onCopy();
    void editText(GraphText t);

    ModelStore& store_;
    GraphShowRequest request_;
    double grabX_ = 0, grabY_ = 0; ///< press point within the dragged label, layout twips
    std::filesystem::path lastSaveName_;
    bool drawing_ = false;
};

/// The main window's caption as it stands for the store: the model file's path (with "*"
/// while modified) or the program's title when no file is named.
std::string mainWindowCaption(const ModelStore& store);

/// The printer set-up the graph window's print dialog starts from (the last one chosen).
ui::PrintSetup& graphPrintSetup();

} // namespace kv::prepost
