// The pictures of drawing methods 2 to 6 on a recording surface: what is drawn, what is
// rebuilt, how failures are reported, and the printed dashes.
#include "HiddenLineFixtures.h"
#include "PictureModels.h"
#include "platform/draw/RecordingSurface.h"
#include "platform/ui/UserInput.h"
#include "prepost/hiddenline/DrawCaches.h"
#include "prepost/hiddenline/HiddenLineDrawServices.h"
#include "prepost/hiddenline/Pictures.h"
#include "prepost/mainwin/Printing.h"
#include "prepost/model/ModelFile.h"
#include "prepost/windowapi/FrmInf.h"
#include "testsupport/ExampleModel.h"
#include "testsupport/TempFolder.h"

#include <cmath>

using namespace kv;
using namespace kv::prepost;
using namespace kv::prepost::test;
using draw::Primitive;

namespace {

struct PictureTest : HostFixture {
    ModelStore s;
    Lattice lat{s};
    draw::RecordingSurface surface{800, 600};
    ViewTransform view = viewTransformOf(s);
    std::vector<std::string> messages; ///< "caption code text" of each message shown

    PictureTest()
    {
        usePalettes(s);
        obliqueView(s);
    }
    void expectMessage()
    {
        host.respondTo<prepost::FrmInf>("frmInf", [this](prepost::FrmInf& f) {
            messages.push_back(f.caption + " " + f.lblInfNo.caption + " " + f.lblInf.caption);
            ui::pressKey(f, ui::key::Return);
        });
    }
    std::vector<Primitive> lines(std::optional<draw::DrawStyle> style = {}) const
    {
        std::vector<Primitive> out;
        for (const Primitive& p : surface.primitives())
            if (p.kind == Primitive::Kind::Line && (!style || p.pen.style == *style))
                out.push_back(p);
        return out;
    }
};

std::size_t unskipped(const ModelStore& s)
{
    std::size_t n = 0;
    for (const VisiblePiece& p : s.drawing.pieces.visible)
        n += p.skip == 0;
    return n;
}

} // namespace

TEST_F(PictureTest, meshMethodTwoDrawsTheVisiblePiecesOnlyAndMethodThreeAddsDottedHiddenOnes)
{
    lat.block(2, 1, 1);
    s.draw.drawMethod = 2;
    drawMeshHiddenLines(s, surface, view);
    EXPECT_EQ(lines().size(), unskipped(s));
    EXPECT_TRUE(lines(draw::DrawStyle::Dot).empty());
    EXPECT_DOUBLE_EQ(s.drawing.hiddenLineTolerance, 0.1 / 1000.0);
    EXPECT_FALSE(s.window.busyPointer);
    // A visible piece lands on its window point: X = zoom·u + offset X, Y = −zoom·v + offset Y.
    const VisiblePiece& first = s.drawing.pieces.visible[0];
    EXPECT_DOUBLE_EQ(lines()[0].points[0].x, 1000.0 * first.su + 3000);
    EXPECT_DOUBLE_EQ(lines()[0].points[0].y, -1000.0 * first.sv + 3000);

    surface.forget();
    s.draw.drawMethod = 3;
    drawMeshHiddenLines(s, surface, view);
    EXPECT_EQ(lines(draw::DrawStyle::Dot).size(), s.drawing.pieces.hidden.size());
    EXPECT_EQ(lines(draw::DrawStyle::Solid).size(), unskipped(s));
    EXPECT_EQ(surface.drawStyle, draw::DrawStyle::Solid);
}

TEST_F(PictureTest, secondRedrawBuildsNothingAndAClearedPieceFlagRebuildsOnlyThePieces)
{
    lat.block(2, 1, 1);
    s.draw.drawMethod = 2;
    drawMeshHiddenLines(s, surface, view);
    // Marked lists show whether a stage was built again.
    s.drawing.pieces.visible[0].colour = 0x123456;
    surface.forget();
    drawMeshHiddenLines(s, surface, view);
    EXPECT_EQ(lines()[0].pen.color, 0x123456u);

    for (ClassifiedEdge& e : s.drawing.classes.front.entries)
        e.colour = 0x654321;
    s.drawing.edges.entries[0].colour = 0x111111;
    s.caches.hiddenPiecesValid = 0;
    surface.forget();
    drawMeshHiddenLines(s, surface, view);
    EXPECT_EQ(lines()[0].pen.color, 0x654321u); // from the stored classes, not rebuilt
    EXPECT_EQ(s.drawing.edges.entries[0].colour, 0x111111);
}

