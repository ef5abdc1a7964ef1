#pragma once
// The customisation dialog frmCustom: toolbar and status bar shown or hidden, the recent-file
// list on or off and its length, the node tolerance, the solver options of the model being
// edited, and the colour settings dialog.
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "prepost/model/Messages.h"
#include "prepost/model/ModelStore.h"

#include <functional>

namespace kv::mainwin {

class FrmCustom : public ui::Form {
public:
    /// `applyBars` shows or hides the main window's toolbar and status bar as the store now
    /// says (at Ok, before the inputs are checked); `showColours` opens the colour settings
    /// dialog, and the colour button stays disabled while it is empty.
    FrmCustom(prepost::ModelStore& store, prepost::MessageSink& messages, std::function<void()> applyBars,
              std::function<void()> showColours);

    ui::CheckBox chkTool{*this, "chkTool"};
    ui::CheckBox chkStatus{*this, "chkStatus"};
    ui::CheckBox chkRecentFile{*this, "chkRecentFile"};
    ui::Label Label1{*this, "Label1"};
    ui::TextBox txtRecentFileNumb{*this, "txtRecentFileNumb"};
    ui::Label Label2{*this, "Label2"};
    ui::TextBox txtTrelance{*this, "txtTrelance"};
    ui::Label Label3{*this, "Label3"};
    ui::CheckBox chkDetail{*this, "chkDetail"};
    ui::CheckBox chkLog{*this, "chkLog"};
    ui::CommandButton cmdColor{*this, "cmdColor"};
    ui::CommandButton Command1{*this, "Command1"};
    ui::CommandButton Command2{*this, "Command2"};

private:
    void fill();
    void ok();
    prepost::ModelStore& store_;
    prepost::MessageSink& messages_;
    std::function<void()> applyBars_;
    std::function<void()> showColours_;
};

} // namespace kv::mainwin
