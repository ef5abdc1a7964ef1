#pragma once
// The main window's information, material-file and customisation commands: mnuElemhlp,
// mnuNodepos (Help menu), mnuModelMaterialFile (Edit menu), mnuIniset and mnuCustom (Option
// menu).
#include <functional>

namespace kv::mainwin {

class FrmMain;

/// Opens the colour settings dialog for the customisation dialog's colour button; the button
/// stays disabled while this is empty. The program sets it once at start-up.
std::function<void(FrmMain&)>& colourSettingsDialog();

/// Installs the handlers of the five commands.
void installDialogsCommands();

} // namespace kv::mainwin
