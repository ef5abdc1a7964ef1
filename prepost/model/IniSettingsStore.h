#pragma once
// The settings store of the pre/post-processor on the platform's INI file. Loading and
// saving the file are the caller's (start-up and exit); this only reads and changes it.
#include "platform/settings/Settings.h"
#include "prepost/model/SettingsStore.h"

namespace kv::prepost {

class IniSettingsStore : public SettingsStore {
public:
    explicit IniSettingsStore(settings::Settings& ini) : ini_(ini) {}
    std::string get(const std::string& section, const std::string& key, const std::string& fallback) override
    {
        return ini_.get(section, key, fallback);
    }
    void set(const std::string& section, const std::string& key, const std::string& value) override
    {
        ini_.set(section, key, value);
    }
    void deleteSection(const std::string& section) override { ini_.deleteSection(section); }
    std::vector<std::pair<std::string, std::string>> listSection(const std::string& section) override
    {
        return ini_.listSection(section);
    }

private:
    settings::Settings& ini_;
};

} // namespace kv::prepost
