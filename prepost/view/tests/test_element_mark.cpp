// Element marks: lines through the inside, in the caller's colour. Identity view, zoom 1000,
// origin (1000, 5000).
#include "prepost/view/ElementMark.h"

#include "BlockModel.h"
#include "ViewTestSupport.h"

#include <gtest/gtest.h>

namespace kv::prepost {
namespace {

using test::Recorder;

class Marks : public ::testing::Test {
protected:
    void SetUp() override
    {
        s = test::storeAtZoom1000();
        r.surface.foreColor = draw::rgb(0, 200, 0);
    }
    /// Corner k (0-based) of a box 2 × 1 × 1 at x = 2k&1, y = k>>1 & 1, z = k>>2 & 1.
    std::int32_t box(std::int16_t type)
    {
        std::int32_t n[8];
        for (int k = 0; k < 8; ++k)
            n[k] = test::addNode(s, 2.0 * (k & 1), (k >> 1) & 1, (k >> 2) & 1);
        return test::addElement(s, type, 1, {n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7]});
    }
    ModelStore s;
    Recorder r;
};

TEST_F(Marks, boxDiagonalsJoinOppositeCornersThroughTheCentre)
{
    for (std::int16_t type : {4, 8}) {
        SCOPED_TRACE(type);
        SetUp();
        r.surface.forget();
        const std::int32_t e = box(type);
        drawElementMark(s, r.window(), e);
        const auto lines = r.lines();
        ASSERT_EQ(lines.size(), 4u);
        for (const auto& l : lines) {
            // The midpoint of each diagonal is the projected centre (2000, 4500).
            EXPECT_NEAR((l.points[0].x + l.points[1].x) / 2, 2000, 1e-3);
            EXPECT_NEAR((l.points[0].y + l.points[1].y) / 2, 4500, 1e-3);
            EXPECT_EQ(l.pen.color, draw::rgb(0, 200, 0));
        }
        // N1 (1000, 5000) to N8 (3000, 4000) first.
        EXPECT_TRUE(test::near(lines[0].points[0], 1000, 5000));
        EXPECT_TRUE(test::near(lines[0].points[1], 3000, 4000));
    }
}

TEST_F(Marks, prismAndTetrahedronJoinEveryNodeToTheirCentre)
{
    struct Case { std::int16_t type; int corners; };
    for (const Case& c : {Case{2, 6}, Case{6, 6}, Case{3, 4}, Case{7, 4}}) {
        SCOPED_TRACE(c.type);
        SetUp();
        r.surface.forget();
        std::vector<std::int32_t> n;
        for (int k = 0; k < c.corners; ++k)
            n.push_back(test::addNode(s, k % 3, k / 3 + (k % 2), k == 3 ? 1 : 0));
        const std::int32_t e = c.corners == 6 ? test::addElement(s, c.type, 1, {n[0], n[1], n[2], n[3], n[4], n[5]})
                                              : test::addElement(s, c.type, 1, {n[0], n[1], n[2], n[3]});
        s.elements.centre[1] = {0.25, 0.25, 0.25}; // window (1250, 4750)
        drawElementMark(s, r.window(), e);
        const auto lines = r.lines();
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.corners));
        int endsAtCentre = 0;
        for (const auto& l : lines)
            endsAtCentre += test::near(l.points[0], 1250, 4750) + test::near(l.points[1], 1250, 4750);
        EXPECT_EQ(endsAtCentre, c.corners);
    }
}

TEST_F(Marks, compoundTypesMarkLikeTheirConstantForms)
{
    box(1);
    box(5);
    drawElementMark(s, r.window(), 1);
    const auto constant = r.lines();
    r.surface.forget();
    s.elements.nodes[2] = s.elements.nodes[1];
    drawElementMark(s, r.window(), 2);
    const auto compound = r.lines();
    ASSERT_EQ(constant.size(), compound.size());
    for (std::size_t i = 0; i < constant.size(); ++i)
        EXPECT_EQ(constant[i].points, compound[i].points);
}

TEST_F(Marks, surfaceTypesDrawNothingAndDeletedElementsAreStillMarked)
{
    const std::int32_t e = box(101);
    drawElementMark(s, r.window(), e);
    EXPECT_TRUE(r.surface.primitives().empty());
    s.elements.type[1] = 1;
    s.elements.live[1] = 0;
    drawElementMark(s, r.window(), e);
    EXPECT_EQ(r.lines().size(), 4u);
    EXPECT_TRUE(r.messages.messages.empty());
}

TEST_F(Marks, numbersBeyondTheTablesShowTheRoutinesMessage)
{
    box(1);
    drawElementMark(s, r.window(), 2);
    drawElementMark(s, r.page(), 2);
    drawImageElementMark(s, r.window(), 1);
    drawImageElementMark(s, r.page(), 1);
    EXPECT_EQ(r.messages.codes(), (std::vector<std::string>{"UK175", "UK176", "UK177", "UK178"}));
    EXPECT_EQ(r.messages.messages[0].caption, "描画");
    EXPECT_TRUE(r.surface.primitives().empty());
}

TEST_F(Marks, imagePrismMeetsAtTheImageCentre)
{
    SymmetryImage& im = s.image;
    im.nodes.resize(6);
    im.nodes.count = im.nodeCount = 6;
    for (int k = 1; k <= 6; ++k)
        im.nodes.x[static_cast<std::size_t>(k)] = -k;
    im.elements.resize(1);
    im.elements.count = im.elementCount = 1;
    im.elements.type[1] = 6;
    im.elements.nodes[1] = {0, 1, 2, 3, 4, 5, 6, 0, 0};
    im.elements.centre[1] = {-3, 1, 0}; // window (-2000, 4000)
    drawImageElementMark(s, r.window(), 1);
    const auto lines = r.lines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_TRUE(test::near(lines[0].points[1], -2000, 4000));
}

} // namespace
} // namespace kv::prepost
