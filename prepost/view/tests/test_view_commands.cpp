// The view's commands and drawing services in the main window on the headless host: the
// menu items open their dialogs, the pictures of the DrawMethod reach the window's surface,
// and the scroll bars pan the view.
#include "platform/draw/RecordingSurface.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/UserInput.h"
#include "prepost/hiddenline/HiddenLineDrawServices.h"
#include "prepost/mainwin/tests/MainWindowFixture.h"
#include "prepost/view/FrmDrawopt.h"
#include "prepost/view/FrmSelect.h"
#include "prepost/view/FrmViewpoint.h"
#include "prepost/view/ViewCommands.h"
#include "prepost/view/ViewDrawServices.h"
#include "prepost/windowapi/CommandRegistry.h"
#include "prepost/windowapi/FrmInf.h"

#include "BlockModel.h"

#include <gtest/gtest.h>

namespace kv::prepost {
namespace {

using Kind = draw::Primitive::Kind;

class ViewCommandsInWindow : public mainwin::testing::MainWindowTest {
protected:
    ViewCommandsInWindow()
    {
        installViewCommands();
        DrawServices services;
        installViewDrawServices(services, messages);
        installHiddenLineDrawServices(services, messages);
        start({}, services);
        test::buildBlock(store, 2, 2, 2, 0.01, 2);
        w->fit();
        messages.messages.clear();  // the load step misses the standard material file here
    }
    ~ViewCommandsInWindow() override
    {
        if (store.window.checked("mnuView"))
            viewpointDialogOf(*w).unload();
        // The command table is global: leave it as the other tests expect it.
        for (const char* item : {"mnuView", "mnuDrawopt", "mnuSeldisp"})
            prepost::installCommandHandler(item, nullptr);
    }
    /// The window's primitives since its last clearing.
    std::vector<draw::Primitive> picture(Kind kind)
    {
        std::vector<draw::Primitive> out;
        for (const auto& p : dynamic_cast<draw::RecordingSurface&>(w->surface()).primitives()) {
            if (p.kind == Kind::Clear)
                out.clear();
            if (p.kind == kind)
                out.push_back(p);
        }
        return out;
    }
};

TEST_F(ViewCommandsInWindow, theViewItemsAreEnabledOnceInstalled)
{
    for (const char* item : {"mnuView", "mnuDrawopt", "mnuSeldisp"})
        EXPECT_TRUE(w->menu(item).enabled) << item;
}

TEST_F(ViewCommandsInWindow, everyDrawMethodDrawsItsPictureOnTheWindow)
{
    std::map<int, std::size_t> lines;
    for (std::int16_t method = 0; method <= 6; ++method) {
        store.draw.drawMethod = method;
        ui::choose(w->menu("mnuDraw"));
        lines[method] = picture(Kind::Line).size();
        EXPECT_GT(lines[method], 0u) << method;
    }
    // The 2×2×2 block seen from the front: hidden lines removed leave fewer lines than the
    // whole mesh; the boundary shows only the outer edges.
    EXPECT_LT(lines[4], lines[0]);
    store.draw.drawMethod = 7;
    ui::choose(w->menu("mnuDraw"));
    EXPECT_FALSE(picture(Kind::Polygon).empty());
    for (const auto& m : messages.messages)
        ADD_FAILURE() << m.code << " " << m.caption << " " << m.text;
}

TEST_F(ViewCommandsInWindow, drawOptionsThenDrawShowTheNewMethod)
{
    host.respondTo<FrmDrawopt>("frmDrawopt", [](FrmDrawopt& d) {
        ui::click(d.optBound);
        ui::click(d.optHidden);
        ui::click(d.Command1);
    });
    ui::choose(w->menu("mnuDrawopt"));
    EXPECT_EQ(store.draw.drawMethod, 5);
    ui::choose(w->menu("mnuDraw"));
    EXPECT_EQ(store.displayLayers[1], 1);
    EXPECT_EQ(store.displayLayers[2], 0);
    EXPECT_FALSE(picture(Kind::Line).empty());
}

TEST_F(ViewCommandsInWindow, selectiveDisplayHidesAGroupAtTheNextRedraw)
{
    ui::choose(w->menu("mnuDraw"));
    const std::size_t all = picture(Kind::Line).size();
    host.respondTo<FrmSelect>("frmSelect", [](FrmSelect& d) {
        ui::click(d.optGroupsel);
        d.lstSel.clickItem(0); // group 1 only
        ui::click(d.Command1);
    });
    ui::choose(w->menu("mnuSeldisp"));
    ui::choose(w->menu("mnuDraw"));
    EXPECT_EQ(picture(Kind::Line).size(), all / 2);
}

TEST_F(ViewCommandsInWindow, theViewAngleWindowTogglesAndItsOkRedrawsTheWindow)
{
    ui::choose(w->menu("mnuView"));
    EXPECT_TRUE(w->menu("mnuView").checked);
    FrmViewpoint& d = viewpointDialogOf(*w);
    ASSERT_TRUE(d.isLoaded());
    store.selection.mouseMode = 11;
    d.Text1.setText("30");
    d.Text2.setText("30");
    ui::click(d.cmdOk);
    EXPECT_DOUBLE_EQ(store.view.angleY, 30);
    EXPECT_EQ(store.selection.mouseMode, 0); // the full redraw ran
    EXPECT_FALSE(picture(Kind::Line).empty());
    ui::choose(w->menu("mnuView"));
    EXPECT_TRUE(d.isVisible()) << "the item brings the open window back, it does not close it";
    EXPECT_TRUE(w->menu("mnuView").checked);
    ui::click(d.cmdClose);
    EXPECT_FALSE(d.isLoaded());
    EXPECT_FALSE(w->menu("mnuView").checked);
}

TEST_F(ViewCommandsInWindow, scrollBarsAppearWhenZoomedInAndPanTheView)
{
    EXPECT_FALSE(w->HScroll1.visible);
    for (int i = 0; i < 6; ++i)
        w->updScale.clickUp();
    ASSERT_TRUE(w->HScroll1.visible);
    ASSERT_TRUE(w->VScroll1.visible);
    EXPECT_EQ(w->HScroll1.max, 32767);
    const double x = store.view.offsetX;
    w->HScroll1.setValue(w->HScroll1.value() + w->HScroll1.largeChange);
    // One large step (a whole number of bar units) moves the view by about the width of the
    // drawing area.
    EXPECT_NEAR(x - store.view.offsetX, w->clientWidth(), w->clientWidth() * 0.03);
    EXPECT_EQ(store.view.scrollUpdating, 0);
    EXPECT_FALSE(picture(Kind::Line).empty());
}

// The bars lie along the bottom and the right edge of the drawing band, each as long as
// the band leaves it: the other bar's room is taken off only while that bar shows.
TEST_F(ViewCommandsInWindow, scrollBarsAreLaidOutAlongTheDrawingBandAsTheyShow)
{
    const auto expectLaidOut = [&](const char* what) {
        SCOPED_TRACE(what);
        const WindowGeometry g = w->geometry();
        const ui::ScrollBar &h = w->HScroll1, &v = w->VScroll1;
        EXPECT_DOUBLE_EQ(h.left, 0);
        EXPECT_DOUBLE_EQ(h.top, g.height - g.status - h.height);
        EXPECT_DOUBLE_EQ(h.width, v.visible ? g.width - v.width : g.width);
        EXPECT_DOUBLE_EQ(v.left, g.width - v.width);
        EXPECT_DOUBLE_EQ(v.top, g.toolbar);
        EXPECT_DOUBLE_EQ(v.height, g.height - g.toolbar - g.status - (h.visible ? h.height : 0.0));
    };
    for (int i = 0; i < 6; ++i)
        w->updScale.clickUp();
    ASSERT_TRUE(w->HScroll1.visible && w->VScroll1.visible);
    expectLaidOut("both bars");

    store.app.statusBarShown = 0;
    w->relayout();
    expectLaidOut("both bars, no status bar");
    store.app.statusBarShown = 1;

    // Fitted, then moved right by half the window: only the horizontal bar is needed.
    w->fit();
    store.view.offsetX += 0.5 * w->clientWidth();
    w->relayout();
    ASSERT_TRUE(w->HScroll1.visible);
    ASSERT_FALSE(w->VScroll1.visible);
    expectLaidOut("horizontal bar only");
    EXPECT_DOUBLE_EQ(w->HScroll1.width, w->clientWidth());
}

} // namespace
} // namespace kv::prepost