// The two sets share one storage: after a boundary picture the mesh flags are still 1, but
// the lists are the boundary's, and the mesh picture must build its own again.
TEST_F(PictureTest, meshPictureAfterABoundaryPictureRebuildsTheListsTheBoundaryReplaced)
{
    lat.block(2, 2, 1);
    s.draw.drawMethod = 2;
    drawMeshHiddenLines(s, surface, view);
    const std::size_t meshLines = lines().size();
    s.draw.drawMethod = 5;
    drawBoundaryHiddenLines(s, surface, view);
    EXPECT_EQ(s.drawing.edges.builtFor, CacheSet::Boundary);
    EXPECT_EQ(s.caches.edgeListValid, 1);
    EXPECT_FALSE(stageValid(s, CacheSet::Mesh, Stage::EdgeList));
    EXPECT_TRUE(stageValid(s, CacheSet::Mesh, Stage::PolygonList)); // the same for both
    surface.forget();
    s.draw.drawMethod = 2;
    drawMeshHiddenLines(s, surface, view);
    EXPECT_EQ(lines().size(), meshLines);
    EXPECT_EQ(s.drawing.pieces.builtFor, CacheSet::Mesh);
}

TEST_F(PictureTest, boundaryPictureLeavesOutTheSeamsTheMeshPictureShows)
{
    lat.block(2, 2, 1);
    s.draw.drawMethod = 5;
    drawBoundaryHiddenLines(s, surface, view);
    const std::size_t boundary = lines().size();
    surface.forget();
    s.draw.drawMethod = 2;
    drawMeshHiddenLines(s, surface, view);
    EXPECT_LT(boundary, lines().size());
    // Unit edges of the visible outline: 8 round the top, on the +y side 2 below and the 2
    // corner verticals, on the +x side 2 below and 1 more vertical; no seams.
    EXPECT_EQ(boundary, 8u + 4 + 3);
}

TEST_F(PictureTest, builderFailureIsReportedWithThePicturesMessageAndItsStageBuiltAgain)
{
    lat.hex(0, 0, 0);
    lat.hex(2, 0, 0);
    s.elements.nodes[2][3] = 999; // outside the node table
    s.draw.drawMethod = 2;
    expectMessage();
    drawMeshHiddenLines(s, surface, view);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "要素の描画 UK173 描画に失敗しました");
    EXPECT_EQ(s.caches.edgeListValid, 0);
    EXPECT_FALSE(s.window.busyPointer);

    expectMessage();
    drawMeshHiddenLines(s, surface, view, DrawTarget::Page);
    EXPECT_EQ(messages.back(), "印刷 UK174 印刷に失敗しました");
    expectMessage();
    drawBoundaryWireframe(s, surface, view);
    EXPECT_EQ(messages.back(), "要素の描画 UK169 描画に失敗しました");
    expectMessage();
    drawBoundaryHiddenLines(s, surface, view, DrawTarget::Page);
    EXPECT_EQ(messages.back(), "印刷 UK172 印刷に失敗しました");

    s.elements.nodes[2][3] = lat.node(2, 1, 0);
    drawMeshHiddenLines(s, surface, view);
    EXPECT_EQ(s.caches.edgeListValid, 1);
    EXPECT_EQ(s.caches.hiddenPiecesValid, 1);
}

TEST_F(PictureTest, boundaryWireframeStartsEachEdgeWithAPointAndDrawsImageEdges)
{
    lat.hex(0, 0, 0);
    useModelAsItsImage(s);
    for (std::size_t k = 1; k < s.image.nodes.x.size(); ++k)
        s.image.nodes.x[k] = -s.image.nodes.x[k];
    drawBoundaryWireframe(s, surface, view, DrawTarget::Page);
    const auto& p = surface.primitives();
    ASSERT_EQ(p.size(), 48u);
    EXPECT_EQ(p[0].kind, Primitive::Kind::Point);
    EXPECT_EQ(p[1].kind, Primitive::Kind::Line);
    EXPECT_EQ(p[1].points[0], p[0].points[0]);
    EXPECT_EQ(p[1].pen.color, draw::rgb(0, 0, 128));
    EXPECT_EQ(surface.drawMode, draw::DrawMode::CopyPen);
    // The image edge 1 starts at the mirrored node.
    EXPECT_DOUBLE_EQ(p[24].points[0].x, p[0].points[0].x);
    const double x2 = view.toWindow(view.project(-1, 0, 0).u, view.project(-1, 0, 0).v).x;
    EXPECT_DOUBLE_EQ(p[25].points[1].x, x2);
}

