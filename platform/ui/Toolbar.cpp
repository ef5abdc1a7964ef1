/*
 * Stores toolbar buttons, lays them out left to right in twips, and finds images by key for them.
 * addButton appends a button and lays the bar out again. layout sets positions and widths by
 * style. clickButton flips a check button's state before raising ButtonClick.
 */
#include "platform/ui/Toolbar.h"

namespace kv::ui {

const draw::Image* ImageList::find(const std::string& key) const
{
    // Linear search for the first match, so with duplicate keys the earlier image wins.
    for (const auto& [k, image] : images)
        if (k == key)
            return &image;
    return nullptr;
}

Toolbar::Toolbar(Form& f, std::string name, Control* container)
    : Control(f, std::move(name), ControlKind::Toolbar, container)
{
    height = buttonHeight + 60;
    align = Align::Top;
}

ToolButton& Toolbar::addButton(std::string key, ToolButtonStyle style, std::string imageKey, std::string toolTip,
                               std::string description, double width)
{
    ToolButton& b = buttons_.emplace_back();
    b.key = std::move(key);
    b.style = style;
    b.imageKey = std::move(imageKey);
    b.toolTipText = std::move(toolTip);
    b.description = std::move(description);
    b.width = width;
    layout();
    return b;
}

ToolButton* Toolbar::button(const std::string& key)
{
    for (ToolButton& b : buttons_)
        if (!b.key.empty() && b.key == key)
            return &b;
    return nullptr;
}

void Toolbar::layout()
{
    double x = 30;  // two-pixel margin, as the bar draws its edge
    for (ToolButton& b : buttons_) {
        // Hidden buttons still get a position but take no room: with the defaults, a visible
        // button, a hidden one and another visible one sit at 30, 390 and 390.
        b.left = x;
        b.top = 30;
        b.height = buttonHeight;
        switch (b.style) {
        case ToolButtonStyle::Separator: b.width = separatorWidth; break;
        case ToolButtonStyle::Placeholder: break;  // keeps the width it was given
        default: b.width = buttonWidth; break;
        }
        if (b.visible)
            x += b.width;
    }
    // The height is one button plus 30 twips above and 30 below.
    height = buttonHeight + 60;
}

void Toolbar::clickButton(ToolButton& b)
{
    // Separators and placeholders raise nothing.
    if (b.style == ToolButtonStyle::Separator || b.style == ToolButtonStyle::Placeholder)
        return;
    if (b.style == ToolButtonStyle::Check)
        b.value = !b.value;
    fire(onButtonClick, b);
}

} // namespace kv::ui
