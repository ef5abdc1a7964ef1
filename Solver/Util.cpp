/*
 * Provides a lap timer and a temp-file namer. LapTime keeps the previous reading in a
 * function-local static and returns the seconds elapsed since then. TempFileName asks tempFolder
 * for a writable folder, creates a unique file there with mkstemps, closes the descriptor and
 * returns the path for the caller to reopen.
 */
#include "Solver/Util.h"

#include <chrono>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::solver {

double LapTime()
{
    // Starts at 0, so the first call returns the seconds since the epoch rather than a lap.
    static double previous = 0.0;
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const double now = static_cast<double>(ms) * 1e-3;
    const double lap = now - previous;
    previous = now;
    return lap;
}

namespace {

bool isWritableFolder(const std::filesystem::path& p)
{
    struct stat st {};
    return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(p.c_str(), W_OK | X_OK) == 0;
}

std::filesystem::path tempFolder(const std::filesystem::path& programFolder)
{
    // Folders are tried in this order: TMPDIR, /tmp, the program folder, the executable's folder,
    // and finally the current directory.
    if (const char* t = std::getenv("TMPDIR"); t && isWritableFolder(t))
        return t;
    if (isWritableFolder("/tmp"))
        return "/tmp";
    if (!programFolder.empty())
        return programFolder;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path(".") : exe.parent_path();
}

} // namespace

std::filesystem::path TempFileName(std::string_view prefix, const std::filesystem::path& programFolder)
{
    const std::filesystem::path folder = tempFolder(programFolder);
    std::string pattern = (folder / (std::string(prefix) + "XXXXXX.TMP")).string();
    // The suffix length 4 keeps ".TMP" after the six X's that mkstemps replaces.
    const int fd = ::mkstemps(pattern.data(), 4);
    // On failure this returns a fixed name that has not been created.
    if (fd < 0)
        return folder / (std::string(prefix) + "000.TMP");
    ::close(fd);
    return pattern;
}

} // namespace kv::solver
