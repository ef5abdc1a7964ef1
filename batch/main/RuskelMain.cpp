// Ruskel: the batch controller. Its window reads the command line at start-up and asks for
// the model files at once; the program ends when the window has closed.
#include "batch/BatchOptions.h"
#include "batch/ContCalc.h"
#include "platform/qt/DisplayGuard.h"
#include "platform/qt/QtHost.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // Taken before Qt removes the arguments it knows, so every argument reaches the window.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // The controller is nothing without its window: without a display it says so in one
    // line and ends with 1, instead of Qt's abort.
    std::optional<QApplication> app;
    {
        const kv::qt::DisplayGuard guard([](const std::string& reason) {
            std::fprintf(stderr, "Ruskel: no display can be opened: %s\n", reason.c_str());
            std::fflush(stderr);
            std::_Exit(1);
        });
        app.emplace(argc, argv);
    }
    kv::qt::QtHost host;
    kv::ui::HostScope scope(host);

    kv::batch::BatchOptions options;
    kv::batch::ContCalc window(options, arguments);
    // The program ends with its window, however it closed (Cancel, or the close box when idle).
    window.onUnload = [&app](int&) { QTimer::singleShot(0, &*app, &QCoreApplication::quit); };
    window.show();
    if (!window.isLoaded())
        return 0;
    return app->exec();
}
