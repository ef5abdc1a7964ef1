/*
 * Makes a private folder for one test and removes it again, lists what lies in the temporary
 * folder, and reads and writes whole files in binary mode. Reading bytes and writing bytes throw
 * on failure, while the text helpers report nothing.
 */
#include "testsupport/TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace kv::solver::testing {

namespace fs = std::filesystem;

TempFolder::TempFolder()
{
    // mkdtemp swaps the six X's in place for a unique suffix and creates the folder, so `pattern`
    // becomes the path.
    std::string pattern = (systemTempFolder() / "kvtestXXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a test folder");
    path_ = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code ec;
    // Owner rights go back on the folder first, so that a test which took them away does not stop
    // the removal; errors are kept in `ec` so the destructor never throws.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

fs::path systemTempFolder()
{
    const char* t = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    return t && *t ? fs::path(t) : fs::path("/tmp");
}

std::vector<fs::path> tempFilesWithPrefix(std::string_view prefix)
{
    std::vector<fs::path> found;
    // With `ec`, a missing temporary folder gives an empty list instead of an exception.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(systemTempFolder(), ec))
        if (e.path().filename().string().starts_with(prefix))
            found.push_back(e.path());
    return found;
}

std::vector<std::string> folderEntries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    return names;
}

std::vector<std::uint8_t> readBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + p.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& p, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // One check after the write also catches a file that could not be opened.
    if (!out)
        throw std::runtime_error("cannot write " + p.string());
}

std::string readText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    // A file that cannot be opened inserts nothing, so the result is empty.
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeText(const fs::path& p, std::string_view text)
{
    std::ofstream(p, std::ios::binary) << text;
}

} // namespace kv::solver::testing
