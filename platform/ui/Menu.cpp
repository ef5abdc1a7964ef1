/*
 * Builds menu trees in which each item knows its form and parent, and each menu keeps a non-owning
 * list of its items in display order. Top-level menus register with the form. Items append
 * themselves to their parent when constructed and take themselves out in the destructor, so a
 * menu's item list stays correct however an item is destroyed. Items added at run time are also
 * owned by their parent through unique pointers, so removing one destroys it.
 */
#include "platform/ui/Menu.h"

#include "platform/ui/Form.h"

#include <algorithm>
#include <cctype>

namespace kv::ui {

Menu::Menu(Form& form, std::string name, std::string caption)
    : caption(std::move(caption)), form_(form), name_(std::move(name))
{
    form_.registerMenu(*this);
}

Menu::Menu(Menu& parent, std::string name, std::string caption, std::string shortcut)
    : caption(std::move(caption)), shortcut(std::move(shortcut)), form_(parent.form_), parent_(&parent), name_(std::move(name))
{
    parent.items_.push_back(this);
}

Menu::~Menu()
{
    // An item leaves its parent's list; a top-level menu leaves the form's menu bar.
    if (parent_) {
        auto& v = parent_->items_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    } else {
        form_.unregisterMenu(*this);
    }
}

std::string Menu::plainCaption() const
{
    std::string out;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // For "&&File" the first & is skipped and the second copied, giving "&File"; a lone & at
        // the end is dropped.
        if (caption[i] == '&' && i + 1 < caption.size()) {
            ++i;  // "&&" is a literal "&"; "&x" marks x
        } else if (caption[i] == '&') {
            continue;
        }
        out += caption[i];
    }
    return out;
}

char Menu::accessKey() const
{
    // Returns the letter after the first single &: "Save &&As &X" skips the pair and gives 'X'.
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&')
            continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return char(std::toupper(static_cast<unsigned char>(caption[i + 1])));
    }
    return 0;
}

Menu& Menu::addItem(std::string name, int index, std::string caption, const Menu* after)
{
    auto item = std::unique_ptr<Menu>(new Menu(*this, std::move(name), std::move(caption)));
    item->index = index;
    // The constructor appended it; move it right after `after` when asked.
    if (after) {
        // The new item is last, because the constructor pushed it; an `after` that is not among
        // the items puts it back at the end.
        items_.pop_back();
        auto it = std::find(items_.begin(), items_.end(), after);
        items_.insert(it == items_.end() ? items_.end() : it + 1, item.get());
    }
    // owned_ keeps the item alive; items_ holds only the pointer.
    owned_.push_back(std::move(item));
    return *owned_.back();
}

void Menu::removeItem(Menu& item)
{
    auto it = std::find_if(owned_.begin(), owned_.end(), [&](const auto& p) { return p.get() == &item; });
    // Items not created by addItem are not in owned_ and stay in place.
    if (it != owned_.end())
        owned_.erase(it);  // the destructor takes it out of items_
}

Menu* Menu::item(const std::string& name, int index) const
{
    for (Menu* m : items_)
        if (m->name_ == name && m->index == index)
            return m;
    return nullptr;
}

void Menu::choose()
{
    // Walks up to the top-level menu; any disabled or hidden menu on the way blocks Click.
    for (const Menu* m = this; m; m = m->parent_)
        if (!m->enabled || !m->visible)
            return;
    fire(onClick);
}

} // namespace kv::ui
