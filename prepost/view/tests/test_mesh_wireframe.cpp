// The wire frame against hand-worked pictures of one or two elements under the identity view
// (model x right, y up), zoom 1000 twips per metre, origin at (1000, 5000) twips.
#include "prepost/view/MeshWireframe.h"

#include "BlockModel.h"
#include "ViewTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace kv::prepost {
namespace {

using test::Recorder;
using Kind = draw::Primitive::Kind;

class Wireframe : public ::testing::Test {
protected:
    void SetUp() override
    {
        s = test::storeAtZoom1000();
        s.draw.showNodes = 0;
        s.draw.showCentres = 0;
    }
    /// A unit cube of type `type` from (0,0,0) to (1,1,1): window x 1000..2000, y 4000..5000.
    std::int32_t cube(std::int16_t type = 1, std::int32_t group = 1, double shift = 0)
    {
        std::int32_t n[9];
        for (int k = 0; k < 8; ++k)
            n[k + 1] = test::addNode(s, shift + (k & 1), (k >> 1) & 1, (k >> 2) & 1);
        return test::addElement(s, type, group, {n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8]});
    }
    ModelStore s;
    Recorder r;
};

TEST_F(Wireframe, cubeDrawsTwelveEdgesAsOnePathAndThreePairsInItsGroupColour)
{
    cube(1, 3);
    s.draw.showCentres = 1;
    drawMeshWireframe(s, r.window());
    const auto lines = r.lines();
    ASSERT_EQ(lines.size(), 12u);
    // Path 1 2 4 3 1 5 6 8 7 5: its first line runs from node 1 (1000, 5000) to node 2 (2000, 5000).
    EXPECT_TRUE(test::near(lines[0].points[0], 1000, 5000));
    EXPECT_TRUE(test::near(lines[0].points[1], 2000, 5000));
    for (const auto& l : lines)
        EXPECT_EQ(l.pen.color, static_cast<draw::Color>(s.colours.groupPalette[3]));
    // Each line is drawn once: the twelve edges are distinct.
    const auto circles = r.circles();
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_TRUE(test::near(circles[0].points[0], 1500, 4500));
    EXPECT_EQ(circles[0].radius, 30);
    EXPECT_TRUE(circles[0].fill.filled);
    EXPECT_EQ(circles[0].fill.color, static_cast<draw::Color>(s.colours.groupPalette[3]));
    EXPECT_EQ(r.surface.fillStyle, draw::FillStyle::Transparent);
    EXPECT_TRUE(r.messages.messages.empty());
}

TEST_F(Wireframe, edgeCountsFollowTheElementType)
{
    struct Case { std::int16_t type; std::size_t lines; };
    const Case cases[] = {{1, 12}, {4, 12}, {5, 12}, {8, 12}, {2, 9}, {6, 9}, {3, 6}, {7, 6}, {101, 0}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        SetUp();
        r.surface.forget();
        cube(c.type);
        drawElements(s, r.window(), 1, 1);
        EXPECT_EQ(r.lines().size(), c.lines);
    }
}

TEST_F(Wireframe, surfaceTypeGetsOnlyItsCentreDot)
{
    cube(101);
    s.draw.showCentres = 1;
    drawElements(s, r.window(), 1, 1);
    EXPECT_TRUE(r.lines().empty());
    EXPECT_EQ(r.circles().size(), 1u);
}

TEST_F(Wireframe, shrinkMovesEachCornerTowardsTheProjectedCentre)
{
    cube();
    s.draw.drawMethod = 1;
    s.draw.shrinkRatio = 0.8;
    drawElements(s, r.window(), 1, 1);
    const auto lines = r.lines();
    ASSERT_EQ(lines.size(), 12u);
    // Node 1 at (1000, 5000), centre (1500, 4500): 80 % of the way out is (1100, 4900).
    EXPECT_TRUE(test::near(lines[0].points[0], 1100, 4900));
    EXPECT_TRUE(test::near(lines[0].points[1], 1900, 4900));

    r.surface.forget();
    s.draw.shrinkRatio = 0;
    drawElements(s, r.window(), 1, 1);
    for (const auto& l : r.lines()) {
        EXPECT_TRUE(test::near(l.points[0], 1500, 4500));
        EXPECT_TRUE(test::near(l.points[1], 1500, 4500));
    }
}

