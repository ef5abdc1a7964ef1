#pragma once
// The per-user settings store as the pre/post-processor uses it: named sections of named
// keys whose values are texts. The platform's INI store implements it; tests use the memory
// store. Any operation may throw when the store fails.
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kv::prepost {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    /// The value, or `fallback` when the key is missing.
    virtual std::string get(const std::string& section, const std::string& key, const std::string& fallback) = 0;
    virtual void set(const std::string& section, const std::string& key, const std::string& value) = 0;
    /// Deletes a whole section; a missing section is no error here (callers ignore it).
    virtual void deleteSection(const std::string& section) = 0;
    /// All key/value pairs of a section in the store's order.
    virtual std::vector<std::pair<std::string, std::string>> listSection(const std::string& section) = 0;
};

/// A store in memory, keys kept in the order written.
class MemorySettingsStore : public SettingsStore {
public:
    std::string get(const std::string& section, const std::string& key, const std::string& fallback) override;
    void set(const std::string& section, const std::string& key, const std::string& value) override;
    void deleteSection(const std::string& section) override;
    std::vector<std::pair<std::string, std::string>> listSection(const std::string& section) override;
    bool has(const std::string& section, const std::string& key) const;

private:
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> sections_;
};

} // namespace kv::prepost
