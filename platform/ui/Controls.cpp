#include "platform/ui/Controls.h"

#include "platform/draw/RecordingSurface.h"
#include "platform/ui/Form.h"
#include "platform/ui/Host.h"

#include <algorithm>
#include <cmath>

namespace kv::ui {

TextBox::TextBox(Form& f, std::string name, Control* container)
    : Control(f, std::move(name), ControlKind::TextBox, container)
{
    backColor = draw::white;
}

void TextBox::setText(std::string t)
{
    if (t == text_)
        return;
    text_ = std::move(t);
    fire(onChange);
}

void CheckBox::setValue(int v)
{
    if (v == value_)
        return;
    value_ = v;
    fire(onClick);
}

void OptionButton::setValue(bool v)
{
    if (!v) {
        value_ = false;
        return;
    }
    for (Control* c : form().controls())
        if (c != this && c->kind() == ControlKind::OptionButton && c->container() == container())
            static_cast<OptionButton*>(c)->value_ = false;
    value_ = true;
    fire(onClick);
}

int ScrollBar::clamp(int v) const { return std::clamp(v, std::min(min, max), std::max(min, max)); }

void ScrollBar::setValue(int v)
{
    v = clamp(v);
    if (v == value_)
        return;
    value_ = v;
    fire(onChange);
}

void ScrollBar::trackThumb(int v)
{
    v = clamp(v);
    if (v == value_)
        return;
    value_ = v;
    fire(onScroll);
}

void UpDown::setValue(int v)
{
    v = std::clamp(v, std::min(min, max), std::max(min, max));
    if (v == value_)
        return;
    value_ = v;
    fire(onChange);
}

void UpDown::clickUp()
{
    int v = value_ + increment;
    if (v > std::max(min, max))
        v = wrap ? std::min(min, max) : std::max(min, max);
    setValue(v);
    fire(onUpClick);
}

void UpDown::clickDown()
{
    int v = value_ - increment;
    if (v < std::min(min, max))
        v = wrap ? std::max(min, max) : std::min(min, max);
    setValue(v);
    fire(onDownClick);
}

int PictureBox::clientWidthPx() const
{
    return std::max(1, int(std::lround(width / draw::screenTwipsPerPixel)) - (border ? 4 : 0));
}
int PictureBox::clientHeightPx() const
{
    return std::max(1, int(std::lround(height / draw::screenTwipsPerPixel)) - (border ? 4 : 0));
}

draw::Surface& PictureBox::surface()
{
    if (!surface_) {
        surface_ = std::make_unique<draw::RecordingSurface>(clientWidthPx(), clientHeightPx());
        surface_->backColor = backColor;
    } else if (surface_->widthPx() != clientWidthPx() || surface_->heightPx() != clientHeightPx()) {
        surface_->resizePx(clientWidthPx(), clientHeightPx());  // moved or resized by code
    }
    return *surface_;
}

void Timer::setInterval(int ms)
{
    interval_ = std::max(0, ms);
    changed();
}

void Timer::setEnabled(bool on)
{
    if (on == enabled_)
        return;  // enabling a running timer does not restart its period
    enabled_ = on;
    changed();
}

void Timer::changed()
{
    if (hasHost()) {
        armedAt_ = host().nowMs();
        if (form().isLoaded())
            host().timerChanged(*this);
    }
}

} // namespace kv::ui
