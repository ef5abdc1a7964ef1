#pragma once
// The pictures of the main window's toolbar buttons (ImageList1), drawn in code: 16 x 16
// pixels each, keyed as the buttons are.
#include "platform/ui/Toolbar.h"

namespace kv::mainwin {

/// Fills `list` with the pictures of the keys "close", "open", "save", "print", "nodecre",
/// "elemcre", "copy", "draw", "wind", "moment" and "hlp".
void addToolbarIcons(ui::ImageList& list);

} // namespace kv::mainwin
