// The program Vorel04 on the Qt host, offscreen: started on a copy of the shipped example as
// main starts it, solved with the real solver, the results read back, and a picture of the
// main window saved in the build folder (build/vorel04_main_window.png) to look at; and an
// element made by picking in the filled view.
#include "platform/qt/tests/QtTestMain.h"
#include "platform/ui/UserInput.h"
#include "prepost/mainwin/PickMachine.h"
#include "prepost/mainwin/tests/ProgramOnQt.h"
#include "prepost/mainwin/main/Vorel04Program.h"
#include "prepost/model/Defaults.h"
#include "testsupport/ModelBuilder.h"
#include "testsupport/TempFolder.h"

#include <QWidget>

#include <cmath>
#include <filesystem>

using namespace kv;
namespace fs = std::filesystem;

int main(int argc, char** argv) { return runQtTests(argc, argv); }

TEST(Vorel04Program, opensSolvesAndShowsTheShippedExample)
{
    setenv("KV_CONSOLE", "1", 1);
    const fs::path example = fs::path(KV_BIN_DIR).parent_path() / "examples" / "electromagnet.kdf";
    ASSERT_TRUE(fs::exists(example)) << example;
    solver::testing::TempFolder dir;
    fs::create_directories(dir / "電磁石 example");
    const fs::path model = dir / "電磁石 example" / "electromagnet.kdf";
    fs::copy_file(example, model);

    qt::QtHost host;
    ui::HostScope scope(host);
    mainwin::Vorel04Program program(host, {model.string()}, KV_BIN_DIR);
    bool ended = false;
    program.onExit = [&] { ended = true; };
    program.start();
    ASSERT_NE(host.windowOf(program.frmStartUp), nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return program.frmMain.isLoaded(); }, 10));
    EXPECT_FALSE(program.frmStartUp.isLoaded());

    auto& w = program.frmMain;
    auto& store = program.store;
    EXPECT_EQ(w.caption, model.string());
    EXPECT_EQ(store.file.modelPath, model.string());
    EXPECT_GT(store.elements.count, 0);
    EXPECT_GT(store.materials.count, 0);
    // The example carries no view of its own: it opens fitted, not as a dot in the start-up
    // view made for a model of a hundred metres.
    const auto& e = store.view.projectedExtent;
    const double shownHeight = (e[3] - e[2]) * store.view.zoom;
    EXPECT_GT(shownHeight, 0.5 * (w.clientHeight() - w.Toolbar1.height - w.pctStatus.height)) << "zoom " << store.view.zoom;
    ASSERT_TRUE(w.menu("mnuSolverImmediate").enabled);

    store.app.solverLogWanted = 1;
    ui::choose(w.menu("mnuSolverImmediate"));
    EXPECT_GT(store.results.moment.count, 0);
    EXPECT_TRUE(w.menu("mnuMomdisp").enabled);
    EXPECT_EQ(w.caption, model.string() + "*");
    EXPECT_TRUE(fs::exists(dir / "電磁石 example" / "electromagnet.LOG"));

    ui::choose(w.menu("mnuFit"));
    ui::choose(w.menu("mnuMomdisp"));
    host.syncAll();
    QWidget* window = host.windowOf(w);
    ASSERT_NE(window, nullptr);
    const QString png = QString::fromStdString((fs::path(KV_BIN_DIR).parent_path() / "vorel04_main_window.png").string());
    EXPECT_TRUE(window->grab().save(png));

    store.file.modelModified = 0;  // leave without the question
    ui::choose(w.menu("mnuPstop"));
    EXPECT_TRUE(w.exited());
    EXPECT_TRUE(ended);
}

// In the filled view an element made by picking its eight nodes is painted as faces by the
// program's own painter (the pick sequence ends in the program's element creation).
TEST(Vorel04Program, anElementPickedInTheFilledViewIsPaintedAsFaces)
{
    solver::testing::TempFolder dir;
    const fs::path model = dir / "box.kdf";
    solver::testing::ModelBuilder b;
    b.box({0, 0, 0}, {0.1, 0.1, 0.1}, 1, 1, 1);
    b.material(1, "IRON-1000");
    b.write(model);

    mainwin::testing::ProgramOnQt run({model.string()});
    ASSERT_TRUE(run.start());
    auto& w = run.program.frmMain;
    auto& store = run.program.store;
    ASSERT_EQ(store.elements.count, 1);
    prepost::RecordingMessageSink messages;  // a message box would wait for a click
    w.setMessageSink(messages);

    // An oblique view, so that no two corners of the box fall on one window point.
    store.view.angleX = 30, store.view.angleY = 30, store.view.angleZ = 0;
    prepost::computeViewMatrix(store.view);
    ui::choose(w.menu("mnuFit"));
    store.draw.drawMethod = 7;
    ui::choose(w.menu("mnuDraw"));

    std::vector<std::int32_t> painted;
    const auto painter = w.services().paintElementFaces;
    w.services().paintElementFaces = [&](prepost::ModelStore& s, draw::Surface& on, std::int32_t e) {
        painted.push_back(e);
        painter(s, on, e);
    };
    store.selection.mouseMode = mainwin::ModeElementNodes;
    for (int slot = 1; slot <= 8; ++slot) {
        const prepost::WindowPoint p = w.services().nodeToWindow(store, store.elements.nodes[1][std::size_t(slot)]);
        ui::mouseDown(w, ui::button::Left, p.x, p.y);
        ui::mouseUp(w, ui::button::Left, p.x, p.y);
    }
    EXPECT_TRUE(messages.messages.empty()) << messages.codes().front();
    ASSERT_EQ(store.elements.count, 2);
    EXPECT_EQ(painted, std::vector<std::int32_t>{2});

    store.file.modelModified = 0;
    ui::choose(w.menu("mnuPstop"));
}

