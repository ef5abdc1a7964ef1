/*
 * Keeps the non-linear solve's scratch files on POSIX descriptors. ScratchFile moves bytes with
 * positional reads and writes that retry until every byte has moved. A created ScratchFile is
 * registered with the run control, and on removal or destruction it is closed, deleted and
 * forgotten again. MatrixScratchFile streams a whole matrix to or from its file in 32 MiB pieces,
 * polling the stop flag before each piece. ConvergenceHistoryFile rewrites the count record and
 * adds one 8-byte record per iteration, and readConvergenceHistory reads them back, bounded by the
 * file's size.
 */
#include "Solver/moment/MomentScratch.h"

#include "Solver/modelfile/Util.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace kv::solver {

std::optional<std::filesystem::path> createTempFile(const std::string& prefix)
{
    std::filesystem::path path = TempFileName(prefix);
    // The fallback name is not a file of ours: it may be shared or left over.
    if (path.filename() == prefix + "000.TMP" || !std::filesystem::exists(path))
        return std::nullopt;
    return path;
}

ScratchFile::~ScratchFile()
{
    remove(); // closes the file; deletes it only when it is ours
}

// The source is left with no descriptor, no ownership and no run control, so its destructor leaves
// the file alone.
ScratchFile::ScratchFile(ScratchFile&& o) noexcept
    : fd_(std::exchange(o.fd_, -1)), owned_(std::exchange(o.owned_, false)),
      path_(std::move(o.path_)), run_(std::exchange(o.run_, nullptr))
{
}

ScratchFile& ScratchFile::operator=(ScratchFile&& o) noexcept
{
    if (this != &o) {
        // The file this object already held is closed, and deleted when owned, before the other's
        // file is taken over.
        remove();
        fd_ = std::exchange(o.fd_, -1);
        owned_ = std::exchange(o.owned_, false);
        path_ = std::move(o.path_);
        run_ = std::exchange(o.run_, nullptr);
    }
    return *this;
}

std::optional<ScratchFile> ScratchFile::create(const std::string& prefix, RunControl& run)
{
    auto path = createTempFile(prefix);
    if (!path)
        return std::nullopt;
    ScratchFile f;
    // createTempFile has already made the file, so a failed open deletes it here rather than
    // leaving it behind.
    f.fd_ = ::open(path->c_str(), O_RDWR | O_CLOEXEC);
    f.path_ = *path;
    if (f.fd_ < 0) {
        std::error_code ec;
        std::filesystem::remove(*path, ec);
        return std::nullopt;
    }
    f.owned_ = true;
    f.run_ = &run;
    run.registerScratch(f.path_);
    return f;
}

std::optional<ScratchFile> ScratchFile::openExisting(const std::filesystem::path& path)
{
    ScratchFile f;
    f.fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (f.fd_ < 0)
        return std::nullopt;
    f.path_ = path;
    return f;
}

namespace {

/// Repeats a positional read or write until every byte has moved; false on an error or at
/// the end of the file.
template <class Byte, class Transfer>
bool transferAll(Transfer transfer, Byte* p, std::size_t bytes, std::uint64_t offset)
{
    while (bytes > 0) {
        const ssize_t done = transfer(p, bytes, static_cast<off_t>(offset));
        // An interrupted call is retried at the same position. A zero return (end of file on a
        // read) fails the transfer rather than looping forever.
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        p += done;
        bytes -= static_cast<std::size_t>(done);
        offset += static_cast<std::uint64_t>(done);
    }
    return true;
}

} // namespace

bool ScratchFile::writeAt(std::uint64_t offset, const void* data, std::size_t bytes)
{
    const auto write = [this](const char* p, std::size_t n, off_t at) { return ::pwrite(fd_, p, n, at); };
    return transferAll(write, static_cast<const char*>(data), bytes, offset);
}

namespace {
constexpr std::size_t kMatrixPiece = std::size_t{32} << 20;
}

