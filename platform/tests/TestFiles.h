#pragma once
// Small helpers of the platform tests: a fresh folder per test, whole-file text and an
// environment variable changed for the life of a guard.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace kv::testing {

/// An empty folder `name` under the build's private temporary area, in the sub-folder `area`
/// of the test file, so that test files running in parallel never share one.
inline std::filesystem::path freshTestFolder(std::string_view area, std::string_view name)
{
    const std::filesystem::path dir = std::filesystem::path(KV_TEST_TMP) / area / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::string readText(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

/// Sets (or, with nullptr, unsets) an environment variable for the life of the guard.
struct EnvOverride {
    std::string name, saved;
    bool had;
    EnvOverride(std::string n, const char* value) : name(std::move(n))
    {
        const char* old = std::getenv(name.c_str());
        had = old != nullptr;
        if (had)
            saved = old;
        if (value)
            ::setenv(name.c_str(), value, 1);
        else
            ::unsetenv(name.c_str());
    }
    ~EnvOverride()
    {
        if (had)
            ::setenv(name.c_str(), saved.c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;
};

} // namespace kv::testing
