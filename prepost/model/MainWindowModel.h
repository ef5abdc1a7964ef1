#pragma once
// What the model code sets on the main window, kept as plain data: the menu items' states,
// the toolbar and status bar, the status labels, the scale box and the recent-file items.
// The window layer shows this model; the model code never waits on a window.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kv::prepost {

struct MenuItemState {
    bool enabled = true;
    bool checked = false;
    bool visible = true;
    friend bool operator==(const MenuItemState&, const MenuItemState&) = default;
};

/// Sizes of the main window that the zoom is computed from, in twips.
struct WindowMetrics {
    double scaleHeight = 6000.0;   ///< client height of the main window
    double toolbarHeight = 420.0;  ///< Toolbar1
    double statusHeight = 300.0;   ///< pctStatus
    double scaleWidth = 8025.0;    ///< client width of the main window
};

/// One item of the recent-file menu array mnuFileArray (item 0 is the separator).
struct RecentMenuItem {
    std::string caption;
    bool visible = false;
    friend bool operator==(const RecentMenuItem&, const RecentMenuItem&) = default;
};

struct MainWindowModel {
    /// Menu items by control name. Items never set keep the design state: enabled, shown.
    std::map<std::string, MenuItemState> menus;
    bool toolbarEnabled = true, toolbarVisible = true;
    bool statusEnabled = true, statusVisible = true;
    std::string lblElemnum, lblNodenum, lblGuide;
    std::string txtScale;
    double progress = 0.0;      ///< last value given to ShowProgress; 0 = hidden
    int printOrientation = 1;   ///< 1 portrait
    std::string helpFile;
    std::int32_t backColour = 0xFFFFFF;
    bool busyPointer = false;
    /// Set by an edit that leaves on the picture what no longer may be shown (the arrows of
    /// results that stopped being the model's): the window draws the whole picture again
    /// when the command ends. A full redraw clears it.
    bool redrawAfterCommand = false;
    /// Set by the window while it shows this model: shows at once what the model code has
    /// just set (counts, guide text, progress, busy pointer) while a command still runs.
    /// Empty without a window; the model code calls it through paintStatusNow.
    std::function<void()> paintNow;
    WindowMetrics metrics;
    /// mnuFileArray: [0] the separator (caption "-"), [1..] the recent files.
    std::vector<RecentMenuItem> recentItems{RecentMenuItem{"-", false}};

    const MenuItemState& menu(const std::string& name) const;
    void setEnabled(const std::string& name, bool on) { menus[name].enabled = on; }
    void setChecked(const std::string& name, bool on) { menus[name].checked = on; }
    bool enabled(const std::string& name) const { return menu(name).enabled; }
    bool checked(const std::string& name) const { return menu(name).checked; }
};

} // namespace kv::prepost
