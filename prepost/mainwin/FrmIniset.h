#pragma once
// The two material-file dialogs of the main window: frmIniset (the start-up material files,
// kept in the settings store, and the option that saves the settings at exit) and frmMdlMtrl
// (the model's own material files, carried by the model file). Both edit a working copy of
// their list with the shared list editor; Ok stores it and rebuilds the material list.
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Lists.h"
#include "prepost/mainwin/MaterialListEditing.h"
#include "prepost/model/Defaults.h"
#include "prepost/model/Messages.h"
#include "prepost/model/ModelStore.h"
#include "prepost/model/SettingsStore.h"

#include <functional>
#include <string>

namespace kv::mainwin {

/// What the dialogs of the Option and Help menus reach in the program.
struct DialogsContext {
    prepost::ModelStore& store;
    prepost::ProgramEnvironment env;
    prepost::SettingsStore& settings;
    prepost::MessageSink& messages;
    std::function<void()> markModified;   ///< the main window's modified mark
    std::function<void()> flushSettings;  ///< writes the settings store to its file
};

/// Trims blanks from both ends of both texts in place, then compares them ignoring the
/// letter case of ASCII letters.
bool StrCmp(std::string& str1, std::string& str2);

/// The message codes of one dialog's file choice.
struct MaterialFileCodes {
    const char* standard;  ///< the standard material file chosen
    const char* listed;    ///< a file the list already holds
    const char* failed;    ///< the file could not be put into the list
    bool folderFirst;      ///< the chosen file's folder becomes current before it is listed
    bool modelFileField;   ///< the path must fit the model file's material-file record
};

/// MatFileAdd of both dialogs: asks for one material file and inserts it into `list` at the
/// 1-based position `indexNumb`; refuses the standard material file (any letter case) and a
/// file the list already holds (written the same way). A path the model file's record cannot
/// carry whole (not CP932, or longer than its field) is refused with the failure code rather
/// than cut when the model is saved.
void addMaterialFile(ui::ListBox& list, int indexNumb, DialogsContext& context, const MaterialFileCodes& codes);

/// The list editor's controls of a dialog, declared by each dialog in its own container.
struct MaterialListEditor {
    MaterialListEditor(ui::Form& f, ui::Control* container);
    ui::ListBox lstMaterial;
    ui::CommandButton cmdMatAdd, cmdMatInsert, cmdMatDel, cmdUp, cmdDown;
    ui::Label lblLow, lblPri1, lblPri2, lblPri3, lblPri4, lblHigh;

    /// Places the editor with the list's top-left corner at (left, top).
    void place(double left, double top);
    /// Fills the list from `files` (entries 1..count) and sets the buttons as at load.
    void load(const std::vector<std::string>& files, std::int32_t count);
    /// The entries, top (lowest priority) first.
    std::vector<std::string> entries() const;
    MaterialListControls controls();
};

class FrmIniset : public ui::Form {
public:
    explicit FrmIniset(DialogsContext& context);
    ui::Frame frmSaveSettings{*this, "frmSaveSettings"};
    ui::CheckBox chkSaveSettings{*this, "chkSaveSettings", &frmSaveSettings};
    ui::Frame frmMaterial{*this, "frmMaterial"};
    MaterialListEditor editor{*this, &frmMaterial};
    ui::CommandButton cmdOK{*this, "cmdOK"}, cmdCacel{*this, "cmdCacel"};

    void MatFileAdd(int indexNumb);

private:
    void ok();
    DialogsContext& context_;
};

class FrmMdlMtrl : public ui::Form {
public:
    explicit FrmMdlMtrl(DialogsContext& context);
    ui::Label Label1{*this, "Label1"};
    MaterialListEditor editor{*this, nullptr};
    ui::CommandButton cmdOk{*this, "cmdOk"}, cmdCancel{*this, "cmdCancel"};

    void MatFileAdd(int indexNumb);

private:
    void ok();
    DialogsContext& context_;
};

} // namespace kv::mainwin
