#include "platform/draw/RecordingSurface.h"

#include <gtest/gtest.h>

using namespace kv::draw;

// 200 x 100 pixels at 15 twips per pixel: 3000 x 1500 twips by default.
TEST(Surface, defaultScaleIsTwipsFromTheTopLeft)
{
    RecordingSurface s(200, 100);
    EXPECT_DOUBLE_EQ(s.scaleWidth(), 3000);
    EXPECT_DOUBLE_EQ(s.scaleHeight(), 1500);
    EXPECT_DOUBLE_EQ(s.toDeviceX(1500), 100);
    EXPECT_DOUBLE_EQ(s.toDeviceY(750), 50);
    s.resizePx(400, 100);  // the twips scale follows the device
    EXPECT_DOUBLE_EQ(s.scaleWidth(), 6000);
}

TEST(Surface, customScaleMapsCornersAndFlipsY)
{
    struct Case { const char* name; double l, t, w, h; PointF user; PointF px; };
    const Case cases[] = {
        {"unit square y down", 0, 0, 1, 1, {0.5, 0.25}, {100, 25}},
        {"y up from the bottom", -10, 10, 20, -20, {0, 0}, {100, 50}},
        {"y up corner", -10, 10, 20, -20, {10, -10}, {200, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSurface s(200, 100);
        s.setScale(c.l, c.t, c.w, c.h);
        EXPECT_DOUBLE_EQ(s.toDeviceX(c.user.x), c.px.x);
        EXPECT_DOUBLE_EQ(s.toDeviceY(c.user.y), c.px.y);
        EXPECT_DOUBLE_EQ(s.toUserX(c.px.x), c.user.x);
        EXPECT_DOUBLE_EQ(s.toUserY(c.px.y), c.user.y);
    }
}

// device twips = offset + k * user: with k = 2 and offset 300 twips, user 0 lands on
// pixel 20 and user 150 twips on pixel 40.
TEST(Surface, linearMappingPutsUserTwipsOntoDeviceTwips)
{
    RecordingSurface s(200, 100);
    s.setLinearMapping(2.0, 300, 150);
    EXPECT_DOUBLE_EQ(s.toDeviceX(0), 20);
    EXPECT_DOUBLE_EQ(s.toDeviceX(150), 40);
    EXPECT_DOUBLE_EQ(s.toDeviceY(0), 10);
    EXPECT_DOUBLE_EQ(s.lengthToDeviceX(15), 2);
}

TEST(Surface, linesFromTheCurrentPositionChainAndCarryThePen)
{
    RecordingSurface s(100, 100);
    s.foreColor = rgb(255, 0, 0);
    s.drawMode = DrawMode::XorPen;
    s.drawStyle = DrawStyle::Dot;
    s.pset(10, 20);
    s.lineTo(30, 40);
    s.lineTo(50, 60, rgb(0, 0, 255));
    const auto& p = s.primitives();
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[1].kind, Primitive::Kind::Line);
    EXPECT_EQ(p[1].points, (std::vector<PointF>{{10, 20}, {30, 40}}));
    EXPECT_EQ(p[1].pen, (Pen{rgb(255, 0, 0), 1, DrawStyle::Dot, DrawMode::XorPen}));
    EXPECT_EQ(p[2].points, (std::vector<PointF>{{30, 40}, {50, 60}}));
    EXPECT_EQ(p[2].pen.color, rgb(0, 0, 255));
    EXPECT_DOUBLE_EQ(s.currentX, 50);
}

TEST(Surface, solidBoxFillsWithItsLineColourWhileOthersUseTheFillState)
{
    RecordingSurface s(100, 100);
    s.fillStyle = FillStyle::Solid;
    s.fillColor = rgb(1, 2, 3);
    s.box(0, 0, 10, 10, rgb(9, 9, 9), true);
    s.box(0, 0, 10, 10);
    s.circle(5, 5, 3);
    s.fillStyle = FillStyle::Transparent;
    s.circle(5, 5, 3);
    const auto& p = s.primitives();
    EXPECT_EQ(p[0].fill, (Fill{true, rgb(9, 9, 9)}));
    EXPECT_EQ(p[1].fill, (Fill{true, rgb(1, 2, 3)}));
    EXPECT_EQ(p[2].fill, (Fill{true, rgb(1, 2, 3)}));
    EXPECT_FALSE(p[3].fill.filled);
}

TEST(Surface, clsAndPrintMoveTheCurrentPosition)
{
    RecordingSurface s(100, 100);
    s.setScale(-5, -5, 10, 10);
    s.currentX = 3;
    s.cls();
    EXPECT_DOUBLE_EQ(s.currentX, -5);
    EXPECT_DOUBLE_EQ(s.currentY, -5);
    s.currentX = 1;
    s.print("漢字ab");
    EXPECT_DOUBLE_EQ(s.currentX, -5);
    EXPECT_GT(s.currentY, -5);
    // Two full-width characters are as wide as four half-width ones.
    EXPECT_DOUBLE_EQ(s.textWidth("漢字"), s.textWidth("abcd"));
    EXPECT_EQ(s.primitives().back().text, "漢字ab");
}