bool MatrixScratchFile::store(std::span<const double> matrix, const RunControl* run)
{
    const auto* p = reinterpret_cast<const char*>(matrix.data());
    const std::size_t total = matrix.size_bytes();
    // An empty matrix still makes one pass with a zero-byte transfer, which succeeds. Each piece
    // is 32 MiB or the remainder, so a 70 MiB matrix goes as 32, 32 and 6.
    for (std::size_t at = 0; at < total || at == 0; at += kMatrixPiece) {
        if (run)
            run->pollStop();
        if (!file_.writeAt(at, p + at, std::min(kMatrixPiece, total - at)))
            return false;
        if (total == 0)
            break;
    }
    return true;
}

bool MatrixScratchFile::restore(std::span<double> matrix, const RunControl* run) const
{
    auto* p = reinterpret_cast<char*>(matrix.data());
    const std::size_t total = matrix.size_bytes();
    // Reads in the same pieces as store. A file shorter than matrix.size_bytes() fails at the
    // piece that runs past its end.
    for (std::size_t at = 0; at < total || at == 0; at += kMatrixPiece) {
        if (run)
            run->pollStop();
        if (!file_.readAt(at, p + at, std::min(kMatrixPiece, total - at)))
            return false;
        if (total == 0)
            break;
    }
    return true;
}

bool ScratchFile::readAt(std::uint64_t offset, void* data, std::size_t bytes) const
{
    const auto read = [this](char* p, std::size_t n, off_t at) { return ::pread(fd_, p, n, at); };
    return transferAll(read, static_cast<char*>(data), bytes, offset);
}

void ScratchFile::remove()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    // A failed delete is ignored through the error code. The path is forgotten only when a run
    // control was registered at creation.
    if (owned_ && !path_.empty()) {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
        if (run_)
            run_->forgetScratch(path_);
    }
    owned_ = false;
}

std::filesystem::path ScratchFile::release()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    owned_ = false;
    return path_;
}

std::optional<MatrixScratchFile> MatrixScratchFile::create(RunControl& run)
{
    auto f = ScratchFile::create("$Fb", run);
    if (!f)
        return std::nullopt;
    MatrixScratchFile m;
    m.file_ = std::move(*f);
    return m;
}

std::optional<ConvergenceHistoryFile> ConvergenceHistoryFile::create(RunControl& run)
{
    auto f = ScratchFile::create("$Fc", run);
    if (!f)
        return std::nullopt;
    ConvergenceHistoryFile h;
    h.file_ = std::move(*f);
    return h;
}

bool ConvergenceHistoryFile::record(int iterations, double relError)
{
    // Record 1 holds the count in native byte order in its first 4 bytes. The value goes at byte
    // iterations·8, so iteration 3's error fills bytes 24–31.
    unsigned char head[8] = {};
    const std::int32_t count = iterations;
    std::memcpy(head, &count, 4);
    unsigned char value[8];
    std::memcpy(value, &relError, 8);
    return file_.writeAt(0, head, 8) &&
           file_.writeAt(static_cast<std::uint64_t>(iterations) * 8, value, 8);
}

std::optional<std::vector<double>> readConvergenceHistory(const std::filesystem::path& path)
{
    auto f = ScratchFile::openExisting(path);
    if (!f)
        return std::nullopt;
    std::vector<double> errors;
    std::int32_t count = 0;
    // A file too short to hold the count gives an empty list, not nullopt.
    if (!f->readAt(0, &count, 4))
        return errors;
    // Records past the end of the file cannot be read; a damaged count must not make the
    // log spin over them.
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // Counts the records after record 1. A 40-byte file gives 4, so a stored count of 10 still
    // reads only 4 values. A failed size query or a negative count reads none.
    const std::int64_t readable = ec ? 0 : static_cast<std::int64_t>(size / 8) - 1;
    const std::int64_t last = std::min<std::int64_t>(count, readable);
    for (std::int64_t i = 1; i <= last; ++i) {
        double e = 0.0;
        if (f->readAt(static_cast<std::uint64_t>(i) * 8, &e, 8))
            errors.push_back(e);
    }
    return errors;
}

} // namespace kv::solver
