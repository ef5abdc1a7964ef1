#include "prepost/mainwin/main/Vorel04Program.h"

#include "platform/io/Files.h"
#include "prepost/field/FieldCommandsInstall.h"
#include "prepost/hiddenline/HiddenLineDrawServices.h"
#include "prepost/view/ViewCommands.h"
#include "prepost/view/ViewDrawServices.h"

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
    static MessageBoxSink drawingMessages;  // the pictures' coded messages go to the message box
    prepost::installViewDrawServices(services, drawingMessages);
    prepost::installHiddenLineDrawServices(services, drawingMessages);
    return services;
}

void installSubsystemCommands()
{
    // One line per subsystem that brings main-window commands.
    prepost::installViewCommands();
    prepost::installFieldCommands();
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
