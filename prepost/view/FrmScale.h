#pragma once
// The zoom dialog "スケールの変更": zooms the main window by a whole percentage (1 to 500)
// about the point picked as the zoom centre, which moves to the middle of the window.
#include "prepost/model/Messages.h"
#include "prepost/model/ModelStore.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

namespace kv::prepost {

class FrmScale : public ui::Form {
public:
    /// Borrows the store and the message sink for the dialog's lifetime.
    FrmScale(ModelStore& store, MessageSink& messages);

    ui::Label Label2{*this, "Label2"};
    ui::ScrollBar HScroll1{*this, "HScroll1", false};
    ui::TextBox Text1{*this, "Text1"};
    ui::Label Label1{*this, "Label1"};
    ui::CommandButton Command1{*this, "Command1"}; ///< Ok, the default button
    ui::CommandButton Command2{*this, "Command2"}; ///< Cancel

    /// True once Ok has changed the zoom.
    bool applied() const { return applied_; }

private:
    void onTextChange();
    void onOk();

    ModelStore& store_;
    MessageSink& messages_;
    bool applied_ = false;
};

/// The message of a percentage outside the bar's range.
CodedMessage scaleOutOfRangeMessage();

/// The zoom about (cx, cy), window twips, by `percent`: zoom × f and offsets so that (cx, cy)
/// lands on the middle of the main window (store.window.metrics) with f = percent / 100;
/// the scale box text follows the zoom.
void zoomAbout(ModelStore& store, double cx, double cy, int percent);

/// The zoom-centre pick's dialog: stores (cx, cy) as the rubber band's second corner, starts
/// the dialog at 100 % (bar 1..500, large change 20, small change 5) and shows it modally.
/// Returns true when Ok changed the zoom; the caller then redraws and recomputes the extent
/// and the scroll bars.
bool showScaleDialog(ModelStore& store, MessageSink& messages, double cx, double cy);

} // namespace kv::prepost
