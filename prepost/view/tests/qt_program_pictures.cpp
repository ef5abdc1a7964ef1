// The program Vorel04 on the Qt host, offscreen, on a copy of the shipped example: the view
// angles set through the view-angle window of the View menu, then the main window saved as
// PNG in drawing methods 0, 2, 5 and 7 and with one group hidden by the selective display
// (build/testtmp/program_pictures/*.png), each checked for ink in the drawing area.
#include "platform/qt/tests/QtTestMain.h"
#include "platform/ui/UserInput.h"
#include "prepost/mainwin/tests/ProgramOnQt.h"
#include "prepost/view/FrmViewpoint.h"
#include "prepost/view/SelectiveDisplay.h"
#include "prepost/view/ViewCommands.h"
#include "testsupport/TempFolder.h"

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <filesystem>
#include <map>

using namespace kv;
namespace fs = std::filesystem;

int main(int argc, char** argv) { return runQtTests(argc, argv); }

namespace {

/// Pixels of the middle of the picture (the drawing band, away from the toolbar, status bar
/// and scroll bars) that are not the background white.
int inkIn(const QImage& image)
{
    int ink = 0;
    const int y0 = image.height() / 6, y1 = image.height() * 5 / 6;
    const int x0 = image.width() / 20, x1 = image.width() * 19 / 20;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                ++ink;
    return ink;
}

} // namespace

TEST(ProgramPictures, theExampleInDrawingMethodsAndWithOneGroupHidden)
{
    setenv("KV_CONSOLE", "1", 1);
    const fs::path example = fs::path(KV_BIN_DIR).parent_path() / "examples" / "electromagnet.kdf";
    ASSERT_TRUE(fs::exists(example)) << example;
    solver::testing::TempFolder dir;
    const fs::path model = dir / "electromagnet.kdf";
    fs::copy_file(example, model);
    const fs::path out = fs::path(KV_BIN_DIR).parent_path() / "testtmp" / "program_pictures";
    fs::create_directories(out);

    mainwin::testing::ProgramOnQt run({model.string()});
    ASSERT_TRUE(run.start());
    auto& host = run.host;
    auto& w = run.program.frmMain;
    auto& store = run.program.store;
    ASSERT_GT(store.elements.count, 0);
    for (const char* item : {"mnuView", "mnuDrawopt", "mnuSeldisp", "mnuBCal", "mnuGraph"})
        EXPECT_TRUE(w.menu(item).enabled) << item;

    // The view angles through the View menu's modeless window, then fit.
    ui::choose(w.menu("mnuView"));
    EXPECT_TRUE(w.menu("mnuView").checked);
    prepost::FrmViewpoint& view = prepost::viewpointDialogOf(w);
    ASSERT_TRUE(view.isLoaded());
    view.Text1.setText("30");
    view.Text2.setText("30");
    view.Text3.setText("0");
    ui::click(view.cmdOk);
    EXPECT_DOUBLE_EQ(store.view.angleX, 30);
    ui::click(view.cmdClose);
    EXPECT_FALSE(view.isLoaded());
    ui::choose(w.menu("mnuFit"));

    QWidget* window = host.windowOf(w);
    ASSERT_NE(window, nullptr);
    const auto picture = [&](const std::string& name) {
        host.syncAll();
        QCoreApplication::processEvents();
        const QImage image = window->grab().toImage();
        EXPECT_TRUE(image.save(QString::fromStdString((out / (name + ".png")).string())));
        return inkIn(image);
    };

    std::map<int, int> ink;
    for (int method : {0, 2, 5, 7}) {
        SCOPED_TRACE(method);
        store.draw.drawMethod = static_cast<std::int16_t>(method);
        ui::choose(w.menu("mnuDraw"));
        EXPECT_EQ(store.displayLayers[1], 1);
        ink[method] = picture("method" + std::to_string(method));
        EXPECT_GT(ink[method], 500);
    }
    // Hidden lines removed leave less ink than the whole wire frame; filled faces the most.
    EXPECT_LT(ink[2], ink[0]);
    EXPECT_LT(ink[5], ink[2]);
    EXPECT_GT(ink[7], ink[0]);

    // The core (group 1) hidden, as the selective display's Ok leaves it, in method 7.
    store.selective.mode = 1;
    prepost::resizeFlags(store.selective.groupFlags, 6);
    for (int g = 2; g <= 6; ++g)
        store.selective.groupFlags[static_cast<std::size_t>(g)] = 1;
    store.selective.groupFlagCount = 5;
    prepost::applyDisplayedFlags(store);
    prepost::invalidateForSelectiveDisplay(store);
    ui::choose(w.menu("mnuDraw"));
    const int hidden = picture("method7_core_hidden");
    EXPECT_GT(hidden, 500);
    EXPECT_LT(hidden, ink[7]);

    // Zoomed in, the scroll bars show and pan the view.
    for (int i = 0; i < 8; ++i)
        w.updScale.clickUp();
    ASSERT_TRUE(w.HScroll1.visible);
    ASSERT_TRUE(w.VScroll1.visible);
    const double x = store.view.offsetX;
    w.HScroll1.stepPage(1);
    EXPECT_LT(store.view.offsetX, x);
    EXPECT_GT(picture("zoomed_scrolled"), 500);
    EXPECT_TRUE(host.widgetOf(w.HScroll1)->isVisible());

    store.file.modelModified = 0;
    ui::choose(w.menu("mnuPstop"));
    EXPECT_TRUE(w.exited());
}
