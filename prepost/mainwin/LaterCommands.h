#pragma once
// The main window's commands whose subsystem has not landed yet. Their menu items and toolbar
// buttons are present but disabled, never silently inert. A subsystem enables its commands by
// giving each its handler in the table of LaterCommands.cpp: one line per command, nothing
// else in the main window changes.
#include <span>
#include <string_view>

namespace kv::mainwin {

class FrmMain;

/// What a command does once its subsystem stands. The main window has already applied the
/// command's mode rule (MouseMode 0 and the default pointer, unless `keepsMode`).
using CommandHook = void (*)(FrmMain&);

struct LaterCommand {
    const char* menu;       ///< the menu item's control name
    const char* subsystem;  ///< whose issue brings it
    bool keepsMode;         ///< runs without resetting MouseMode (field commands)
    CommandHook handler;    ///< nullptr: not landed, the item and its toolbar button stay disabled
};

/// Every command of a later subsystem, landed or not.
std::span<const LaterCommand> laterCommands();
/// The entry of a menu item, nullptr when the item is the main window's own.
const LaterCommand* laterCommand(std::string_view menu);
/// True when the item may be enabled: the main window's own item, or a landed later one.
bool commandAvailable(std::string_view menu);

} // namespace kv::mainwin
