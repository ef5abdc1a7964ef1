#pragma once
// The desktop's opener replaced for a test: a script named xdg-open in a folder of the
// test's own, that folder alone on PATH while the object lives, so the help command finds
// the script exactly as it finds the real opener. And a wait that runs a headless host's
// timers on its virtual clock while the real script runs.
#include "platform/ui/HeadlessHost.h"
#include "testsupport/ScopedEnv.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace kv::solver::testing {

class FakeOpener {
public:
    /// `folder` must exist; the script is written into it on script().
    explicit FakeOpener(std::filesystem::path folder) : folder_(std::move(folder)), path_("PATH", folder_.string()) {}

    /// The opener becomes a shell script running `body` (the file to open is "$1"); the
    /// script finds sleep and the like on the usual PATH.
    void script(std::string_view body) const
    {
        const std::filesystem::path p = path();
        std::ofstream(p, std::ios::trunc) << "#!/bin/sh\nPATH=/usr/bin:/bin\n" << body << "\n";
        std::filesystem::permissions(p, std::filesystem::perms::owner_all);
    }
    /// No opener on PATH.
    void remove() const { std::filesystem::remove(path()); }
    std::filesystem::path path() const { return folder_ / "xdg-open"; }

private:
    std::filesystem::path folder_;
    ScopedEnv path_;
};

/// Runs the host's due timers, moving its clock `stepMs` a round, while real time passes for
/// a real child process, until `done` holds or `limit` of real time is over. Returns done().
inline bool runTimersUntil(ui::HeadlessHost& host, const std::function<bool()>& done, std::chrono::milliseconds limit,
                           int stepMs = 200)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        host.advance(stepMs);
    }
    return done();
}

} // namespace kv::solver::testing
