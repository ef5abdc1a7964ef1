#include "platform/process/Process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace kv::process {

namespace {

int exitCodeOf(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

[[noreturn]] void fail(const std::filesystem::path& program, const char* why, int err)
{
    throw SpawnError("cannot start " + program.string() + ": " + why + (err ? std::string(" (") + std::strerror(err) + ")" : ""),
                     err);
}

// Owns the spawn attributes so every exit path destroys them.
struct SpawnAttributes {
    posix_spawnattr_t attr {};
    bool ok = false;
    SpawnAttributes()
    {
        if (posix_spawnattr_init(&attr) != 0)
            return;
        ok = true;
        // The child starts with no blocked signals and default handling of the signals a
        // parent (a UI thread, a controller) may have caught or ignored.
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD, SIGQUIT, SIGUSR1, SIGUSR2})
            sigaddset(&defaults, s);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnAttributes()
    {
        if (ok)
            posix_spawnattr_destroy(&attr);
    }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
};

} // namespace

ChildProcess startProgram(const std::filesystem::path& program, const std::vector<std::string>& args)
{
    struct stat st {};
    if (::stat(program.c_str(), &st) != 0)
        fail(program, "program not found", errno);
    if (!S_ISREG(st.st_mode))
        fail(program, "not a program file", 0);
    if (::access(program.c_str(), X_OK) != 0)
        fail(program, "not executable", errno);

    std::string path = program.string();
    std::vector<std::string> owned;
    owned.reserve(args.size() + 1);
    owned.push_back(path);
    owned.insert(owned.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(owned.size() + 1);
    for (auto& a : owned)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    SpawnAttributes attr;
    if (!attr.ok)
        fail(program, "spawn attributes", ENOMEM);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, path.c_str(), nullptr, &attr.attr, argv.data(), environ);
    if (rc != 0)
        fail(program, "spawn failed", rc);
    return ChildProcess(pid);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept : pid_(other.pid_), exitCode_(other.exitCode_)
{
    other.pid_ = -1;
    other.exitCode_.reset();
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept
{
    if (this != &other) {
        release();
        pid_ = other.pid_;
        exitCode_ = other.exitCode_;
        other.pid_ = -1;
        other.exitCode_.reset();
    }
    return *this;
}

ChildProcess::~ChildProcess()
{
    release();
}

void ChildProcess::release()
{
    if (pid_ > 0 && !exitCode_ && !hasEnded()) {
        const pid_t pid = pid_;
        try {
            std::thread([pid] {
                int status = 0;
                while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                }
            }).detach();
        } catch (...) {
            // No thread to spare: the child is reaped when this program ends.
        }
    }
    pid_ = -1;
    exitCode_.reset();
}

std::optional<int> ChildProcess::hasEnded()
{
    if (exitCode_ || pid_ <= 0)
        return exitCode_;
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid_, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0)
        return std::nullopt;
    // ECHILD: reaped elsewhere (SIGCHLD ignored); the exit code is lost.
    exitCode_ = r == pid_ ? exitCodeOf(status) : -1;
    return exitCode_;
}

int ChildProcess::wait()
{
    if (exitCode_ || pid_ <= 0)
        return exitCode_.value_or(-1);
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid_, &status, 0);
    } while (r < 0 && errno == EINTR);
    exitCode_ = r == pid_ ? exitCodeOf(status) : -1;
    return *exitCode_;
}

bool ChildProcess::terminate()
{
    // Only signal a child not yet reaped: after reaping, the pid may belong to another process.
    if (pid_ <= 0 || hasEnded())
        return false;
    return ::kill(pid_, SIGTERM) == 0;
}

bool ChildProcess::kill()
{
    if (pid_ <= 0 || hasEnded())
        return false;
    return ::kill(pid_, SIGKILL) == 0;
}

} // namespace kv::process
