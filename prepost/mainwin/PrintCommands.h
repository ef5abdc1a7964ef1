#pragma once
// The main window's printing and picture commands: print (menu and the toolbar's "print"),
// page set-up, copy of the drawing area to the clipboard, and the drawing area saved as a
// bitmap file.
#include "platform/ui/Host.h"
#include "prepost/mainwin/FrmPreview.h"

namespace kv::mainwin {

class FrmMain;

/// Installs the handlers of mnuPrint, mnuPrintSetUp, mnuClip and mnuImgSave. `insets`: the
/// outer sizes of the view-angle and legend windows (the printed insets' sizes). Call once
/// before the main window loads.
void installPrintCommands(prepost::PrintInsetSizes insets = {});

/// The program's printer: what the print and printer set-up dialogs chose last.
ui::PrintSetup& mainPrintSetup();

// The commands themselves, callable from tests.
void printCommand(FrmMain& w);
void printSetUpCommand(FrmMain& w, const prepost::PrintInsetSizes& insets = {});
void copyToClipboardCommand(FrmMain& w);
void saveImageCommand(FrmMain& w);

} // namespace kv::mainwin
