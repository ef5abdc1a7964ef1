#pragma once
// The two scratch files of the non-linear solution:
// - the matrix scratch file ("$Fb…"): the pristine coefficient matrix, n² doubles in
//   equation order, written once and read back at the start of every later iteration, so
//   that memory holds only one n × n matrix;
// - the convergence history ("$Fc…"): 8-byte records addressed by number. Record 1 holds
//   the iteration count in its first 4 bytes (the other 4 are zero); record k + 1 the
//   relative error of iteration k. The log reads it back.
// Both are registered with the run control while they exist, so a stop deletes them.
#include "Solver/moment/RunControl.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kv::solver {

/// Creates a new empty temp file (TempFileName) and returns its path; nullopt when no file of
/// our own could be made.
std::optional<std::filesystem::path> createTempFile(const std::string& prefix);

/// An open file that is deleted (and forgotten by the run control) when it goes away.
class ScratchFile {
public:
    ScratchFile() = default;
    ~ScratchFile();
    ScratchFile(ScratchFile&& other) noexcept;
    ScratchFile& operator=(ScratchFile&& other) noexcept;
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    /// Creates a temp file with `prefix` and registers it with `run`.
    static std::optional<ScratchFile> create(const std::string& prefix, RunControl& run);
    /// Opens an existing file for reading and writing without taking ownership of its life
    /// (it is not deleted by this object).
    static std::optional<ScratchFile> openExisting(const std::filesystem::path& path);

    const std::filesystem::path& path() const { return path_; }
    bool isOpen() const { return fd_ >= 0; }
    /// Writes/reads `bytes` at `offset`; false on any failure or short transfer.
    bool writeAt(std::uint64_t offset, const void* data, std::size_t bytes);
    bool readAt(std::uint64_t offset, void* data, std::size_t bytes) const;
    /// Closes the file now, and deletes it when this object owns it (not after openExisting).
    void remove();
    /// Closes the file and hands its path over; it is kept on disk.
    std::filesystem::path release();

private:
    int fd_ = -1;
    bool owned_ = false;
    std::filesystem::path path_;
    RunControl* run_ = nullptr;
};

class MatrixScratchFile {
public:
    static std::optional<MatrixScratchFile> create(RunControl& run);
    const std::filesystem::path& path() const { return file_.path(); }
    /// Writes/reads the matrix in pieces of 32 MB, polling `run`'s stop flag between them
    /// (a gigabyte matrix takes seconds on a busy disk).
    bool store(std::span<const double> matrix, const RunControl* run = nullptr);
    bool restore(std::span<double> matrix, const RunControl* run = nullptr) const;
    void remove() { file_.remove(); }

private:
    ScratchFile file_;
};

class ConvergenceHistoryFile {
public:
    /// Creates "$Fc…TMP", registered with `run` (deleted by a stop and when this object goes
    /// away, unless released).
    static std::optional<ConvergenceHistoryFile> create(RunControl& run);
    const std::filesystem::path& path() const { return file_.path(); }
    /// Rewrites record 1 with `iterations` and writes record iterations + 1 with `relError`.
    bool record(int iterations, double relError);
    void remove() { file_.remove(); }

private:
    ScratchFile file_;
};

/// The relative errors a history file holds, for the log: record 1 gives the count, then one
/// value per readable record (a record that cannot be read is left out; an unreadable record
/// 1 gives no values). nullopt when the file cannot be opened at all.
std::optional<std::vector<double>> readConvergenceHistory(const std::filesystem::path& path);

} // namespace kv::solver
