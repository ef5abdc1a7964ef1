#include "prepost/model/SettingsStore.h"

#include <algorithm>

namespace kv::prepost {

std::string MemorySettingsStore::get(const std::string& section, const std::string& key, const std::string& fallback)
{
    for (const auto& [name, pairs] : sections_)
        if (name == section)
            for (const auto& [k, v] : pairs)
                if (k == key)
                    return v;
    return fallback;
}

void MemorySettingsStore::set(const std::string& section, const std::string& key, const std::string& value)
{
    auto it = std::find_if(sections_.begin(), sections_.end(), [&](const auto& s) { return s.first == section; });
    if (it == sections_.end()) {
        sections_.push_back({section, {}});
        it = sections_.end() - 1;
    }
    for (auto& [k, v] : it->second)
        if (k == key) {
            v = value;
            return;
        }
    it->second.emplace_back(key, value);
}

void MemorySettingsStore::deleteSection(const std::string& section)
{
    std::erase_if(sections_, [&](const auto& s) { return s.first == section; });
}

std::vector<std::pair<std::string, std::string>> MemorySettingsStore::listSection(const std::string& section)
{
    for (const auto& [name, pairs] : sections_)
        if (name == section)
            return pairs;
    return {};
}

bool MemorySettingsStore::has(const std::string& section, const std::string& key) const
{
    for (const auto& [name, pairs] : sections_)
        if (name == section)
            for (const auto& [k, v] : pairs)
                if (k == key)
                    return true;
    return false;
}

} // namespace kv::prepost
