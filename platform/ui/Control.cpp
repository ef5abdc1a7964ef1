#include "platform/ui/Control.h"

#include "platform/ui/Form.h"
#include "platform/ui/Host.h"

namespace kv::ui {

Control::Control(Form& form, std::string name, ControlKind kind, Control* container)
    : form_(form), name_(std::move(name)), kind_(kind), container_(container)
{
    font.sizePt = 9;
    form_.registerControl(*this);
}

Control::~Control()
{
    if (form_.isLoaded() && hasHost())
        host().controlRemoved(*this);
    form_.unregisterControl(*this);
}

bool Control::isContainer() const
{
    return kind_ == ControlKind::Frame || kind_ == ControlKind::PictureBox || kind_ == ControlKind::Toolbar;
}

void Control::move(double l, double t, double w, double h)
{
    left = l;
    top = t;
    if (w > 0)
        width = w;
    if (h > 0)
        height = h;
}

void Control::refresh() { form_.refresh(); }

void Control::setFocus() { form_.setActiveControl(this); }
bool Control::hasFocus() const { return form_.activeControl() == this; }

bool Control::isShown() const
{
    for (const Control* c = this; c; c = c->container())
        if (!c->visible)
            return false;
    return true;
}

bool Control::takesFocus() const
{
    switch (kind_) {
    case ControlKind::Label:
    case ControlKind::Frame:
    case ControlKind::Image:
    case ControlKind::Shape:
    case ControlKind::Timer:
    case ControlKind::Toolbar: return false;
    default: return true;
    }
}

bool Control::isUsable() const
{
    for (const Control* c = this; c; c = c->container())
        if (!c->enabled || !c->visible)
            return false;
    return true;
}

} // namespace kv::ui
