#pragma once
// The small dialogs of the graph window: the text-input dialog of the title, caption and
// comment (frmDialogIn), the axis scale dialog (frmGraphScale) and the options dialog
// (frmGraphOpt). Each is shown modally by the graph window.
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "prepost/field/GraphScale.h"
#include "prepost/field/GraphTokens.h"
#include "prepost/model/ModelStore.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace kv::prepost {

/// frmDialogIn: one line of text; Ok sets the store's ExchangeFlag to 0, Cancel to 1.
class FrmDialogIn : public ui::Form {
public:
    explicit FrmDialogIn(std::int16_t& exchangeFlag);
    ui::TextBox txtInput{*this, "txtInput"};
    ui::CommandButton cmdOk{*this, "cmdOk"}, cmdCansel{*this, "cmdCansel"};

private:
    std::int16_t& flag_;
};

/// frmGraphScale: minimum, maximum, grid step, label step and power of ten of both axes.
class FrmGraphScale : public ui::Form {
public:
    explicit FrmGraphScale(GraphSettings& graph);
    ui::Frame fraX{*this, "Frame1"}, fraY{*this, "Frame2"};
    ui::TextBox txtXMin{*this, "txtXMin", &fraX}, txtXMax{*this, "txtXMax", &fraX}, txtXStep{*this, "txtXStep", &fraX},
        txtXLabelStep{*this, "txtXLabelStep", &fraX}, txtXDec{*this, "txtXDec", &fraX};
    ui::TextBox txtYMin{*this, "txtYMin", &fraY}, txtYMax{*this, "txtYMax", &fraY}, txtYStep{*this, "txtYStep", &fraY},
        txtYLabelStep{*this, "txtYLabelStep", &fraY}, txtYdec{*this, "txtYdec", &fraY};
    ui::Label lblNote{*this, "lblNote"};
    ui::CommandButton cmdAuto{*this, "cmdAuto"}, cmdOk{*this, "cmdOk"}, cmdCancel{*this, "cmdCancel"};

    /// Fills the ten boxes from GraphAxes.
    void fill();
    /// The ten boxes as typed.
    GraphScaleTexts texts() const;

private:
    void onOk();
    GraphSettings& graph_;
    std::vector<std::unique_ptr<ui::Label>> fixed_;
};

/// frmGraphOpt: title, caption and comment, axis style and the print sheet option.
class FrmGraphOpt : public ui::Form {
public:
    /// `applied` runs after Ok has stored the settings; its argument says whether the axis
    /// style changed (the graph window then redraws).
    FrmGraphOpt(GraphSettings& graph, std::function<void(bool styleChanged)> applied);
    ui::Label Label1{*this, "Label1"}, Label2{*this, "Label2"}, Label3{*this, "Label3"};
    ui::TextBox txtTitle{*this, "txtTitle"}, txtCaption{*this, "txtCaption"}, txtComent{*this, "txtComent"};
    ui::Frame frmAxis{*this, "frmAxis"};
    ui::ImageBox Image1{*this, "Image1", &frmAxis}, Image2{*this, "Image2", &frmAxis};
    ui::OptionButton optGrid{*this, "optGrid", &frmAxis}, optBox{*this, "optBox", &frmAxis};
    ui::Frame frmSheet{*this, "frmSheet"};
    ui::OptionButton optFit{*this, "optFit", &frmSheet}, optFull{*this, "optFull", &frmSheet},
        optCustom{*this, "optCustom", &frmSheet};
    ui::Label Label4{*this, "Label4", &frmSheet}, Label5{*this, "Label5", &frmSheet}, Label6{*this, "Label6", &frmSheet},
        Label7{*this, "Label7", &frmSheet}, Label8{*this, "Label8", &frmSheet}, Label9{*this, "Label9", &frmSheet},
        Label10{*this, "Label10", &frmSheet}, Label11{*this, "Label11", &frmSheet};
    ui::TextBox txtLeft{*this, "txtLeft", &frmSheet}, txtTop{*this, "txtTop", &frmSheet},
        txtWidth{*this, "txtWidth", &frmSheet}, txtHeight{*this, "txtHeight", &frmSheet};
    ui::CommandButton cmdOk{*this, "cmdOk"}, cmdCancel{*this, "cmdCancel"};

    /// Fills every control from the stored settings.
    void fill();

private:
    void onOk();
    void enableSheetBoxes(bool on);
    GraphSettings& graph_;
    std::function<void(bool)> applied_;
};

/// The small pictures of the two axis styles (grid, box), 34 × 34 pixels.
draw::Image axisStylePicture(bool box);

} // namespace kv::prepost
