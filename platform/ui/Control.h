#pragma once
// The base of every control on a form: name, geometry in twips, the common properties and
// the events every kind shares. Controls are members of their form and register with it
// on construction; the host maps each kind to one kind of widget.
#include "platform/draw/Color.h"
#include "platform/draw/Surface.h"

#include <functional>
#include <string>

namespace kv::ui {

class Form;

/// Mouse pointer shapes, numbered as the forms number them.
enum class MousePointer {
    Default = 0, Arrow = 1, Cross = 2, IBeam = 3, SizeNESW = 6, SizeNS = 7, SizeNWSE = 8, SizeWE = 9,
    UpArrow = 10, Hourglass = 11, NoDrop = 12, ArrowHourglass = 13, ArrowQuestion = 14, SizeAll = 15
};

/// Mouse buttons (bit mask) and shift keys (bit mask) as the mouse and key events report them.
namespace button { inline constexpr int Left = 1, Right = 2, Middle = 4; }
namespace shift { inline constexpr int Shift = 1, Ctrl = 2, Alt = 4; }

/// Key codes of the key events (the virtual key numbers: letters and digits are their
/// upper-case character codes).
namespace key {
inline constexpr int Back = 8, Tab = 9, Return = 13, Escape = 27, Space = 32, PageUp = 33, PageDown = 34,
                     End = 35, Home = 36, Left = 37, Up = 38, Right = 39, Down = 40, Delete = 46, F1 = 112;
}

/// A key going down or up; a handler sets keyCode to 0 to swallow the key.
struct KeyEvent {
    int keyCode = 0;
    int shift = 0;
};

/// A mouse event over a control or a form's client area. x and y are in the scale of the
/// control's drawing surface (twips unless it has a custom scale), else twips.
struct MouseEvent {
    int button = 0;  ///< the button that changed (down, up) or the buttons held (move)
    int shift = 0;
    double x = 0, y = 0;
};

template <class... A>
using Slot = std::function<void(A...)>;

/// Calls a slot when it is set.
template <class... A, class... B>
void fire(const Slot<A...>& slot, B&&... args)
{
    if (slot)
        slot(std::forward<B>(args)...);
}

/// Docking of a picture box or toolbar to an edge of the form's client area: it spans that
/// edge and keeps its height (top, bottom) or width (left, right) as the form resizes.
enum class Align { None = 0, Top = 1, Bottom = 2, Left = 3, Right = 4 };

enum class ControlKind {
    Label, TextBox, CommandButton, CheckBox, OptionButton, Frame, ListBox, ComboBox, HScrollBar, VScrollBar,
    UpDown, PictureBox, Image, Shape, Timer, Grid, Toolbar
};

/// What every control has. Plain properties are public members: the code sets them and the
/// host shows them after each event. Properties whose change raises an event (Value, Text,
/// ListIndex) are set through methods in the kinds that have them.
class Control {
public:
    /// Registers with `form`; `container` is the frame, picture box or toolbar the control
    /// sits in (nullptr: the form's client area). Both must outlive the control.
    Control(Form& form, std::string name, ControlKind kind, Control* container = nullptr);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& name() const { return name_; }
    ControlKind kind() const { return kind_; }
    Form& form() const { return form_; }
    Control* container() const { return container_; }
    bool isContainer() const;

    int index = -1;  ///< position in a control array, -1 when the control is not in one

    // Geometry in twips, relative to the container's client area.
    double left = 0, top = 0, width = 0, height = 0;
    bool visible = true;
    bool enabled = true;
    std::string toolTipText;
    MousePointer mousePointer = MousePointer::Default;
    draw::Font font;
    draw::Color foreColor = draw::black;
    draw::Color backColor = draw::rgb(240, 240, 240);
    int tabIndex = 0;
    bool tabStop = true;
    std::string tag;
    Align align = Align::None;  ///< only picture boxes and toolbars on the form itself dock

    /// Sets left, top and, when given (> 0), width and height.
    void move(double l, double t, double w = -1, double h = -1);
    /// Paints the control's window now (its form's refresh).
    void refresh();
    /// Makes this the form's active control (LostFocus on the old one, GotFocus here).
    void setFocus();
    bool hasFocus() const;
    /// True when this control and every container up to the form are visible.
    bool isShown() const;
    /// True when this control and every container up to the form are enabled.
    bool isUsable() const;
    /// True for the kinds that can hold the focus (not labels, frames, shapes, images,
    /// timers or toolbars).
    bool takesFocus() const;

    /// Starts (true) or ends (false) a manual drag of this control; a drop ends it and
    /// raises DragDrop on the control or form under the pointer with this as the source.
    void drag(bool begin) { dragging_ = begin; }
    bool isDragging() const { return dragging_; }

    Slot<> onClick, onDblClick, onGotFocus, onLostFocus;
    Slot<KeyEvent&> onKeyDown, onKeyUp;
    Slot<int&> onKeyPress;  ///< character code; set to 0 to swallow it
    Slot<const MouseEvent&> onMouseDown, onMouseMove, onMouseUp;
    Slot<Control&, double, double> onDragDrop;  ///< source, drop point in this control's scale

private:
    Form& form_;
    std::string name_;
    ControlKind kind_;
    Control* container_;
    bool dragging_ = false;
};

} // namespace kv::ui
