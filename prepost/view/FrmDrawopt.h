#pragma once
// The drawing-option dialog "描画オプション": the DrawMethod from two option groups (what is
// drawn: mesh, boundary or filled faces; how: normal, shrunk, hidden lines removed or
// dotted), the shrink ratio, the whole symmetric model and the node, element-centre and axis
// switches. Ok stores them and drops the drawing data the change makes stale; it does not
// redraw (the next full redraw shows the new settings).
#include "prepost/model/ModelStore.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

#include <cstdint>
#include <functional>

namespace kv::prepost {

/// The seven result-arrow items that the filled method disables.
inline constexpr const char* kArrowMenuItems[7] = {"mnuMomdisp",     "mnuFlux",        "mnuCurrdisp", "mnuForcedisp",
                                                   "mnuEMForceDisp", "mnuMMForceDisp", "mnuMagdisp"};

/// The DrawMethod of an option pair: frame1 0 mesh, 1 boundary, 2 filled; frame2 0 normal,
/// 1 shrunk, 2 hidden, 3 dotted. -1 for a pair that is not offered (boundary shrunk, filled
/// with anything but normal counts as 7).
int drawMethodOf(int frame1, int frame2);

/// Whether the caches of one DrawMethod's pictures and another's live in different sets of
/// the shared storage (mesh set 2, 3, 7 against boundary set 4, 5, 6).
bool changesCacheSet(int oldMethod, int newMethod);

class FrmDrawopt : public ui::Form {
public:
    /// Borrows the store for the dialog's lifetime; `buildSymmetryImages` rebuilds the
    /// SymmetryImage when Ok turns the whole symmetric model on while it is stale.
    FrmDrawopt(ModelStore& store, std::function<void(ModelStore&)> buildSymmetryImages);

    ui::Frame Frame1{*this, "Frame1"};
    ui::OptionButton optMesh{*this, "optMesh", &Frame1};
    ui::OptionButton optBound{*this, "optBound", &Frame1};
    ui::OptionButton optPolygon{*this, "optPolygon", &Frame1};
    ui::Frame Frame2{*this, "Frame2"};
    ui::OptionButton optNormal{*this, "optNormal", &Frame2};
    ui::OptionButton optBlock{*this, "optBlock", &Frame2};
    ui::OptionButton optHidden{*this, "optHidden", &Frame2};
    ui::OptionButton optDash{*this, "optDash", &Frame2};
    ui::Frame frmFullpart{*this, "frmFullpart"};
    ui::OptionButton optFull{*this, "optFull", &frmFullpart};
    ui::OptionButton optPart{*this, "optPart", &frmFullpart};
    ui::Label Label1{*this, "Label1"};
    ui::TextBox txtShrink{*this, "txtShrink"};
    ui::Label Label2{*this, "Label2"};
    ui::CheckBox chkGrcntr{*this, "chkGrcntr"};
    ui::CheckBox chkNodedisp{*this, "chkNodedisp"};
    ui::CheckBox chkAxis{*this, "chkAxis"};
    ui::CommandButton Command1{*this, "Command1"};  ///< Ok, the default button
    ui::CommandButton Command2{*this, "Command2"};  ///< Cancel

private:
    void onLoadForm();
    void onOk();
    void enableShrink(bool on);
    void enableSwitches(bool on);
    void enableRange();

    ModelStore& store_;
    std::function<void(ModelStore&)> buildSymmetryImages_;
    std::int16_t workingMethod_ = 0;
    std::int16_t workingWhole_ = 0;
};

/// mnuDrawopt: shows the dialog modally; nothing runs after it closes.
void showDrawOptionsDialog(ModelStore& store, std::function<void(ModelStore&)> buildSymmetryImages);

} // namespace kv::prepost
