// The arrow glyph and the clipped axes against hand-worked geometry. Identity view, zoom
// 1000 twips per metre, origin at (4000, 3000) on a 9000 × 6000 twip surface.
#include "prepost/view/ArrowAndAxes.h"

#include "BlockModel.h"
#include "ViewTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace kv::prepost {
namespace {

using test::Recorder;

class ArrowAxes : public ::testing::Test {
protected:
    void SetUp() override
    {
        s = test::storeAtZoom1000(4000, 3000);
    }
    ModelStore s;
    Recorder r;
};

TEST_F(ArrowAxes, zeroOrNonFiniteVectorDrawsNothingAndSaysNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Point3& v : {Point3{0, 0, 0}, Point3{nan, 0, 0}, Point3{0, std::numeric_limits<double>::infinity(), 0}}) {
        drawArrow(s, r.window(), v, {0, 0, 0});
        drawArrow(s, r.window(), {1, 0, 0}, {nan, 0, 0});
    }
    EXPECT_TRUE(r.surface.primitives().empty());
    EXPECT_TRUE(r.messages.messages.empty());
}

TEST_F(ArrowAxes, arrowAlongXHasItsBaseSquareAroundTheTailAndItsTipAhead)
{
    // V = (1, 0, 0) at the origin: tip (0.5, 0, 0), corners (-0.5, -0.1, -0.1), (-0.5, 0.1, -0.1),
    // (-0.5, 0.1, 0.1), (-0.5, -0.1, 0.1); seen from +z the corners project to y = -0.1, 0.1, 0.1, -0.1.
    r.surface.foreColor = draw::rgb(1, 2, 3);
    drawArrow(s, r.window(), {1, 0, 0}, {0, 0, 0});
    const auto lines = r.lines();
    ASSERT_EQ(lines.size(), 8u);
    const double qx = 4000 - 500;
    const draw::PointF expected[8][2] = {
        {{qx, 3100}, {qx, 2900}}, {{qx, 2900}, {qx, 2900}}, {{qx, 2900}, {qx, 3100}}, {{qx, 3100}, {qx, 3100}},
        {{qx, 3100}, {4500, 3000}}, {{4500, 3000}, {qx, 2900}}, {{qx, 2900}, {4500, 3000}}, {{4500, 3000}, {qx, 3100}}};
    for (std::size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(test::near(lines[i].points[0], expected[i][0].x, expected[i][0].y));
        EXPECT_TRUE(test::near(lines[i].points[1], expected[i][1].x, expected[i][1].y));
        EXPECT_EQ(lines[i].pen.color, draw::rgb(1, 2, 3));
    }
}

TEST_F(ArrowAxes, arrowsAlongPlusAndMinusZShareTheirBaseOrientationAndScaleWithTheVector)
{
    drawArrow(s, r.window(), {0, 0, 1}, {0, 0, 0});
    const auto up = r.lines();
    r.surface.forget();
    drawArrow(s, r.window(), {0, 0, -1}, {0, 0, 0});
    const auto down = r.lines();
    // Seen from +z both bases are the square (±100, ±100) twips about the origin.
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(up[i].points, down[i].points);
    EXPECT_TRUE(test::near(up[0].points[0], 4100, 3100));

    r.surface.forget();
    drawArrow(s, r.window(), {0, 0, 2}, {0, 0, 0});
    EXPECT_TRUE(test::near(r.lines()[0].points[0], 4200, 3200));
}

TEST_F(ArrowAxes, identityViewDrawsTheXAndYAxesAcrossTheSurfaceAndNoZAxis)
{
    drawAxes(s, r.window());
    const auto lines = r.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(test::near(lines[0].points[0], 0, 3000));
    EXPECT_TRUE(test::near(lines[0].points[1], 9000, 3000));
    EXPECT_TRUE(test::near(lines[1].points[0], 4000, 0));
    EXPECT_TRUE(test::near(lines[1].points[1], 4000, 6000));
    EXPECT_EQ(lines[0].pen.color, static_cast<draw::Color>(s.colours.axis));
}

TEST_F(ArrowAxes, clipTableCases)
{
    const double w = 9000, h = 6000;
    struct Case { const char* name; double a, b, ox, oy; bool drawn; draw::PointF from, to; };
    const Case cases[] = {
        {"vertical-left-of-surface", 0, 1, 0, 3000, false, {}, {}},
        {"vertical-right-edge", 0, 1, 9000, 3000, false, {}, {}},
        {"vertical-inside", 0, -1, 10, 3000, true, {10, 0}, {10, 6000}},
        {"line-of-sight", 0, 0, 100, 100, false, {}, {}},
        // Slope -1 through (1000, 1000): enters at (0, 2000), leaves through the top at (2000, 0).
        {"left-to-top", 1, 1, 1000, 1000, true, {0, 2000}, {2000, 0}},
        // Slope -1 through (8000, 500): Y0 = 8500 > H, Y1 = -500 < 0, so from the bottom
        // crossing (2500, 6000) to the top one (8500, 0).
        {"bottom-to-top", 1, 1, 8000, 500, true, {2500, 6000}, {8500, 0}},
        // Slope +1 (b = -1) through (3000, -1000): Y0 = -4000, Y1 = 5000: top (4000, 0) to right (9000, 5000).
        {"top-to-right", 1, -1, 3000, -1000, true, {4000, 0}, {9000, 5000}},
        // Through the corner (0, 0) with slope -1: Y0 = 0 exactly, nothing.
        {"through-a-corner", 1, 1, 3000, -3000, false, {}, {}},
        {"misses", 1, 0, 100, -50, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto seg = clipAxis(c.a, c.b, {c.ox, c.oy}, w, h);
        ASSERT_EQ(seg.has_value(), c.drawn);
        if (!seg)
            continue;
        EXPECT_NEAR(seg->from.x, c.from.x, 1e-9);
        EXPECT_NEAR(seg->from.y, c.from.y, 1e-9);
        EXPECT_NEAR(seg->to.x, c.to.x, 1e-9);
        EXPECT_NEAR(seg->to.y, c.to.y, 1e-9);
    }
}

TEST_F(ArrowAxes, originOutsideStillDrawsWhereTheAxisCrossesAndPageSetsCopyPen)
{
    s.view.offsetX = -500; // the y axis is vertical at X = -500: not drawn
    r.surface.drawMode = draw::DrawMode::XorPen;
    drawAxes(s, r.page());
    const auto lines = r.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(test::near(lines[0].points[0], 0, 3000));
    EXPECT_EQ(r.surface.drawMode, draw::DrawMode::CopyPen);
}

TEST_F(ArrowAxes, unusableViewShowsTheAxesMessageOnce)
{
    s.view.offsetX = std::numeric_limits<double>::infinity();
    drawAxes(s, r.window());
    drawAxes(s, r.page());
    EXPECT_EQ(r.messages.codes(), (std::vector<std::string>{"UK167", "UK168"}));
    EXPECT_TRUE(r.surface.primitives().empty());
}

} // namespace
} // namespace kv::prepost
