#pragma once
// For tests and tools: the program Vorel04 on the Qt host (offscreen in the tests), started
// as main starts it, on the program folder of the build. Needs a QApplication.
#include "platform/qt/QtHost.h"
#include "platform/qt/tests/QtTestMain.h"
#include "prepost/mainwin/main/Vorel04Program.h"

#include <string>
#include <utility>
#include <vector>

namespace kv::mainwin::testing {

struct ProgramOnQt {
    qt::QtHost host;
    ui::HostScope scope{host};
    Vorel04Program program;

    /// The program made with these arguments (its model first), not yet started.
    explicit ProgramOnQt(std::vector<std::string> arguments) : program(host, std::move(arguments), KV_BIN_DIR) {}
    /// Shows the start-up picture and waits (10 s at most) for the main window; false when
    /// it did not load.
    bool start()
    {
        program.start();
        return processEventsUntil([&] { return program.frmMain.isLoaded(); }, 10);
    }
};

} // namespace kv::mainwin::testing
