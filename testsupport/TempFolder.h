#pragma once
// A private folder for one test, removed with everything in it when the test ends, and a
// look at the temporary folder for files a run should not leave behind.
#include "testsupport/ScopedEnv.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kv::solver::testing {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

/// Points $TMPDIR at a private folder for the life of the guard, so that a test can see
/// exactly which temporary files a run leaves, even while other tests run in parallel.
class PrivateTempDir {
public:
    const std::filesystem::path& path() const { return folder_.path(); }

private:
    TempFolder folder_;
    ScopedEnv tmpdir_{"TMPDIR", folder_.path().string()};  // after the folder: put back before it goes
};

/// The folder temporary files go to ($TMPDIR, else /tmp).
std::filesystem::path systemTempFolder();
/// Files in the temporary folder whose names start with `prefix` (e.g. "$Fa").
std::vector<std::filesystem::path> tempFilesWithPrefix(std::string_view prefix);
/// Names of all entries of `folder`.
std::vector<std::string> folderEntries(const std::filesystem::path& folder);

std::vector<std::uint8_t> readBytes(const std::filesystem::path& p);
void writeBytes(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes);
/// The whole file as bytes in a string; empty when it cannot be read (a log not written).
std::string readText(const std::filesystem::path& p);
void writeText(const std::filesystem::path& p, std::string_view text);

} // namespace kv::solver::testing
