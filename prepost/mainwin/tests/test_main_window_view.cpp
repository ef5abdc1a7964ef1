// The main window's model paths and its picture against the window: a relative path from any
// source becomes absolute, a read failure names its file, the picture is drawn again when the
// window grows, a model the view cuts is fitted when it is opened, and the corner between the
// scroll bars is covered.
#include "prepost/mainwin/tests/MainWindowFixture.h"
#include "prepost/model/Defaults.h"
#include "prepost/view/ViewDrawServices.h"

#include <algorithm>

using namespace kv;
using namespace kv::mainwin;
using namespace kv::mainwin::testing;

namespace {

std::size_t countOf(const std::vector<std::string>& calls, const std::string& name)
{
    return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), name));
}

/// The view's own services (extent, scroll bars, fit), drawing into the recording surface.
prepost::DrawServices viewServices(prepost::MessageSink& messages)
{
    prepost::DrawServices s;
    prepost::installViewDrawServices(s, messages);
    return s;
}

/// The model's projected extent in window twips: left, right, top, bottom.
std::array<double, 4> shownExtent(const prepost::ModelStore& s)
{
    const auto& e = s.view.projectedExtent;
    const auto& v = s.view;
    return {v.zoom * e[0] + v.offsetX, v.zoom * e[1] + v.offsetX, v.offsetY - v.zoom * e[3],
            v.offsetY - v.zoom * e[2]};
}

/// The text of a message after its first line.
std::string lastLine(const std::string& text)
{
    const auto nl = text.rfind('\n');
    return nl == std::string::npos ? std::string() : text.substr(nl + 1);
}

} // namespace

// The tester's case: Vorel04 started with "ex/model.kdf". The model path, the caption and the
// recent entry hold the absolute path; so do paths the dialogs give relative; and the recent
// entry opens from any folder.
TEST_F(MainWindowTest, relativePathsBecomeAbsoluteWhereverTheyComeFrom)
{
    fs::create_directories(dir / "ex");
    fs::create_directories(dir / "other");
    writeSmallModel(dir / "ex" / "model.kdf");
    writeSmallModel(dir / "other" / "b.kdf");
    fs::current_path(dir.path());
    const std::string first = (dir / "ex" / "model.kdf").string();
    start({"./ex/model.kdf"});
    EXPECT_EQ(w->caption, first);
    EXPECT_EQ(store.file.modelPath, first);
    ASSERT_EQ(store.recent.count, 1);
    EXPECT_EQ(store.recent.paths[1], first);
    EXPECT_EQ(w->recentItem(1)->caption, "&1 " + first);

    host.respondToFileDialog(ui::FileDialogResult{{"other/b.kdf"}, 1});
    choose("mnuOpen");
    const std::string second = (dir / "other" / "b.kdf").string();
    EXPECT_EQ(store.file.modelPath, second);
    EXPECT_EQ(w->caption, second);
    EXPECT_EQ(fs::current_path(), dir / "other");  // Open moves the current folder

    host.respondToFileDialog(ui::FileDialogResult{{"c.kdf"}, 1});
    choose("mnuNamedsave");
    const std::string third = (dir / "other" / "c.kdf").string();
    EXPECT_EQ(store.file.modelPath, third);
    EXPECT_EQ(w->caption, third);
    EXPECT_TRUE(fs::exists(third));
    EXPECT_EQ(std::vector<std::string>(store.recent.paths.begin() + 1, store.recent.paths.end()),
              (std::vector<std::string>{third, second, first}));

    fs::current_path("/");
    ui::choose(*w->recentItem(3));
    EXPECT_EQ(store.file.modelPath, first);
    EXPECT_TRUE(messages.messages.empty()) << messages.codes().front();
}

