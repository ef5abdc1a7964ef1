#pragma once
// Starting another program of the suite and watching it end. A program is always started
// from an argument vector, never through a shell, so no argument is ever interpreted.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kv::process {

/// A program that could not be started; the message names the program and the reason.
class SpawnError : public std::runtime_error {
public:
    SpawnError(const std::string& message, int error) : std::runtime_error(message), error_(error) {}
    /// The errno value behind the failure (ENOENT for a missing program, EACCES for one that
    /// is not executable, ...).
    int error() const { return error_; }

private:
    int error_;
};

/// A started child program. Move-only. Once it has ended and been reaped, its exit code is
/// kept. Destroying the handle of a child that still runs does not stop or wait for it: a
/// background thread reaps it when it ends, so it never lingers as a zombie.
class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    /// The process id, or -1 for an empty handle.
    pid_t pid() const { return pid_; }
    bool valid() const { return pid_ > 0; }

    /// Without blocking: the exit code when the child has ended (and is now reaped),
    /// nullopt while it runs. A child ended by a signal reports 128 + the signal number.
    std::optional<int> hasEnded();

    /// Blocks until the child ends; returns its exit code as hasEnded does.
    int wait();

    /// Asks the child to stop (SIGTERM). False when it has already ended or the handle is empty.
    bool terminate();

    /// Ends the child at once (SIGKILL). False when it has already ended or the handle is empty.
    bool kill();

private:
    friend ChildProcess startProgram(const std::filesystem::path&, const std::vector<std::string>&);
    explicit ChildProcess(pid_t pid) : pid_(pid) {}
    void release();

    pid_t pid_ = -1;
    std::optional<int> exitCode_;
};

/// Starts `program` with `args` as its arguments (argv[0] is the program path itself, the
/// environment is inherited, signal dispositions and mask are reset to the defaults). The
/// path is used as given; no search through PATH. Throws SpawnError when the program is
/// missing, is not an executable file, or cannot be started.
ChildProcess startProgram(const std::filesystem::path& program, const std::vector<std::string>& args);

} // namespace kv::process
