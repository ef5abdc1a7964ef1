/*
 * Simulates user input on forms and controls: focus, clicks, key presses, typed text, mouse
 * events, drops, menu choices and close requests. pressKey follows a fixed order. Enter and Escape
 * first go to buttons, then comes KeyDown, then Space on buttons and on check or option buttons,
 * then KeyPress with optional editing of a focused text box, and last KeyUp. A handler can stop
 * KeyDown or KeyPress by setting the code to zero. typeText decodes UTF-8 and feeds each character
 * through pressKey, so typed text raises the same events as key presses.
 */
#include "platform/ui/UserInput.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Menu.h"

namespace kv::ui {

namespace {

// Removes the last UTF-8 character (Backspace).
void dropLastChar(std::string& s)
{
    // Pops continuation bytes (10xxxxxx) until the lead byte is removed, so a two-byte character
    // goes in one step.
    while (!s.empty()) {
        const auto b = static_cast<unsigned char>(s.back());
        s.pop_back();
        if ((b & 0xC0) != 0x80)
            break;
    }
}

void appendCodePoint(std::string& s, int cp)
{
    // Encodes the code point as UTF-8: 0xE9 gives the bytes 0xC3 0xA9.
    if (cp < 0x80) {
        s += char(cp);
    } else if (cp < 0x800) {
        s += char(0xC0 | cp >> 6);
        s += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += char(0xE0 | cp >> 12);
        s += char(0x80 | (cp >> 6 & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    } else {
        s += char(0xF0 | cp >> 18);
        s += char(0x80 | (cp >> 12 & 0x3F));
        s += char(0x80 | (cp >> 6 & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    }
}

void clickAction(Control& c)
{
    switch (c.kind()) {
    case ControlKind::CheckBox: {
        auto& box = static_cast<CheckBox&>(c);
        // Any value other than 1 turns the box on.
        box.setValue(box.value() == 1 ? 0 : 1);  // raises Click
        return;
    }
    case ControlKind::OptionButton: static_cast<OptionButton&>(c).setValue(true); return;
    default: fire(c.onClick); return;
    }
}

} // namespace

int asciiOfKey(int keyCode)
{
    // Letters map to lower case; keys with no character here give 0, which means no KeyPress.
    if (keyCode >= 'A' && keyCode <= 'Z')
        return keyCode - 'A' + 'a';
    if ((keyCode >= '0' && keyCode <= '9') || keyCode == key::Space || keyCode == key::Return ||
        keyCode == key::Back || keyCode == key::Escape || keyCode == key::Tab)
        return keyCode;
    return 0;
}

void focus(Control& c)
{
    // A control that can't take focus or isn't usable leaves the focus where it is.
    if (c.takesFocus() && c.isUsable())
        c.form().setActiveControl(&c);
}

void click(Control& c)
{
    // An unusable control gets neither focus nor Click.
    if (!c.isUsable())
        return;
    focus(c);
    clickAction(c);
}

bool pressKey(Form& f, int keyCode, int shiftMask, int ascii, bool editText)
{
    // A negative ascii means it is derived from the key code.
    if (ascii < 0)
        ascii = asciiOfKey(keyCode);
    Control* target = f.activeControl();
    const bool onButton = target && target->kind() == ControlKind::CommandButton;
    const bool multiLineBox = target && target->kind() == ControlKind::TextBox && static_cast<TextBox*>(target)->multiLine;

    // Enter on a button presses it; elsewhere it presses the default button, and Escape the
    // cancel button. Those keys then reach no key event at all.
    if (keyCode == key::Return && onButton) {
        // The focused button raises Click directly, with no KeyDown, KeyPress or KeyUp.
        fire(target->onClick);
        return true;
    }
    // A multi-line text box keeps Enter for a new line, so the default button is skipped there.
    if (keyCode == key::Return && !multiLineBox) {
        if (CommandButton* b = f.defaultButton()) {
            focus(*b);
            b->press();
            return true;
        }
    }
    if (keyCode == key::Escape) {
        if (CommandButton* b = f.cancelButton()) {
            focus(*b);
            b->press();
            return true;
        }
    }

    KeyEvent down{keyCode, shiftMask};
    // With keyPreview the form sees KeyDown first and can zero the code to keep it from the
    // control.
    if (f.keyPreview)
        fire(f.onKeyDown, down);
    if (down.keyCode && target)
        fire(target->onKeyDown, down);
    else if (down.keyCode && !target)
        fire(f.onKeyDown, down);
    // A zeroed code ends the press: no KeyPress or KeyUp follows, and true is returned.
    if (!down.keyCode)
        return true;
    if (f.activeControl() != target)
        return true;  // a handler closed the form or moved the focus

    // Space presses the focused button or toggles the focused check or option button.
    if (keyCode == key::Space && target &&
        (onButton || target->kind() == ControlKind::CheckBox || target->kind() == ControlKind::OptionButton)) {
        clickAction(*target);
        return true;
    }

    bool taken = false;
    if (ascii > 0) {
        int a = ascii;
        if (f.keyPreview)
            fire(f.onKeyPress, a);
        if (a && target)
            fire(target->onKeyPress, a);
        else if (a && !target)
            fire(f.onKeyPress, a);
        // taken tells whether a handler zeroed the character.
        taken = a == 0;
        if (a && editText && target && target->kind() == ControlKind::TextBox) {
            auto& box = static_cast<TextBox&>(*target);
            // A locked box still gets the events but keeps its text.
            if (!box.locked) {
                std::string t = box.text();
                // Backspace removes one character, Enter adds CR LF only in a multi-line box, and
                // other characters below 32 are ignored.
                if (a == key::Back)
                    dropLastChar(t);
                else if (a == key::Return && box.multiLine)
                    t += "\r\n";
                else if (a >= 32)
                    appendCodePoint(t, a);
                box.setText(std::move(t));
            }
        }
    }
    KeyEvent up{keyCode, shiftMask};
    if (f.keyPreview)
        fire(f.onKeyUp, up);
    // KeyUp goes to the control that has focus now, which a KeyPress handler may have changed.
    if (up.keyCode && f.activeControl())
        fire(f.activeControl()->onKeyUp, up);
    return taken;
}

void typeText(TextBox& box, std::string_view utf8)
{
    focus(box);
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the length: below 0x80 one byte, below 0xE0 two, below 0xF0 three,
        // else four. A cut-off tail uses only the bytes present.
        const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        int cp = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
        for (std::size_t k = 1; k < n && i + k < utf8.size(); ++k)
            cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        // Lower-case letters send their upper-case key code, as a key press does; the code point
        // itself goes as ascii.
        const int keyCode = cp >= 'a' && cp <= 'z' ? cp - 'a' + 'A' : cp < 0x80 ? cp : 0xE5;  // 0xE5: composed input
        pressKey(box.form(), keyCode, 0, cp);
        i += n;
    }
}

void mouseDown(Control& c, int b, double x, double y, int s)
{
    if (!c.isUsable())
        return;
    // Pressing focuses the control before MouseDown; moves and releases leave the focus alone.
    focus(c);
    fire(c.onMouseDown, MouseEvent{b, s, x, y});
}
void mouseMove(Control& c, int b, double x, double y, int s)
{
    if (c.isUsable())
        fire(c.onMouseMove, MouseEvent{b, s, x, y});
}
void mouseUp(Control& c, int b, double x, double y, int s)
{
    if (c.isUsable())
        fire(c.onMouseUp, MouseEvent{b, s, x, y});
}
// Form mouse events have no usability test.
void mouseDown(Form& f, int b, double x, double y, int s) { fire(f.onMouseDown, MouseEvent{b, s, x, y}); }
void mouseMove(Form& f, int b, double x, double y, int s) { fire(f.onMouseMove, MouseEvent{b, s, x, y}); }
void mouseUp(Form& f, int b, double x, double y, int s) { fire(f.onMouseUp, MouseEvent{b, s, x, y}); }

void drop(Control& source, Control& target, double x, double y)
{
    // Dragging is switched off on the source before the target's DragDrop fires.
    source.drag(false);
    fire(target.onDragDrop, source, x, y);
}

void drop(Control& source, Form& target, double x, double y)
{
    source.drag(false);
    fire(target.onDragDrop, source, x, y);
}

void choose(Menu& m) { m.choose(); }

bool closeByUser(Form& f) { return f.requestClose(); }

} // namespace kv::ui
