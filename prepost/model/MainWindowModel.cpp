/*
 * Looks up a menu item's state by name; a name never set gets one shared, default-constructed
 * state.
 */
#include "prepost/model/MainWindowModel.h"

namespace kv::prepost {

const MenuItemState& MainWindowModel::menu(const std::string& name) const
{
    static const MenuItemState design{};
    const auto it = menus.find(name);
    return it == menus.end() ? design : it->second;
}

} // namespace kv::prepost
