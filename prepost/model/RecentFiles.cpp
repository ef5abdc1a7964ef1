#include "prepost/model/RecentFiles.h"

#include "prepost/model/Settings.h"

#include <algorithm>

namespace kv::prepost {

namespace {

constexpr NumberedList kRecentFileList{"RecentFileNumber", "FileNumber", "RecentFileName"};

void ensureItems(MainWindowModel& w, std::int32_t n)
{
    if (w.recentItems.size() < static_cast<std::size_t>(n) + 1)
        w.recentItems.resize(static_cast<std::size_t>(n) + 1);
}

void setItem(ModelStore& store, std::int32_t k)
{
    auto& w = store.window;
    ensureItems(w, k);
    auto& item = w.recentItems[static_cast<std::size_t>(k)];
    item.caption = recentCaption(k, store.recent.paths[static_cast<std::size_t>(k)]);
    item.visible = true;
}

} // namespace

std::string recentCaption(std::int32_t k, const std::string& path) { return "&" + std::to_string(k) + " " + path; }

void updateRecentFileList(ModelStore& store, const std::string& path, RecentMenuListener* listener)
{
    auto& r = store.recent;
    auto& w = store.window;
    if (r.enabled == 0)
        return;
    if (r.maximum <= 0) {
        r.count = 0;
        r.paths.assign(1, std::string());
        if (listener)
            listener->recentMenuChanged(w);
        return;
    }
    if (r.count <= 0) {
        r.count = 1;
        r.paths.assign(2, std::string());
        r.paths[1] = path;
        setItem(store, 1);
        w.recentItems[0].visible = true;
    } else {
        // A stored list longer than the maximum (the list is saved at every exit, the maximum
        // only with the settings) loses its paths beyond the maximum at the first update, so
        // no menu item beyond the maximum is ever made.
        if (r.count > r.maximum)
            r.count = r.maximum;
        r.paths.resize(static_cast<std::size_t>(r.count) + 1);
        std::int32_t found = 0;
        for (std::int32_t k = 1; k <= r.count; ++k)
            if (r.paths[static_cast<std::size_t>(k)] == path) {
                found = k;
                break;
            }
        if (found == 1)
            return;
        std::int32_t last = found;
        if (found == 0) {
            r.count = r.count < r.maximum ? r.count + 1 : r.maximum;
            r.paths.resize(static_cast<std::size_t>(r.count) + 1);
            last = r.count;
        }
        for (std::int32_t k = last; k >= 2; --k)
            r.paths[static_cast<std::size_t>(k)] = r.paths[static_cast<std::size_t>(k - 1)];
        r.paths[1] = path;
        for (std::int32_t k = 1; k <= last; ++k)
            setItem(store, k);
        // Items beyond a shortened list are no longer shown.
        for (std::size_t k = static_cast<std::size_t>(r.count) + 1; k < w.recentItems.size(); ++k)
            w.recentItems[k].visible = false;
    }
    if (listener)
        listener->recentMenuChanged(w);
}

void removeRecentEntry(ModelStore& store, std::int32_t k)
{
    auto& r = store.recent;
    auto& w = store.window;
    const std::int32_t count = std::min<std::int32_t>(r.count, static_cast<std::int32_t>(r.paths.size()) - 1);
    if (k < 1 || k > count)
        return;
    r.paths.erase(r.paths.begin() + k);
    r.count = count - 1;
    // Items exist only up to the maximum (a stored list may be longer).
    const std::int32_t shown = std::min(r.count, r.maximum);
    for (std::int32_t i = k; i <= shown; ++i)
        setItem(store, i);
    for (std::size_t i = static_cast<std::size_t>(std::max(shown, 0)) + 1; i < w.recentItems.size(); ++i)
        w.recentItems[i].visible = false;
    if (r.count == 0 && !w.recentItems.empty())
        w.recentItems[0].visible = false;
}

void buildRecentMenu(ModelStore& store)
{
    auto& r = store.recent;
    auto& w = store.window;
    w.recentItems.assign(1, RecentMenuItem{"-", false});
    if (r.enabled != 1 || r.maximum <= 0 || r.count <= 0)
        return;
    w.recentItems[0].visible = true;
    for (std::int32_t k = 1; k <= r.count && k <= r.maximum && static_cast<std::size_t>(k) < r.paths.size(); ++k)
        setItem(store, k);
}

void saveRecentFiles(ModelStore& store, SettingsStore& settings)
{
    auto& r = store.recent;
    if (r.enabled == 0)
        r.count = 0;
    saveNumberedList(settings, kRecentFileList, r.count, r.paths);
}

void loadRecentFiles(ModelStore& store, SettingsStore& settings)
{
    auto& r = store.recent;
    loadNumberedList(settings, kRecentFileList, r.count, r.paths);
}

} // namespace kv::prepost
