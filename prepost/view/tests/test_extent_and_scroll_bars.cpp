// The projected extent and the scroll bars, with the worked case of a model sticking out to
// the left of an 8000-twip area.
#include "prepost/view/ModelExtent.h"
#include "prepost/view/ScrollBars.h"

#include "BlockModel.h"

#include <gtest/gtest.h>

#include "platform/ui/Form.h"

#include <limits>
#include <stdexcept>

namespace kv::prepost {
namespace {

using Extent = std::array<double, 4>;

TEST(ModelExtent, emptyOrAllDeletedModelsHaveAZeroExtent)
{
    ModelStore s = test::freshStore();
    s.view.projectedExtent = {1, 2, 3, 4};
    computeModelExtent(s);
    EXPECT_EQ(s.view.projectedExtent, (Extent{0, 0, 0, 0}));
    test::addNode(s, 1, 2, 3);
    s.nodes.live[1] = 0;
    s.view.projectedExtent = {1, 2, 3, 4};
    computeModelExtent(s);
    EXPECT_EQ(s.view.projectedExtent, (Extent{0, 0, 0, 0}));
}

TEST(ModelExtent, deletedNodesDoNotWidenItButImageNodesDoUnlessOneNodeIsLive)
{
    ModelStore s = test::freshStore();
    test::addNode(s, 1, 2, 0);
    test::addNode(s, 50, 50, 0);
    s.nodes.live[2] = 0;
    s.image.nodes.resize(1);
    s.image.nodes.count = s.image.nodeCount = 1;
    s.image.nodes.x[1] = -5;
    s.image.nodes.y[1] = 7;
    s.draw.wholeSymmetricModel = 1;
    computeModelExtent(s);
    EXPECT_EQ(s.view.projectedExtent, (Extent{1, 1, 2, 2})); // one live node: the image is ignored

    test::addNode(s, 3, -1, 0);
    computeModelExtent(s);
    EXPECT_EQ(s.view.projectedExtent, (Extent{-5, 3, -1, 7}));
    s.draw.wholeSymmetricModel = 0;
    computeModelExtent(s);
    EXPECT_EQ(s.view.projectedExtent, (Extent{1, 3, -1, 2}));
}

TEST(ModelExtent, aNodeThatIsNotANumberIsLeftOut)
{
    ModelStore s = test::freshStore();
    test::addNode(s, std::numeric_limits<double>::quiet_NaN(), 0, 0);
    test::addNode(s, 1, 1, 0);
    test::addNode(s, 2, 3, 0);
    computeModelExtent(s);
    EXPECT_EQ(s.view.projectedExtent, (Extent{1, 2, 1, 3}));
}

TEST(ModelExtent, aNewNodeWidensTheStoredExtentInPlace)
{
    ModelStore s = test::freshStore();
    s.view.projectedExtent = {0, 1, 0, 1};
    widenModelExtent(s, {2, -3, 0});
    EXPECT_EQ(s.view.projectedExtent, (Extent{0, 2, -3, 1}));
    widenModelExtent(s, {std::numeric_limits<double>::quiet_NaN(), 9, 0});
    EXPECT_EQ(s.view.projectedExtent, (Extent{0, 2, -3, 1}));
}

TEST(ScrollBar, workedCaseLeftSideOutside)
{
    const ScrollBarSettings b = computeScrollBar(-2000, 6000, 0, 8000, false);
    ASSERT_TRUE(b.needed);
    EXPECT_DOUBLE_EQ(b.factor, 3.2767);
    EXPECT_EQ(b.largeChange, 26214);
    EXPECT_EQ(b.smallChange, 3932);
    EXPECT_NEAR(b.position, 19660.2, 1e-9);
    EXPECT_EQ(b.value, 19660);
    // Dragging the thumb to 0 moves the model's left edge to the area's centre.
    EXPECT_NEAR((b.position - 0) / b.factor, 6000, 1e-9);
}

TEST(ScrollBar, casesOfTheThreeWaysOut)
{
    struct Case { const char* name; double lo, hi; bool vertical, needed; int large, small; double position; };
    const Case cases[] = {
        {"touching-needs-none", 0, 8000, false, false, 1, 1, 0},
        {"both-sides", -8000, 16000, false, true, 10922, 1638, 32767.0 * 12000 / 24000},
        // Only the right side: origin at the area's left edge, position read back as a whole number.
        {"right-only", 1000, 12000, false, true, 21845, 3277, 10922},
        // Only the top sticks out and the area is tiny against it: LargeChange falls back to 2.
        {"top-only-floor-two", -1e9, 10, true, true, 2, 1, 32767.0 * (5 + 1e9) / (10 + 1e9)},
        {"bottom-only-floor-one", 0, 1e9, true, true, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double areaHi = c.vertical ? 10 : 8000;
        const ScrollBarSettings b = computeScrollBar(c.lo, c.hi, 0, areaHi, c.vertical);
        EXPECT_EQ(b.needed, c.needed);
        if (!b.needed)
            continue;
        EXPECT_EQ(b.largeChange, c.large);
        EXPECT_EQ(b.smallChange, c.small);
        EXPECT_NEAR(b.position, c.position, 1e-6);
    }
}

TEST(ScrollBar, smallChangeIsFifteenPercentFromSevenOn)
{
    struct Case { double areaWidth; int large, small; };
    for (const Case& c : {Case{6, 6, 1}, Case{7, 7, 1}, Case{10, 10, 2}, Case{100, 100, 15}}) {
        SCOPED_TRACE(c.large);
        // Only the left side out, model of width 32767: factor 1, LargeChange = area width.
        const ScrollBarSettings b = computeScrollBar(c.areaWidth - 32767, c.areaWidth - 1, 0, c.areaWidth, false);
        EXPECT_EQ(b.largeChange, c.large);
        EXPECT_EQ(b.smallChange, c.small);
    }
}

class MainBars : public ::testing::Test {
protected:
    void SetUp() override
    {
        s = test::freshStore();
        s.window.metrics = {6420, 420, 300, 8000};
        s.view.zoom = 1000;
        s.view.offsetX = 4000;
        s.view.offsetY = 3000;
        HScroll1.height = 255;
        VScroll1.width = 255;
        HScroll1.visible = VScroll1.visible = false;
        HScroll1.onChange = [this] { flagDuringChange = s.view.scrollUpdating; };
    }
    ModelStore s;
    ui::Form frmMain{"frmMain"};
    ui::ScrollBar HScroll1{frmMain, "HScroll1", false};
    ui::ScrollBar VScroll1{frmMain, "VScroll1", true};
    int flagDuringChange = -1;
};

TEST_F(MainBars, modelInsideTheAreaHidesBothBars)
{
    s.view.projectedExtent = {-1, 1, -1, 1};
    updateScrollBars(s, HScroll1, VScroll1);
    EXPECT_FALSE(HScroll1.visible);
    EXPECT_FALSE(VScroll1.visible);
    EXPECT_EQ(VScroll1.height, 6420 - 420 - 300);
    EXPECT_EQ(HScroll1.width, 8000);
    EXPECT_EQ(s.view.scrollUpdating, 0);
}

TEST_F(MainBars, wideModelShowsTheHorizontalBarWhileTheFlagIsSet)
{
    s.view.projectedExtent = {-6, 2, -1, 1}; // X1 = -2000, X2 = 6000
    updateScrollBars(s, HScroll1, VScroll1);
    EXPECT_TRUE(HScroll1.visible);
    EXPECT_TRUE(HScroll1.enabled);
    EXPECT_EQ(HScroll1.value(), 19660);
    EXPECT_EQ(HScroll1.largeChange, 26214);
    EXPECT_EQ(flagDuringChange, 1);
    EXPECT_EQ(s.view.scrollUpdating, 0);
    EXPECT_DOUBLE_EQ(s.view.hScrollFactor, 3.2767);
    EXPECT_FALSE(VScroll1.visible);
    EXPECT_EQ(HScroll1.top, 6420 - 300 - 255);
    EXPECT_EQ(VScroll1.height, 6420 - 420 - 300 - 255);
}

TEST_F(MainBars, hidingTheStatusBarEnlargesTheArea)
{
    // Model bottom at Y2 = 3000 + 3200 = 6200: below the area's bottom 6420 - 300 = 6120 with
    // the status bar shown, inside the 6420 without it.
    s.view.projectedExtent = {-1, 1, -3.2, 1};
    updateScrollBars(s, HScroll1, VScroll1);
    EXPECT_TRUE(VScroll1.visible);
    s.app.statusBarShown = 0;
    updateScrollBars(s, HScroll1, VScroll1);
    EXPECT_FALSE(VScroll1.visible);
}

TEST_F(MainBars, flagIsClearedWhenAChangeHandlerFails)
{
    // Left set, the flag would silence the bars and the scale box until the next good run.
    s.view.projectedExtent = {-6, 2, -1, 1};
    HScroll1.onChange = [] { throw std::runtime_error("handler failed"); };
    EXPECT_THROW(updateScrollBars(s, HScroll1, VScroll1), std::runtime_error);
    EXPECT_EQ(s.view.scrollUpdating, 0);
}

TEST_F(MainBars, unusableZoomShowsNoBar)
{
    s.view.projectedExtent = {-6, 2, -1, 1};
    s.view.zoom = std::numeric_limits<double>::infinity();
    updateScrollBars(s, HScroll1, VScroll1);
    EXPECT_FALSE(HScroll1.visible);
    EXPECT_FALSE(VScroll1.visible);
    EXPECT_EQ(s.view.scrollUpdating, 0);
}

} // namespace
} // namespace kv::prepost