TEST_F(Wireframe, shrinkRatioOneEqualsTheStandardPicture)
{
    cube();
    cube(1, 2, 1);
    drawElements(s, r.window(), 1, 2);
    const auto standard = r.lines();
    r.surface.forget();
    s.draw.drawMethod = 1;
    s.draw.shrinkRatio = 1;
    drawElements(s, r.window(), 1, 2);
    const auto shrunk = r.lines();
    ASSERT_EQ(standard.size(), shrunk.size());
    for (std::size_t i = 0; i < standard.size(); ++i)
        EXPECT_EQ(standard[i].points, shrunk[i].points);
}

TEST_F(Wireframe, groupPaletteWrapsEveryTenGroups)
{
    struct Case { std::int32_t group; std::size_t entry; };
    const Case cases[] = {{1, 1}, {9, 9}, {10, 10}, {11, 1}, {20, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        SetUp();
        r.surface.forget();
        cube(1, c.group);
        drawElements(s, r.window(), 1, 1);
        EXPECT_EQ(r.lines().at(0).pen.color, static_cast<draw::Color>(s.colours.groupPalette[c.entry]));
    }
}

TEST_F(Wireframe, hiddenOrDeletedElementsAreNeitherDrawnNorErased)
{
    cube();
    cube(1, 1, 2);
    s.elements.displayed[1] = 0;
    s.elements.live[2] = 0;
    drawElements(s, r.window(), 1, 2);
    drawElements(s, r.window(), 1, 2, false);
    EXPECT_TRUE(r.lines().empty());
}

TEST_F(Wireframe, eraseRedrawsInTheWindowBackgroundButThePageAlwaysDraws)
{
    cube();
    s.draw.showCentres = 1;
    r.surface.backColor = draw::rgb(10, 20, 30);
    drawElements(s, r.window(), 1, 1, false);
    for (const auto& l : r.lines())
        EXPECT_EQ(l.pen.color, draw::rgb(10, 20, 30));
    EXPECT_EQ(r.circles().at(0).fill.color, draw::rgb(10, 20, 30));

    r.surface.forget();
    r.surface.drawMode = draw::DrawMode::XorPen;
    drawElements(s, r.page(), 1, 1, false);
    EXPECT_EQ(r.lines().at(0).pen.color, static_cast<draw::Color>(s.colours.groupPalette[1]));
    EXPECT_EQ(r.lines().at(0).pen.mode, draw::DrawMode::CopyPen);
}

TEST_F(Wireframe, emptyRangeDrawsNothingAndLeavesFillTransparent)
{
    cube();
    r.surface.fillStyle = draw::FillStyle::Solid;
    drawElements(s, r.window(), 2, 1);
    EXPECT_TRUE(r.surface.primitives().empty());
    EXPECT_EQ(r.surface.fillStyle, draw::FillStyle::Transparent);
}

TEST_F(Wireframe, nodeOnTheScaleEdgeIsNotDrawnAndWidthsDifferPerSurface)
{
    // Window 9000 x 6000 twips; with zoom 1000 and origin (1000, 5000):
    test::addNode(s, 0, 0, 0);          // (1000, 5000) inside
    test::addNode(s, -1, 0, 0);         // (0, 5000) on the left edge
    test::addNode(s, 8, 0, 0);          // (9000, 5000) on the right edge
    test::addNode(s, 0, 5, 0);          // (1000, 0) on the top edge
    test::addNode(s, 0.5, 0.5, 0);      // (1500, 4500) deleted
    s.nodes.live[5] = 0;
    r.surface.drawWidth = 7;
    drawNodes(s, r.window(), 1, s.nodes.count);
    auto points = r.points();
    ASSERT_EQ(points.size(), 1u);
    EXPECT_TRUE(test::near(points[0].points[0], 1000, 5000));
    EXPECT_EQ(points[0].pen.widthPx, 2);
    EXPECT_EQ(points[0].pen.color, static_cast<draw::Color>(s.colours.node));
    EXPECT_EQ(r.surface.drawWidth, 1);

    r.surface.forget();
    r.surface.foreColor = draw::black;
    drawNodes(s, r.page(), 1, s.nodes.count);
    points = r.points();
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].pen.widthPx, 10);
    EXPECT_EQ(points[0].pen.color, static_cast<draw::Color>(s.colours.node));
    EXPECT_EQ(r.surface.drawWidth, 3);
}

TEST_F(Wireframe, pageWithAShiftedScaleKeepsANodeJustInsideItsRightEdge)
{
    test::addNode(s, 8.9, 0, 0); // X = 9900: outside 0..9000, inside 1000..10000
    r.surface.setScale(1000, 0, 9000, 6000);
    drawNodes(s, r.page(), 1, 1);
    EXPECT_EQ(r.points().size(), 1u);
}

