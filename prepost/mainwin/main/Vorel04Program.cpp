#include "prepost/mainwin/main/Vorel04Program.h"

#include "platform/io/Files.h"
#include "prepost/field/FieldCommands.h"
#include "prepost/mainwin/PickCommands.h"
#include "prepost/mainwin/PickTargets.h"

#include <cstdlib>

namespace kv::mainwin {

bool displayAvailable()
{
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (const char* s = std::getenv(v); s && *s)
            return true;
    return false;
}

prepost::DrawServices programDrawServices()
{
    // Each drawing subsystem installs its free functions here as it lands.
    return prepost::DrawServices{};
}

void installSubsystemCommands()
{
    // One line per subsystem that brings main-window commands.
    pickTargets().showGraphConditions = [](prepost::ModelStore& s, const prepost::GraphLineInputs& in) {
        prepost::showGraphConditions(s, in, "Close");
    };
    installPickCommands();  // after the subsystems above have filled pickTargets()
}

Vorel04Program::Vorel04Program(qt::QtHost& h, std::vector<std::string> arguments, std::filesystem::path programFolder)
    : host(h),
      frmMain(store, prepost::ProgramEnvironment{programFolder.empty() ? io::programFolder() : programFolder},
              settingsStore, programDrawServices())
{
    installSubsystemCommands();
    ini.load();
    frmMain.arguments = std::move(arguments);
    frmMain.flushSettings = [this] { ini.save(); };
    frmMain.onExit = [this] {
        if (onExit)
            onExit();
    };
}

void Vorel04Program::start() { frmStartUp.show(); }

} // namespace kv::mainwin
