#include "prepost/mainwin/main/Vorel04Program.h"

#include "platform/io/Files.h"
#include "prepost/field/GraphCommands.h"
#include "prepost/results/ResultsCommands.h"
#include "prepost/edit/EditCommands.h"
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
    prepost::DrawServices services;
    prepost::installResultsDrawServices(services);
    return services;
}

namespace {

// The editing operations that the pick sequences end in work on the main window (its drawing
// area, message box and modified mark).
void connectEditPickTargets(FrmMain& w)
{
    PickTargets& t = pickTargets();
    t.showElementDialog = [&w](prepost::ModelStore& s) { prepost::showElementDialog(s, prepost::editEnvFor(w), false); };
    t.createElement = [&w](prepost::ModelStore& s, draw::Surface& window, prepost::MessageSink& sink) {
        prepost::EditEnv env = prepost::editEnvFor(w);
        env.window = &window;
        env.messages = &sink;
        prepost::createElement(s, env);
    };
    t.showCopyMove = [&w](prepost::ModelStore& s, const std::string& caption) {
        prepost::showCopyMoveDialog(s, prepost::editEnvFor(w), caption, false);
    };
    t.computeRotationAngle = [&w](prepost::ModelStore& s, prepost::MessageSink& sink) {
        prepost::EditEnv env = prepost::editEnvFor(w);
        env.messages = &sink;
        prepost::computeRotationAngle(s, env);
    };
}

} // namespace

void installSubsystemCommands()
{
    // One line per subsystem that brings main-window commands.
    prepost::installGraphCommands();
    prepost::installResultsCommands();
    prepost::installEditCommands();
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
    connectEditPickTargets(frmMain);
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
