#pragma once
// The recent-file list: the model files used last, most recent first, with its menu items
// (mnuFileArray of the main window, kept as plain data in the window model).
#include "prepost/model/ModelStore.h"
#include "prepost/model/SettingsStore.h"

#include <string>

namespace kv::prepost {

/// Told when the recent-file menu items change, so a window can mirror them at once.
class RecentMenuListener {
public:
    virtual ~RecentMenuListener() = default;
    virtual void recentMenuChanged(const MainWindowModel& window) = 0;
};

/// "&k path".
std::string recentCaption(std::int32_t k, const std::string& path);

/// After a model file was read or saved under a new name.
void updateRecentFileList(ModelStore& store, const std::string& path, RecentMenuListener* listener = nullptr);
/// Takes row k (1..count) out of the list: the rows below move up and their items follow,
/// the item after the last is hidden. Nothing for a k outside the list.
void removeRecentEntry(ModelStore& store, std::int32_t k);
/// The menu items made from the list (start-up, after the settings were loaded).
void buildRecentMenu(ModelStore& store);

void saveRecentFiles(ModelStore& store, SettingsStore& settings);
void loadRecentFiles(ModelStore& store, SettingsStore& settings);

} // namespace kv::prepost
