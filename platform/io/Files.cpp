#include "platform/io/Files.h"

#include "platform/io/BinaryStream.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace kv::io {

namespace fs = std::filesystem;

fs::path programFolder()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty())
        return fs::current_path(ec);
    return exe.parent_path();
}

fs::path tempFolder()
{
    std::error_code ec;
    if (const char* env = std::getenv("TMPDIR"); env && *env && fs::is_directory(env, ec))
        return fs::path(env);
    if (fs::is_directory("/tmp", ec))
        return fs::path("/tmp");
    return programFolder();
}

fs::path makeTempFile(std::string_view prefix)
{
    const std::string pre(prefix.substr(0, 3));
    const fs::path folder = tempFolder();
    static constexpr std::string_view suffix = ".TMP";
    std::string tmpl = (folder / (pre + "XXXXXX")).string();
    tmpl += suffix;
    const int fd = ::mkstemps(tmpl.data(), static_cast<int>(suffix.size()));
    if (fd < 0)
        return folder / (pre + "000.TMP");
    ::close(fd);
    return fs::path(tmpl);
}

bool fileExists(const fs::path& path)
{
    std::error_code ec;
    return fs::exists(path, ec);
}

bool copyFile(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    if (!fs::is_regular_file(from, ec))
        return false;
    return fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec) && !ec;
}

bool deleteFile(const fs::path& path)
{
    return ::unlink(path.c_str()) == 0;
}

namespace {

[[noreturn]] void fail(const std::string& what, const fs::path& path, int err)
{
    throw IoError(what + " " + path.string() + ": " + std::strerror(err));
}

void syncFile(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fail("cannot open", path, errno);
    const int rc = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    if (rc != 0)
        fail("cannot flush", path, err);
}

// Makes a finished rename survive a power cut; a failure here is not worth undoing the
// rename for, so it is ignored.
void syncFolderOf(const fs::path& path)
{
    const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

void replaceFileAtomically(const fs::path& source, const fs::path& target)
{
    syncFile(source);
    if (::rename(source.c_str(), target.c_str()) == 0) {
        syncFolderOf(target);
        return;
    }
    if (errno != EXDEV)
        fail("cannot replace", target, errno);
    // Different file systems: copy beside the target first so the rename stays atomic.
    const BinaryReader content = BinaryReader::fromFile(source);
    writeFileAtomically(target, content.data());
    syncFolderOf(target);
    ::unlink(source.c_str());
}

} // namespace kv::io
