#pragma once
// A toolbar with an image list: keyed buttons, separators and placeholders (room for other
// controls placed on the toolbar), laid out from the left in the order they were added.
#include "platform/draw/Image.h"
#include "platform/ui/Control.h"

#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace kv::ui {

/// Pictures by key for toolbar buttons.
struct ImageList {
    std::vector<std::pair<std::string, draw::Image>> images;
    void add(std::string key, draw::Image image) { images.emplace_back(std::move(key), std::move(image)); }
    const draw::Image* find(const std::string& key) const;
};

enum class ToolButtonStyle { Default = 0, Check = 1, Separator = 3, Placeholder = 4 };

struct ToolButton {
    std::string key;
    ToolButtonStyle style = ToolButtonStyle::Default;
    std::string imageKey;
    std::string caption;
    std::string toolTipText;
    std::string description;
    bool enabled = true;
    bool visible = true;
    bool value = false;  ///< pressed state of a check button
    // Layout in twips within the toolbar (set by Toolbar::layout).
    double left = 0, top = 0, width = 0, height = 0;
};

class Toolbar : public Control {
public:
    /// Aligned to the top of the form at first.
    Toolbar(Form& f, std::string name, Control* container = nullptr);
    ImageList imageList;
    /// Button size in twips (24 x 22 pixels); separators are 8 pixels wide.
    double buttonWidth = 360, buttonHeight = 330, separatorWidth = 120;

    /// Appends a button and lays the bar out again. `width` is only for placeholders (twips).
    ToolButton& addButton(std::string key, ToolButtonStyle style = ToolButtonStyle::Default, std::string imageKey = {},
                          std::string toolTip = {}, std::string description = {}, double width = 0);
    ToolButton& addSeparator() { return addButton({}, ToolButtonStyle::Separator); }
    /// The button of a key, nullptr when there is none.
    ToolButton* button(const std::string& key);
    std::deque<ToolButton>& buttons() { return buttons_; }
    const std::deque<ToolButton>& buttons() const { return buttons_; }
    /// Places the buttons from the left edge; the bar is one button high plus a margin.
    void layout();
    /// The user's click on a button (enabled or not is the caller's test).
    void clickButton(ToolButton& b);
    Slot<ToolButton&> onButtonClick;

private:
    std::deque<ToolButton> buttons_;  // deque: references stay valid as buttons are added
};

} // namespace kv::ui
