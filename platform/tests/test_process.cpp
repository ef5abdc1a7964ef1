#include "platform/process/Process.h"
#include "platform/tests/TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <thread>

using namespace kv::process;
namespace fs = std::filesystem;

namespace {

fs::path freshFolder(const std::string& name) { return kv::testing::freshTestFolder("process", name); }

// True once no process (not even a zombie) with this id is our child any more.
bool reaped(pid_t pid)
{
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) < 0 && errno == ECHILD;
}

std::optional<int> pollUntilEnded(ChildProcess& child)
{
    for (int i = 0; i < 1000; ++i) {
        if (auto code = child.hasEnded())
            return code;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

} // namespace

TEST(Process, ExitCodesArriveByPollingAndTheChildIsReaped)
{
    struct Case { const char* program; std::vector<std::string> args; int code; };
    const Case cases[] = {
        {"/bin/true", {}, 0},
        {"/bin/false", {}, 1},
        {"/bin/sh", {"-c", "exit 3"}, 3},
        // Arguments arrive literally: nothing in them is interpreted by a shell.
        {"/bin/sh", {"-c", "test \"$1\" = 'a b;c $HOME *'", "sh", "a b;c $HOME *"}, 0},
    };
    for (const auto& c : cases) {
        ChildProcess child = startProgram(c.program, c.args);
        ASSERT_TRUE(child.valid());
        const pid_t pid = child.pid();
        EXPECT_EQ(pollUntilEnded(child), c.code) << c.program;
        EXPECT_TRUE(reaped(pid)) << "zombie left by " << c.program;
        EXPECT_EQ(child.hasEnded(), c.code) << "the code is kept after reaping";
        EXPECT_FALSE(child.terminate()) << "an ended child is not signalled";
    }
}

TEST(Process, WaitBlocksUntilTheEnd)
{
    ChildProcess child = startProgram("/bin/sh", {"-c", "sleep 0.2; exit 7"});
    EXPECT_FALSE(child.hasEnded().has_value());
    EXPECT_EQ(child.wait(), 7);
    EXPECT_EQ(child.wait(), 7);
}

TEST(Process, TerminateStopsARunningChild)
{
    ChildProcess child = startProgram("/bin/sleep", {"30"});
    EXPECT_FALSE(child.hasEnded().has_value());
    EXPECT_TRUE(child.terminate());
    EXPECT_EQ(child.wait(), 128 + SIGTERM);
}

TEST(Process, ProgramsThatCannotRunAreReportedNotStarted)
{
    const fs::path dir = freshFolder("bad");
    const fs::path plain = dir / "plain.txt";
    std::ofstream(plain) << "data\n";
    fs::permissions(plain, fs::perms::owner_read | fs::perms::owner_write);
    const fs::path garbage = dir / "garbage";
    std::ofstream(garbage) << "\x7f" "ELF but not really\n";
    fs::permissions(garbage, fs::perms::owner_all);

    struct Case { fs::path program; int error; };
    const Case cases[] = {
        {dir / "missing", ENOENT},
        {plain, EACCES},
        {dir, 0},           // a folder
        {garbage, ENOEXEC}, // executable bit but not a program
    };
    for (const auto& c : cases) {
        try {
            startProgram(c.program, {});
            ADD_FAILURE() << "started " << c.program;
        } catch (const SpawnError& e) {
            EXPECT_EQ(e.error(), c.error) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.program.string()), std::string::npos) << e.what();
        }
    }
}

TEST(Process, DroppingTheHandleOfARunningChildLeavesNoZombie)
{
    pid_t pid = -1;
    {
        ChildProcess child = startProgram("/bin/sh", {"-c", "sleep 0.1"});
        pid = child.pid();
        ChildProcess moved = std::move(child);
        EXPECT_FALSE(child.valid());
        EXPECT_EQ(moved.pid(), pid);
    }
    bool gone = false;
    for (int i = 0; i < 500 && !gone; ++i) {
        gone = !fs::exists("/proc/" + std::to_string(pid));
        if (!gone)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone) << "child " << pid << " not reaped";
}
