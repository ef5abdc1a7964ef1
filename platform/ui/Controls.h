#pragma once
// The single-value controls: label, text box, buttons, check and option buttons, frame,
// scroll bars, up-down, picture box, image, shape and timer. Setting a value from code
// raises the same event as the user's action, as the forms rely on.
#include "platform/draw/Image.h"
#include "platform/draw/Surface.h"
#include "platform/ui/Control.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kv::ui {

enum class Alignment { Left = 0, Right = 1, Center = 2 };
enum class BackStyle { Transparent = 0, Opaque = 1 };

class Label : public Control {
public:
    Label(Form& f, std::string name, Control* container = nullptr) : Control(f, std::move(name), ControlKind::Label, container) {}
    std::string caption;
    Alignment alignment = Alignment::Left;
    BackStyle backStyle = BackStyle::Opaque;
    bool autoSize = false;
    bool wordWrap = false;
    bool border = false;
};

class TextBox : public Control {
public:
    TextBox(Form& f, std::string name, Control* container = nullptr);
    const std::string& text() const { return text_; }
    /// Sets the text; raises Change when it differs.
    void setText(std::string t);
    bool locked = false;     ///< the user cannot edit
    bool border = true;      ///< false: borderless (a text box acting as a label)
    bool multiLine = false;
    Alignment alignment = Alignment::Left;
    Slot<> onChange;

private:
    std::string text_;
};

enum class ButtonStyle { Standard = 0, Graphical = 1 };

class CommandButton : public Control {
public:
    CommandButton(Form& f, std::string name, Control* container = nullptr)
        : Control(f, std::move(name), ControlKind::CommandButton, container) {}
    std::string caption;
    bool isDefault = false;  ///< Enter anywhere on the form presses it
    bool isCancel = false;   ///< Escape anywhere on the form presses it
    ButtonStyle style = ButtonStyle::Standard;
    draw::Image picture;     ///< shown when the style is graphical
    /// Presses the button from code (raises Click), as setting its Value does.
    void press() { fire(onClick); }
};

class CheckBox : public Control {
public:
    CheckBox(Form& f, std::string name, Control* container = nullptr)
        : Control(f, std::move(name), ControlKind::CheckBox, container) {}
    std::string caption;
    /// 0 unchecked, 1 checked, 2 greyed.
    int value() const { return value_; }
    /// Raises Click when the value changes.
    void setValue(int v);

private:
    int value_ = 0;
};

/// Option buttons with the same container form one group: choosing one clears the others.
class OptionButton : public Control {
public:
    OptionButton(Form& f, std::string name, Control* container = nullptr)
        : Control(f, std::move(name), ControlKind::OptionButton, container) {}
    std::string caption;
    bool value() const { return value_; }
    /// true clears the others of the group and raises Click (also when it was chosen already);
    /// false only clears this one.
    void setValue(bool v);

private:
    bool value_ = false;
};

class Frame : public Control {
public:
    Frame(Form& f, std::string name, Control* container = nullptr) : Control(f, std::move(name), ControlKind::Frame, container) {}
    std::string caption;
};

/// A horizontal or vertical scroll bar. Min may exceed Max (the value then runs the other
/// way); the value always lies between them.
class ScrollBar : public Control {
public:
    ScrollBar(Form& f, std::string name, bool vertical, Control* container = nullptr)
        : Control(f, std::move(name), vertical ? ControlKind::VScrollBar : ControlKind::HScrollBar, container) {}
    bool isVertical() const { return kind() == ControlKind::VScrollBar; }
    int min = 0, max = 32767;
    int smallChange = 1, largeChange = 1;
    int value() const { return value_; }
    /// Clamps into the range and raises Change when the value differs.
    void setValue(int v);
    /// The value clamped into the range as it stands.
    int clamp(int v) const;
    /// User actions: an arrow (+1 towards Max, -1 towards Min), a click in the track
    /// (a large step), dragging the thumb (Scroll) and letting it go (Change).
    void stepLine(int direction) { setValue(value_ + direction * smallChange * (max >= min ? 1 : -1)); }
    void stepPage(int direction) { setValue(value_ + direction * largeChange * (max >= min ? 1 : -1)); }
    void trackThumb(int v);
    Slot<> onChange, onScroll;

private:
    int value_ = 0;
};

class UpDown : public Control {
public:
    UpDown(Form& f, std::string name, Control* container = nullptr)
        : Control(f, std::move(name), ControlKind::UpDown, container) {}
    int min = 0, max = 10, increment = 1;
    bool wrap = false;
    int value() const { return value_; }
    void setValue(int v);  ///< raises Change when it differs
    /// The user's arrows: step the value, then raise UpClick or DownClick.
    void clickUp();
    void clickDown();
    Slot<> onChange, onUpClick, onDownClick;

private:
    int value_ = 0;
};

/// A drawing surface with its own scale and a persistent picture, mouse events in its
/// scale, and a container for other controls.
class PictureBox : public Control {
public:
    PictureBox(Form& f, std::string name, Control* container = nullptr)
        : Control(f, std::move(name), ControlKind::PictureBox, container) {}
    bool border = true;
    bool autoRedraw = true;   ///< the picture is kept and repainted from memory
    draw::Image picture;      ///< a background picture, drawn at the top-left corner
    /// The surface, always of the client size (the control's size less a 2-pixel border);
    /// the host gives it its kind when the form loads. Before that (or on the headless host)
    /// it records.
    draw::Surface& surface();
    int clientWidthPx() const;
    int clientHeightPx() const;
    void setSurface(std::unique_ptr<draw::Surface> s) { surface_ = std::move(s); }
    bool hasSurface() const { return surface_ != nullptr; }

private:
    std::unique_ptr<draw::Surface> surface_;
};

class ImageBox : public Control {
public:
    ImageBox(Form& f, std::string name, Control* container = nullptr)
        : Control(f, std::move(name), ControlKind::Image, container) {}
    draw::Image picture;
    bool stretch = false;
    bool border = false;
};

enum class ShapeKind { Rectangle = 0, Square = 1, Oval = 2, Circle = 3, RoundedRectangle = 4, RoundedSquare = 5 };

class Shape : public Control {
public:
    Shape(Form& f, std::string name, Control* container = nullptr) : Control(f, std::move(name), ControlKind::Shape, container) {}
    ShapeKind shape = ShapeKind::Rectangle;
    draw::FillStyle fillStyle = draw::FillStyle::Transparent;
    draw::Color fillColor = draw::black;
    draw::Color borderColor = draw::black;
    draw::DrawStyle borderStyle = draw::DrawStyle::Solid;  ///< Transparent hides the outline
    int borderWidth = 1;
    BackStyle backStyle = BackStyle::Transparent;
};

/// Raises Timer every `interval` milliseconds while enabled and its form is loaded.
class Timer : public Control {
public:
    Timer(Form& f, std::string name) : Control(f, std::move(name), ControlKind::Timer) { visible = false; }
    int interval() const { return interval_; }
    bool isEnabled() const { return enabled_; }
    /// A new interval, or enabling a stopped timer, restarts the period from now; an
    /// interval of 0 stops the timer.
    void setInterval(int ms);
    void setEnabled(bool on);
    /// Host clock time (ms) from which the period counts.
    std::int64_t armedAtMs() const { return armedAt_; }
    void rearm(std::int64_t nowMs) { armedAt_ = nowMs; }
    Slot<> onTimer;

private:
    void changed();
    int interval_ = 0;
    bool enabled_ = true;
    std::int64_t armedAt_ = 0;
};

} // namespace kv::ui
