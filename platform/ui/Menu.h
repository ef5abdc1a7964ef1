#pragma once
// Menus of a form: a bar of top-level menus, each with items and submenus. Items are
// declared as form members in one place (caption with its & access key, shortcut, Click);
// items of a menu array are added and removed at run time.
#include "platform/ui/Control.h"

#include <memory>
#include <string>
#include <vector>

namespace kv::ui {

class Menu {
public:
    /// A top-level menu of `form`'s menu bar.
    Menu(Form& form, std::string name, std::string caption);
    /// An item (or submenu) appended to `parent`. A caption of "-" is a separator.
    Menu(Menu& parent, std::string name, std::string caption, std::string shortcut = {});
    ~Menu();
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    const std::string& name() const { return name_; }
    Form& form() const { return form_; }
    Menu* parent() const { return parent_; }
    const std::vector<Menu*>& items() const { return items_; }

    std::string caption;   ///< "&" marks the access key
    std::string shortcut;  ///< "Ctrl+N", "Del", … empty for none
    bool checked = false;
    bool enabled = true;
    bool visible = true;
    int index = -1;        ///< position in a menu array, -1 when not in one
    bool isSeparator() const { return caption == "-"; }
    /// The caption without the & marks ("&&" stays one "&").
    std::string plainCaption() const;
    /// The access key letter (upper case), 0 when there is none.
    char accessKey() const;

    /// Adds an item of the array `name` with `index` right after `after` (one of this
    /// menu's items), or at the end when `after` is nullptr. This menu owns it.
    Menu& addItem(std::string name, int index, std::string caption, const Menu* after = nullptr);
    /// Removes an item added by addItem.
    void removeItem(Menu& item);
    /// The item of array `name` with `index`, nullptr when there is none.
    Menu* item(const std::string& name, int index) const;

    /// The user's choice: raises Click when the item and its menus are enabled and visible.
    void choose();
    Slot<> onClick;

private:
    Form& form_;
    Menu* parent_ = nullptr;
    std::string name_;
    std::vector<Menu*> items_;
    std::vector<std::unique_ptr<Menu>> owned_;
};

} // namespace kv::ui