// A ring of 24: the wire-frame draws its four rims and, closing the outline of each wall where
// it turns away, the seam between a facet facing the viewer and one facing away (a vertical
// edge). Seen from straight above, every wall is seen edge-on, which counts as facing the
// viewer: no seam lies on the outline.
TEST_F(PictureTest, boundaryWireframeClosesTheOutlineOfACurvedBody)
{
    ring(lat, 24);
    setView(s, 35, -25, 10);
    drawBoundaryWireframe(s, surface, view);
    const std::vector<Primitive> drawn = lines();
    ASSERT_EQ(drawn.size(), std::size_t(4 * 24 + 4));
    // Vertical edges of 0.5 m: the view's z axis shows at sin of its angle to the line of sight.
    const double depthOfZ = std::cos(35 * 0.017453293) * std::cos(-25 * 0.017453293);
    for (std::size_t k = 4 * 24; k < drawn.size(); ++k) {
        const double length = std::hypot(drawn[k].points[1].x - drawn[k].points[0].x,
                                          drawn[k].points[1].y - drawn[k].points[0].y);
        EXPECT_NEAR(length, 500 * std::sqrt(1 - depthOfZ * depthOfZ), 1e-6);
    }
    setView(s, 0, 0, 0);
    surface.forget();
    drawBoundaryWireframe(s, surface, view);
    EXPECT_EQ(lines().size(), std::size_t(4 * 24));
}

TEST_F(PictureTest, printedHiddenPiecesAreCutIntoDashes)
{
    lat.hex(0, 0, 0);
    s.draw.drawMethod = 3;
    s.print.dashLength = s.print.gapLength = 10;
    drawMeshHiddenLines(s, surface, view, DrawTarget::Page);
    // Three back edges of length about 1000 twips: many dashes each.
    EXPECT_GT(lines(draw::DrawStyle::Dot).size(), 3u * 40);
}

