// Ruskel: the batch controller. Its window reads the command line at start-up and asks for
// the model files at once; the program ends when the window has closed.
#include "batch/BatchOptions.h"
#include "batch/ContCalc.h"
#include "platform/qt/QtHost.h"

#include <QApplication>
#include <QTimer>

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // Taken before Qt removes the arguments it knows, so every argument reaches the window.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    QApplication app(argc, argv);
    kv::qt::QtHost host;
    kv::ui::HostScope scope(host);

    kv::batch::BatchOptions options;
    kv::batch::ContCalc window(options, arguments);
    // The program ends with its window, however it closed (Cancel, or the close box when idle).
    window.onUnload = [&app](int&) { QTimer::singleShot(0, &app, &QCoreApplication::quit); };
    window.show();
    if (!window.isLoaded())
        return 0;
    return app.exec();
}
