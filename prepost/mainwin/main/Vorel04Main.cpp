// Vorel04: the pre/post-processor. `Vorel04 [model]` shows the start-up picture, then the
// main window with the model named on the command line.
#include "prepost/mainwin/main/Vorel04Program.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (!kv::mainwin::displayAvailable()) {
        std::fputs("Vorel04: no display to show its window on (set DISPLAY, or QT_QPA_PLATFORM=offscreen)\n", stderr);
        return 1;
    }
    // Taken before Qt removes the arguments it knows, so the model path arrives whole.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    QApplication app(argc, argv);
    kv::qt::QtHost host;
    kv::ui::HostScope scope(host);
    kv::mainwin::Vorel04Program program(host, arguments);
    program.onExit = [&app] { QTimer::singleShot(0, &app, &QCoreApplication::quit); };
    program.start();
    return app.exec();
}