// A list saved by an earlier version may hold a relative entry: it is read from the current
// folder, and when it reads, the absolute path takes its place. One that does not read names
// the file it looked for and leaves the list as it was.
TEST_F(MainWindowTest, aRelativeRecentEntryIsReplacedByItsAbsolutePathOnceItReads)
{
    fs::create_directories(dir / "ex");
    writeSmallModel(dir / "ex" / "model.kdf");
    settings.set("RecentFileNumber", "FileNumber", "2");
    settings.set("RecentFileName", "1", "/elsewhere/a.kdf");
    settings.set("RecentFileName", "2", "ex/model.kdf");
    fs::current_path(dir.path());
    start();
    ui::choose(*w->recentItem(2));
    const std::string model = (dir / "ex" / "model.kdf").string();
    EXPECT_EQ(store.file.modelPath, model);
    const auto& paths = store.recent.paths;
    EXPECT_EQ(std::vector<std::string>(paths.begin() + 1, paths.begin() + 1 + store.recent.count),
              (std::vector<std::string>{model, "/elsewhere/a.kdf"}));
    EXPECT_EQ(w->recentItem(1)->caption, "&1 " + model);
    EXPECT_EQ(w->recentItem(2)->caption, "&2 /elsewhere/a.kdf");

    store.recent.paths[2] = "ex/model.kdf";
    fs::create_directories(dir / "run");
    fs::current_path(dir / "run");
    ui::choose(*w->recentItem(2));
    ASSERT_EQ(messages.codes(), std::vector<std::string>{"UK585"});
    EXPECT_EQ(lastLine(messages.messages[0].text), (dir / "run" / "ex" / "model.kdf").string());
    EXPECT_EQ(store.file.modelPath, model);
    EXPECT_EQ(store.recent.paths[2], "ex/model.kdf");
}

// Every way of reading a model names the file in its failure: the command's own code for a
// file that cannot be opened, the reader's code for a file it refuses.
TEST_F(MainWindowTest, everyReadFailureNamesTheFile)
{
    const fs::path folder = dir / "folder.kdf";  // exists, but is no file to read
    fs::create_directories(folder);
    const fs::path broken = dir / "broken.kdf";
    writeText(broken, "not a model file at all, just text");
    const fs::path gone = dir / "gone.kdf";
    struct Case {
        const char* how;
        fs::path file;
        std::string code;
    };
    const Case cases[] = {
        {"command line", folder, "UK584"}, {"command line", broken, "UK563"}, {"open", folder, "UK500"},
        {"open", broken, "UK563"},         {"recent", gone, "UK585"},         {"recent", broken, "UK563"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.how) + " " + c.file.filename().string());
        messages.messages.clear();
        store = prepost::ModelStore{};
        settings = prepost::MemorySettingsStore{};
        const std::string how = c.how;
        if (how == "command line") {
            start({c.file.string()});
        } else if (how == "open") {
            start();
            host.respondToFileDialog(ui::FileDialogResult{{c.file.string()}, 1});
            choose("mnuOpen");
        } else {
            settings.set("RecentFileNumber", "FileNumber", "1");
            settings.set("RecentFileName", "1", c.file.string());
            start();
            ui::choose(*w->recentItem(1));
        }
        ASSERT_EQ(messages.codes(), std::vector<std::string>{c.code});
        const std::string& text = messages.messages[0].text;
        EXPECT_EQ(lastLine(text), c.file.string());
        if (c.code != "UK563") {  // the reader's refusal says why in its own words
            EXPECT_EQ(text.substr(0, text.find('\n')), "ファイルの読み込みに失敗しました");
        }
        EXPECT_TRUE(store.file.modelPath.empty());
        w.reset();
    }
}

// Growing the window draws the picture again once the size has rested, once for a whole
// drag; a pick sequence under way goes on. A smaller window, a blank window and a window
// whose command is still running (its question open) are not drawn then.
TEST_F(MainWindowTest, theWindowGrownIsDrawnAgainOncePerResize)
{
    const fs::path model = dir / "coil.kdf";
    writeSmallModel(model);
    start({model.string()});
    const double w0 = w->clientWidth(), h0 = w->clientHeight();
    calls().clear();
    store.selection.mouseMode = 21;
    w->mousePointer = ui::MousePointer::Cross;
    for (int k = 1; k <= 5; ++k) {
        w->setClientSize(w0 + 300 * k, h0 + 150 * k);
        host.advance(40);
    }
    EXPECT_EQ(countOf(calls(), "DrawMeshWireframe"), 0u) << "drawn while the size still changed";
    host.advance(400);
    EXPECT_EQ(countOf(calls(), "DrawMeshWireframe"), 1u);
    EXPECT_EQ(store.selection.mouseMode, 21);
    EXPECT_EQ(w->mousePointer, ui::MousePointer::Cross);
    EXPECT_EQ(store.window.metrics.scaleWidth, w0 + 1500);

    calls().clear();
    w->setClientSize(w0, h0);
    host.advance(1000);
    EXPECT_EQ(countOf(calls(), "DrawMeshWireframe"), 0u) << "a smaller window shows part of the picture it has";

    // Grown while the command's question is open: drawn after the command.
    host.respondToMessageBox([&](const ui::MessageBoxRequest& r) {
        EXPECT_EQ(r.text.substr(0, 5), "IK106");
        w->setClientSize(w0 + 600, h0 + 600);
        host.advance(1000);
        EXPECT_EQ(countOf(calls(), "DrawMeshWireframe"), 0u) << "drawn inside a running command";
        return ui::MsgResult::No;
    });
    store.file.modelModified = 1;
    choose("mnuNewModel");
    EXPECT_EQ(store.nodes.count, 16);
    host.advance(1000);
    EXPECT_EQ(countOf(calls(), "DrawMeshWireframe"), 1u);
}

