// The program Ruskel itself, started as a user would start it where no display can be
// opened: one line on standard error and exit code 1, never Qt's abort.
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Ended {
    int exitCode = -1;
    std::string standardError;
};

/// Runs Ruskel with the environment variables in `unset` removed and those in `set` added,
/// standard error caught in a file.
Ended runRuskel(const std::vector<std::string>& unset, const std::vector<std::string>& set, const fs::path& folder)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool dropped = false;
        for (const auto& name : unset)
            dropped = dropped || entry.rfind(name + "=", 0) == 0;
        for (const auto& s : set)
            dropped = dropped || entry.rfind(s.substr(0, s.find('=') + 1), 0) == 0;
        if (!dropped)
            env.push_back(entry);
    }
    env.insert(env.end(), set.begin(), set.end());
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const fs::path errFile = folder / "stderr.txt";
    const std::string program = (fs::path(KV_BIN_DIR) / "Ruskel").string();
    std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    Ended ended;
    if (rc != 0)
        return ended;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ended.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    ended.standardError = kv::solver::testing::readText(errFile);
    return ended;
}

} // namespace

TEST(RuskelProgram, withoutADisplayItSaysSoInOneLineAndEndsWithOne)
{
    kv::solver::testing::TempFolder dir;
    const std::vector<std::string> displays = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"};
    struct Case { const char* name; std::vector<std::string> set; std::string mentioned; };
    const Case cases[] = {
        {"no X server at DISPLAY", {"DISPLAY=:987"}, ":987"},
        {"no display variable at all", {}, "DISPLAY"},
        {"a platform Qt does not have", {"QT_QPA_PLATFORM=nonesuch"}, "nonesuch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ended ended = runRuskel(displays, c.set, dir.path());
        EXPECT_EQ(ended.exitCode, 1);
        const std::string& err = ended.standardError;
        EXPECT_EQ(err.rfind("Ruskel: no display can be opened: ", 0), 0u) << err;
        EXPECT_NE(err.find(c.mentioned), std::string::npos) << err;
        ASSERT_FALSE(err.empty());
        EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
    }
}