TEST(PrintDashedLine, dashesGapsAndShortLines)
{
    ModelStore s;
    s.print.dashLength = 10;
    s.print.gapLength = 5;
    struct Case {
        const char* name;
        double length;
        std::vector<std::pair<double, double>> dashes; ///< along x from 0; a point when equal
    };
    const Case cases[] = {
        {"zero length", 0, {}},
        {"shorter than the gap: half a line and a point at the end", 4, {{0, 2}, {4, 4}}},
        {"gap to a period: two dashes around a centred gap", 12, {{0, 3.5}, {8.5, 12}}},
        {"whole periods and a short rest", 33, {{0, 10}, {15, 25}, {30, 33}}},
        {"whole periods and a long rest", 42, {{0, 10}, {15, 25}, {30, 40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        draw::RecordingSurface page(100, 100);
        printDashedLine(s, page, 0, 7, c.length, 7, 0x0000FF);
        const auto& p = page.primitives();
        ASSERT_EQ(p.size(), c.dashes.size());
        for (std::size_t k = 0; k < p.size(); ++k) {
            EXPECT_NEAR(p[k].points.front().x, c.dashes[k].first, 1e-9);
            EXPECT_NEAR(p[k].points.back().x, c.dashes[k].second, 1e-9);
            EXPECT_EQ(p[k].pen.color, 0x0000FFu);
        }
        if (c.length == 4) {
            EXPECT_EQ(p[1].kind, Primitive::Kind::Point);
        }
    }
}

// A line far longer than the page: only the dashes that reach the page, where the whole
// line's pattern puts them; a line beside the page draws nothing.
TEST(PrintDashedLine, onlyTheDashesOnThePageAreDrawnInTheLinesOwnPattern)
{
    ModelStore s;
    s.print.dashLength = 10;
    s.print.gapLength = 5;
    draw::RecordingSurface page(100, 100); // 1500 by 1500 twips
    const double x1 = -1e6 - 3;
    printDashedLine(s, page, x1, 7, 1e6, 7, 0x0000FF);
    const auto& p = page.primitives();
    EXPECT_GE(p.size(), 100u);
    EXPECT_LE(p.size(), 102u);
    for (const Primitive& d : p) {
        const double start = d.points.front().x, end = d.points.back().x;
        EXPECT_NEAR(std::remainder(start - x1, 15.0), 0.0, 1e-6); // a whole number of periods in
        EXPECT_NEAR(end - start, 10, 1e-6);
        EXPECT_GE(end, 0);
        EXPECT_LE(start, 1500);
    }
    page.forget();
    printDashedLine(s, page, -5000, 1600, 5000, 1700, 0x0000FF);
    printDashedLine(s, page, 1600, -1e6, 1600, 1e6, 0x0000FF);
    EXPECT_TRUE(page.primitives().empty());
}

// The example zoomed far in (its hidden pieces run a hundred pages beyond the paper) and
// printed in method 3 through the print command's picture: the dashes are cut only where
// they reach the page, so the line calls stay within what one page holds.
TEST(PrintedHiddenLines, aZoomedInPrintOfTheExampleIssuesABoundedNumberOfLines)
{
    ui::HeadlessHost host;
    ui::HostScope scope(host);
    solver::testing::TempFolder dir;
    const auto path = dir / "electromagnet.kdf";
    solver::testing::exampleElectromagnet().write(path);
    ModelStore s;
    RecordingMessageSink sink;
    ASSERT_TRUE(readModelFile(s, path, {sink, ProgramEnvironment{}}));
    usePalettes(s);
    setView(s, 30, 30, 0, 1e7); // the model, about 0.1 m, spans some 1e6 twips
    const ViewPoint centre = viewTransformOf(s).project(s.nodes.x[1], s.nodes.y[1], s.nodes.z[1]);
    s.view.offsetX = 6000 - s.view.zoom * centre.u;
    s.view.offsetY = 4500 + s.view.zoom * centre.v;
    s.draw.drawMethod = 3;

    DrawServices services;
    installHiddenLineDrawServices(services, sink);
    std::unique_ptr<ui::Page> page = host.openPage(ui::PrintSetup{});
    ASSERT_TRUE(drawPrintedPicture(s, services, *page, printFrame(*page, 12000, 9000, 12000, 9000)));
    ASSERT_TRUE(page->endDoc());
    ASSERT_EQ(host.printedSheets().size(), 1u);
    std::size_t lines = 0;
    for (const Primitive& p : host.printedSheets()[0])
        lines += p.kind == Primitive::Kind::Line;

    // At most every visible piece once, and for every hidden piece the dashes of one
    // crossing of the page (its diagonal over a period) and one more at each end.
    const HiddenLinePieces& pieces = s.drawing.pieces;
    const double period = s.print.dashLength + s.print.gapLength; // page units
    const double diagonal =
        std::hypot(page->widthPx() * page->twipsPerPixelX(), page->heightPx() * page->twipsPerPixelY());
    const double bound = double(pieces.visible.size()) + double(pieces.hidden.size()) * (2 + diagonal / period);
    EXPECT_GT(lines, 0u);
    EXPECT_LE(double(lines), bound); // the whole dashed lines took some 124,000 calls here
}

// The piece counts are not held in 16 bits: a picture of more than 32,767 pieces draws them all.
TEST_F(PictureTest, picturesOfMoreThan32767PiecesDrawEveryPiece)
{
    s.draw.drawMethod = 3;
    s.caches.edgeListValid = s.caches.polygonListValid = s.caches.edgeClassesValid = s.caches.hiddenPiecesValid = 1;
    s.drawing.edges.builtFor = s.drawing.polygons.builtFor = s.drawing.classes.builtFor = CacheSet::Mesh;
    s.drawing.pieces.builtFor = CacheSet::Mesh;
    s.drawing.pieces.visible.assign(40000, VisiblePiece{0, 0, 0, 1e-3, 0, 0, 1, 0xFF, 0});
    s.drawing.pieces.hidden.assign(33000, HiddenPiece{0, 0, 0, 1e-3, 0xFF});
    drawMeshHiddenLines(s, surface, view);
    EXPECT_EQ(lines(draw::DrawStyle::Solid).size(), 40000u);
    EXPECT_EQ(lines(draw::DrawStyle::Dot).size(), 33000u);
}