TEST_F(MainWindowTest, aBlankWindowStaysBlankWhenItGrows)
{
    start();
    calls().clear();
    w->setClientSize(w->clientWidth() + 1000, w->clientHeight() + 1000);
    host.advance(1000);
    // The resize's own extent and bars, nothing drawn.
    EXPECT_EQ(calls(), (std::vector<std::string>{"ComputeModelExtent", "UpdateScrollBars"}));
}

// A model opened in a view that shows only part of it (the view stored by a larger window, or
// zoomed in) is fitted; one the view shows whole keeps the stored view, also when small; one
// shown as a dot is fitted as before. The solver's results keep the view the user had.
TEST_F(MainWindowTest, aModelTheViewCutsIsFittedWhenOpened)
{
    const fs::path model = dir / "coil.kdf";
    writeSmallModel(model);
    start({model.string()}, viewServices(messages));
    const auto g = w->geometry();
    const double fitted = store.view.zoom;
    const auto& e = store.view.projectedExtent;  // the view's own units: it does not change with zoom
    // The model's picture `scale` times the fitted one, its centre at the window point (cx, cy).
    auto place = [&](double scale, double cx, double cy) {
        store.view.zoom = fitted * scale;
        store.view.offsetX = cx - store.view.zoom * (e[0] + e[1]) / 2;
        store.view.offsetY = cy + store.view.zoom * (e[2] + e[3]) / 2;
    };
    auto inside = [&] {
        const auto x = shownExtent(store);
        return x[0] >= 0 && x[1] <= g.width && x[2] >= g.toolbar && x[3] <= g.toolbar + g.band();
    };
    ASSERT_TRUE(inside());
    const double midX = g.width / 2, midY = g.toolbar + g.band() / 2;
    struct Case {
        const char* what;
        double scale, cx;
        bool refitted;
    };
    const Case cases[] = {
        {"cut on every side", 3.0, midX, true},
        {"cut on the right", 1.0, midX + 0.3 * g.width, true},
        {"whole, half size", 0.5, midX, false},
        {"whole, small, near the right edge", 0.2, 0.8 * g.width, false},
        {"a dot", 0.02, midX, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        place(c.scale, c.cx, midY);
        w->markModelModified();
        choose("mnuSave");
        const double saved = store.view.zoom;
        host.respondToFileDialog(ui::FileDialogResult{{model.string()}, 1});
        choose("mnuOpen");
        ASSERT_TRUE(messages.messages.empty()) << messages.codes().front();
        EXPECT_TRUE(inside());
        if (c.refitted)
            EXPECT_NEAR(store.view.zoom, fitted, 1e-6 * fitted);
        else
            EXPECT_EQ(store.view.zoom, saved);
        EXPECT_FALSE(w->HScroll1.visible || w->VScroll1.visible);
    }

    place(3.0, midX, midY);
    w->updateExtentAndScrollBars();
    choose("mnuSolverImmediate");
    ASSERT_TRUE(messages.messages.empty()) << messages.codes().front();
    ASSERT_GT(store.results.moment.count, 0);
    EXPECT_EQ(store.view.zoom, fitted * 3);
}

// The corner between the two scroll bars is covered while both show, so the picture never
// shows between them.
TEST_F(MainWindowTest, theCornerBetweenTheScrollBarsIsCovered)
{
    const fs::path model = dir / "coil.kdf";
    writeSmallModel(model);
    start({model.string()}, viewServices(messages));
    EXPECT_FALSE(w->pctCorner.visible);
    store.view.zoom *= 4;
    w->updateExtentAndScrollBars();
    ASSERT_TRUE(w->HScroll1.visible && w->VScroll1.visible);
    EXPECT_TRUE(w->pctCorner.visible);
    EXPECT_EQ(w->pctCorner.left, w->VScroll1.left);
    EXPECT_EQ(w->pctCorner.top, w->HScroll1.top);
    EXPECT_EQ(w->pctCorner.left + w->pctCorner.width, w->clientWidth());
    EXPECT_EQ(w->pctCorner.top + w->pctCorner.height, w->pctStatus.top);
    choose("mnuFit");
    EXPECT_FALSE(w->pctCorner.visible);
}
