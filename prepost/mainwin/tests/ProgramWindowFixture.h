#pragma once
// The main window wired as the program wires it (its commands, pick targets and drawing
// services), on the headless host, with the program folder of the build.
#include "prepost/field/FieldLibrary.h"
#include "prepost/mainwin/main/Vorel04Program.h"
#include "prepost/mainwin/tests/MainWindowFixture.h"

#include <string>
#include <vector>

namespace kv::mainwin::testing {

struct ProgramWindowTest : MainWindowTest {
    ProgramWindowTest() { prepost::setFieldLibraryFolder(KV_BIN_DIR); }  // the program binds it from its own folder

    /// Makes and shows the window as the program does; `arguments` is its command line.
    void startProgram(std::vector<std::string> arguments = {})
    {
        w = std::make_unique<FrmMain>(store, prepost::ProgramEnvironment{programFolder}, settings,
                                      programDrawServices());
        connectPickTargets(*w);
        installSubsystemCommands();
        w->setMessageSink(messages);
        w->solverPollMs = 10;
        w->arguments = std::move(arguments);
        w->show();
    }
    /// Opens the menus on the way, top down as a user does, and chooses the item.
    void choose(const std::string& item)
    {
        ui::Menu& m = w->menu(item);
        std::vector<ui::Menu*> chain;
        for (ui::Menu* p = m.parent(); p; p = p->parent())
            chain.insert(chain.begin(), p);
        for (ui::Menu* p : chain)
            ui::choose(*p);
        ui::choose(m);
    }
    /// A click on node n where the window shows it.
    void clickNode(std::int32_t n, int button = ui::button::Left)
    {
        const prepost::WindowPoint p = w->services().nodeToWindow(store, n);
        ui::mouseDown(*w, button, p.x, p.y);
        ui::mouseUp(*w, button, p.x, p.y);
    }
    /// A right click in the drawing area, away from the model.
    void rightClick()
    {
        const double x = 300, y = w->Toolbar1.height + 300;
        ui::mouseDown(*w, ui::button::Right, x, y);
        ui::mouseUp(*w, ui::button::Right, x, y);
    }
};

} // namespace kv::mainwin::testing