namespace {

/// Pixels of `im` in the rectangle that differ from `c`.
int pixelsNotOf(const draw::Image& im, int x0, int y0, int w, int h, draw::Color c)
{
    int n = 0;
    for (int y = y0; y < y0 + h && y < im.height; ++y)
        for (int x = x0; x < x0 + w && x < im.width; ++x)
            n += im.at(x, y) != c;
    return n;
}

} // namespace

// Started as the tester did, with a path relative to the folder it runs in: the caption and
// the recent entry hold the absolute path. Zoomed in, the corner between the scroll bars shows
// no picture; grown, the window draws the picture for its new size by itself.
TEST(Vorel04Program, aRelativeModelPathOpensAbsoluteAndThePictureFollowsTheWindow)
{
    setenv("KV_CONSOLE", "1", 1);
    const fs::path example = fs::path(KV_BIN_DIR).parent_path() / "examples" / "electromagnet.kdf";
    solver::testing::TempFolder dir;
    fs::create_directories(dir / "ex");
    fs::copy_file(example, dir / "ex" / "electromagnet.kdf");
    const fs::path cwd = fs::current_path();
    fs::current_path(dir.path());
    mainwin::testing::ProgramOnQt run({"ex/electromagnet.kdf"});
    ASSERT_TRUE(run.start());
    fs::current_path(cwd);
    auto& w = run.program.frmMain;
    auto& store = run.program.store;
    const std::string absolute = (dir / "ex" / "electromagnet.kdf").string();
    EXPECT_EQ(w.caption, absolute);
    EXPECT_EQ(store.file.modelPath, absolute);
    ASSERT_GE(store.recent.count, 1);
    EXPECT_EQ(store.recent.paths[1], absolute);
    prepost::RecordingMessageSink messages;
    w.setMessageSink(messages);

    // Zoomed in about the window's centre: the model leaves the area on every side.
    const auto g = w.geometry();
    const double cx = g.width / 2, cy = g.toolbar + g.band() / 2;
    auto& v = store.view;
    const auto& e = v.projectedExtent;
    const double k = 1.5 * std::max(g.width / ((e[1] - e[0]) * v.zoom), g.band() / ((e[3] - e[2]) * v.zoom));
    v.zoom *= k;
    v.offsetX = cx - v.zoom * (e[0] + e[1]) / 2;
    v.offsetY = cy + v.zoom * (e[2] + e[3]) / 2;
    // The node nearest the centre moved to the corner between the bars, so that lines start there.
    prepost::WindowPoint nearest{1e300, 1e300};
    for (std::int32_t n = 1; n <= store.nodes.count; ++n) {
        const prepost::WindowPoint p = w.services().nodeToWindow(store, n);
        if (std::hypot(p.x - cx, p.y - cy) < std::hypot(nearest.x - cx, nearest.y - cy))
            nearest = p;
    }
    v.offsetX += g.width - w.VScroll1.width / 2 - nearest.x;
    v.offsetY += g.toolbar + g.band() - w.HScroll1.height / 2 - nearest.y;
    ui::choose(w.menu("mnuDraw"));
    w.updateExtentAndScrollBars();
    ASSERT_TRUE(w.HScroll1.visible && w.VScroll1.visible);
    ASSERT_TRUE(w.pctCorner.visible);
    run.host.syncAll();
    const double tpp = draw::screenTwipsPerPixel;
    // The corner as the bars leave it, a pixel in from its edges.
    const int cornerX = static_cast<int>(w.VScroll1.left / tpp) + 1;
    const int cornerY = static_cast<int>(w.HScroll1.top / tpp) + 1;
    const int cornerW = static_cast<int>(w.VScroll1.width / tpp) - 2;
    const int cornerH = static_cast<int>(w.HScroll1.height / tpp) - 2;
    const auto background = static_cast<draw::Color>(store.colours.background);
    auto& s = w.surface();
    ASSERT_GT(pixelsNotOf(s.grabPx(0, 0, s.widthPx(), s.heightPx()), cornerX, cornerY, cornerW, cornerH, background), 0)
        << "the picture has no line under the corner: nothing to hide";
    const QImage shown = run.host.grabClient(w);
    const QRgb first = shown.pixel(cornerX, cornerY);
    int unlike = 0;
    for (int y = cornerY; y < cornerY + cornerH; ++y)
        for (int x = cornerX; x < cornerX + cornerW; ++x)
            unlike += shown.pixel(x, y) != first;
    EXPECT_EQ(unlike, 0) << "the picture shows between the scroll bars";

    // Grown by 300 × 200 pixels: the new strip on the right gets its part of the picture.
    const int oldW = w.clientWidthPx(), oldH = w.clientHeightPx();
    QWidget* window = run.host.windowOf(w);
    window->resize(window->width() + 300, window->height() + 200);
    ASSERT_TRUE(
        processEventsUntil([&] { return w.clientWidthPx() >= oldW + 300 && w.clientHeightPx() >= oldH + 200; }, 5));
    const int top = static_cast<int>(w.Toolbar1.height / tpp) + 2;
    const int bandH = static_cast<int>(g.band() / tpp) - 4;
    EXPECT_TRUE(processEventsUntil(
        [&] { return pixelsNotOf(s.grabPx(0, 0, s.widthPx(), s.heightPx()), oldW, top, 300, bandH, background) > 0; },
        5))
        << "the part the window gained stays blank";
    EXPECT_TRUE(messages.messages.empty()) << messages.codes().front();

    store.file.modelModified = 0;
    ui::choose(w.menu("mnuPstop"));
}
