#pragma once
// What the user does, as the forms see it: clicks, keys, typing, mouse moves and drops.
// Tests and headless responders call these; the Qt host routes real input through them so
// both see the same event order. Each action does nothing on a disabled or hidden control.
#include "platform/ui/Control.h"

#include <string_view>

namespace kv::ui {

class Form;
class Menu;
class TextBox;

/// A mouse click: focus, the kind's own change (check box toggles, option chosen, button
/// pressed), then Click.
void click(Control& c);
/// A key on the form's active control (or the form when none): KeyDown (the form's first
/// with KeyPreview), then Enter, Escape or Space on buttons as the form's default, cancel
/// and focused buttons make them, else KeyPress (character `ascii`, 0 for none) and the
/// text box's edit when `editText`, then KeyUp. Returns true when a handler or a button took
/// the key (the host then keeps it from the widget).
bool pressKey(Form& f, int keyCode, int shift = 0, int ascii = -1, bool editText = true);
/// Focuses the box and types each character as a key (KeyDown, KeyPress, edit, Change).
void typeText(TextBox& box, std::string_view utf8);
/// Moves the focus to a control: LostFocus of the old one, GotFocus of the new one.
void focus(Control& c);
/// Mouse events on a control or the form's client area, in its surface's scale.
void mouseDown(Control& c, int button, double x, double y, int shift = 0);
void mouseMove(Control& c, int buttons, double x, double y, int shift = 0);
void mouseUp(Control& c, int button, double x, double y, int shift = 0);
void mouseDown(Form& f, int button, double x, double y, int shift = 0);
void mouseMove(Form& f, int buttons, double x, double y, int shift = 0);
void mouseUp(Form& f, int button, double x, double y, int shift = 0);
/// Ends the drag of `source` over `target` (or the form) at a point in the target's scale.
void drop(Control& source, Control& target, double x, double y);
void drop(Control& source, Form& target, double x, double y);
/// Chooses a menu item (Click when it is usable).
void choose(Menu& m);
/// The close box of the window.
bool closeByUser(Form& f);

/// ASCII code that a key produces without shift, 0 for none (letters give upper case codes
/// as key codes and lower case characters).
int asciiOfKey(int keyCode);

} // namespace kv::ui