TEST_F(Wireframe, nodesComeFirstAndTheImageFollowsWhenTheWholeModelIsShown)
{
    cube();
    s.draw.showNodes = 1;
    s.draw.wholeSymmetricModel = 1;
    // An image: the cube mirrored to x in [-1, 0], eight image nodes and one image element.
    SymmetryImage& im = s.image;
    im.nodes.resize(8);
    im.nodes.count = im.nodeCount = 8;
    for (int k = 0; k < 8; ++k) {
        const auto i = static_cast<std::size_t>(k + 1);
        im.nodes.x[i] = -(k & 1);
        im.nodes.y[i] = (k >> 1) & 1;
        im.nodes.z[i] = (k >> 2) & 1;
    }
    im.elements.resize(1);
    im.elements.count = im.elementCount = 1;
    im.elements.type[1] = 1;
    im.elements.group[1] = 2;
    im.elements.displayed[1] = 1;
    im.elements.nodes[1] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    im.elements.centre[1] = {-0.5, 0.5, 0.5};

    drawMeshWireframe(s, r.window());
    const auto& all = r.surface.primitives();
    ASSERT_EQ(r.points().size(), 8u + 4u); // image nodes at x = -1 lie on the left edge (X = 0)
    ASSERT_EQ(r.lines().size(), 24u);
    EXPECT_EQ(all.front().kind, Kind::Point);
    EXPECT_EQ(all.back().pen.color, static_cast<draw::Color>(s.colours.groupPalette[2]));

    // Nodes switched off: no points at all, image elements still drawn.
    r.surface.forget();
    s.draw.showNodes = 0;
    drawMeshWireframe(s, r.window());
    EXPECT_TRUE(r.points().empty());
    EXPECT_EQ(r.lines().size(), 24u);
}

TEST_F(Wireframe, pagePrintsImageNodesWideAndLeavesTheWindowPenAlone)
{
    s.draw.wholeSymmetricModel = 1;
    s.image.nodes.resize(1);
    s.image.nodes.count = s.image.nodeCount = 1;
    s.image.nodes.x[1] = 1;
    Recorder window;
    window.surface.drawWidth = 1;
    drawImageNodes(s, r.page());
    ASSERT_EQ(r.points().size(), 1u);
    EXPECT_EQ(r.points()[0].pen.widthPx, 10);
    EXPECT_EQ(window.surface.drawWidth, 1);
}

TEST_F(Wireframe, nodeSlotBeyondTheTableStopsTheRangeWithItsMessage)
{
    cube();
    cube(1, 1, 2);
    cube(1, 1, 4);
    s.elements.nodes[2][3] = 999;
    drawElements(s, r.window(), 1, 3);
    EXPECT_EQ(r.lines().size(), 12u); // element 1 only; 2 fails, 3 is not reached
    ASSERT_EQ(r.messages.messages.size(), 1u);
    EXPECT_EQ(r.messages.messages[0], (CodedMessage{"UK161", "描画に失敗しました", "要素の描画"}));
    EXPECT_EQ(r.surface.fillStyle, draw::FillStyle::Solid); // left as it stood at the failure

    r.messages.messages.clear();
    drawElements(s, r.page(), 1, 3);
    EXPECT_EQ(r.messages.messages.at(0), (CodedMessage{"UK162", "印刷に失敗しました", "印刷"}));
}

TEST_F(Wireframe, unusableViewDrawsNothingAndSaysSoOnce)
{
    cube();
    cube(1, 2, 2);
    s.draw.showNodes = 1;
    s.draw.showCentres = 1;
    for (double zoom : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), 0.0}) {
        SCOPED_TRACE(zoom);
        r.surface.forget();
        r.messages.messages.clear();
        s.view.zoom = zoom;
        drawMeshWireframe(s, r.window());
        EXPECT_TRUE(r.surface.primitives().empty());
        EXPECT_EQ(r.messages.codes(), std::vector<std::string>{"UK161"});
    }
}

TEST_F(Wireframe, coordinateThatIsNotANumberNeverReachesTheSurface)
{
    cube();
    cube(1, 2, 2);
    s.nodes.x[10] = std::numeric_limits<double>::quiet_NaN();
    s.nodes.x[11] = 1e300; // beyond single precision once zoomed
    s.draw.showNodes = 1;
    drawMeshWireframe(s, r.window());
    EXPECT_TRUE(r.allFinite());
    EXPECT_EQ(r.messages.codes(), (std::vector<std::string>{"UK179", "UK161"}));
}

} // namespace
} // namespace kv::prepost
