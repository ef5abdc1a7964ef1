// Hidden-line pieces: the worked cases of a front-facing square over a piece, a piece that
// only touches a polygon's corner, the whole chain on small models and its independence of
// the model's scale.
#include "HiddenLineFixtures.h"
#include "prepost/hiddenline/DrawCaches.h"
#include "prepost/hiddenline/HiddenLines.h"
#include "prepost/model/tests/StoreAppend.h"

using namespace kv::prepost;
using namespace kv::prepost::test;

namespace {

// With angles 0 the view coordinates are the model's x, y, z, so nodes are placed directly
// at the projected points of the case. Element 2 owns the polygon, element 1 the piece.
struct SquareOverPiece : ::testing::Test {
    ModelStore s;
    void SetUp() override
    {
        setView(s, 0, 0, 0);
        s.drawing.hiddenLineTolerance = 1e-6;
    }
    std::int32_t node(double x, double y, double z) { return appendNode(s.nodes, {x, y, z}); }
    std::int32_t imageNode(double x, double y, double z)
    {
        auto& t = s.image.nodes;
        t.count += 1;
        t.resize(t.count);
        s.image.nodeCount = t.count;
        const auto k = std::size_t(t.count);
        t.x[k] = x, t.y[k] = y, t.z[k] = z;
        return t.count;
    }
    /// A front-facing polygon of element 2 (own set), or of image element 2 (owner -2).
    void polygon(std::vector<std::array<double, 3>> corners, std::int32_t owner = 2)
    {
        SurfacePolygon p;
        p.owner = owner;
        p.vertexCount = std::int16_t(corners.size());
        for (std::size_t k = 0; k < corners.size(); ++k)
            p.nodes[k] = owner > 0 ? node(corners[k][0], corners[k][1], corners[k][2])
                                   : imageNode(corners[k][0], corners[k][1], corners[k][2]);
        p.nz = 4; // faces the viewer
        (owner > 0 ? s.drawing.polygons.own : s.drawing.polygons.image).polygons.push_back(p);
    }
    /// Whether u on the line v = 0 lies on a piece still drawn.
    bool drawnAt(double u) const
    {
        for (const VisiblePiece& p : s.drawing.pieces.visible)
            if (p.skip == 0 && std::min(p.su, p.eu) < u && u < std::max(p.su, p.eu))
                return true;
        return false;
    }
    void square(double w) { polygon({{1, -1, w}, {3, -1, w}, {3, 1, w}, {1, 1, w}}); }
    void piece(double u1, double u2, double w, std::int32_t owner = 1)
    {
        s.drawing.classes.front.entries.push_back({node(u1, 0, w), node(u2, 0, w), owner, 0x0000FF});
        s.drawing.classes.front.ownCount += 1;
    }
    const HiddenLinePieces& run()
    {
        computeHiddenLines(s, viewTransformOf(s));
        return s.drawing.pieces;
    }
};

void expectSegment(double su, double sv, double eu, double ev, double u1, double v1, double u2, double v2)
{
    EXPECT_NEAR(su, u1, 1e-12);
    EXPECT_NEAR(sv, v1, 1e-12);
    EXPECT_NEAR(eu, u2, 1e-12);
    EXPECT_NEAR(ev, v2, 1e-12);
}

} // namespace

TEST_F(SquareOverPiece, pieceAcrossTheSquareIsCutBetweenTheCrossings)
{
    square(1);
    piece(0, 4, 0);
    const HiddenLinePieces& p = run();
    ASSERT_EQ(p.hidden.size(), 1u);
    expectSegment(p.hidden[0].su, p.hidden[0].sv, p.hidden[0].eu, p.hidden[0].ev, 3, 0, 1, 0);
    ASSERT_EQ(p.visible.size(), 3u);
    EXPECT_EQ(p.visible[0].skip, 1);
    expectSegment(p.visible[1].su, p.visible[1].sv, p.visible[1].eu, p.visible[1].ev, 0, 0, 1, 0);
    expectSegment(p.visible[2].su, p.visible[2].sv, p.visible[2].eu, p.visible[2].ev, 4, 0, 3, 0);
    EXPECT_EQ(p.visible[1].skip, 0);
    EXPECT_EQ(p.visible[2].colour, 0x0000FF);
    EXPECT_EQ(p.hidden[0].colour, 0x0000FF);
}

TEST_F(SquareOverPiece, pieceStartingUnderTheSquareKeepsItsFreeEnd)
{
    square(1);
    piece(2, 4, 0);
    const HiddenLinePieces& p = run();
    ASSERT_EQ(p.hidden.size(), 1u);
    expectSegment(p.hidden[0].su, p.hidden[0].sv, p.hidden[0].eu, p.hidden[0].ev, 2, 0, 3, 0);
    ASSERT_EQ(p.visible.size(), 2u);
    expectSegment(p.visible[1].su, p.visible[1].sv, p.visible[1].eu, p.visible[1].ev, 4, 0, 3, 0);
}

TEST_F(SquareOverPiece, pieceWhollyUnderTheSquareIsHiddenWhole)
{
    square(1);
    piece(1.5, 2.5, 0);
    const HiddenLinePieces& p = run();
    ASSERT_EQ(p.hidden.size(), 1u);
    expectSegment(p.hidden[0].su, p.hidden[0].sv, p.hidden[0].eu, p.hidden[0].ev, 1.5, 0, 2.5, 0);
    ASSERT_EQ(p.visible.size(), 1u);
    EXPECT_EQ(p.visible[0].skip, 1);
}

TEST_F(SquareOverPiece, piecesInFrontOfTheSquareOrOnItsOutlineAreNotCut)
{
    square(1);
    piece(0, 4, 2);
    piece(2, 4, 2);
    piece(1.5, 2.5, 2);
    // A side of the square, of its own element: the edge between two of its corner nodes.
    const SurfacePolygon& q = s.drawing.polygons.own.polygons[0];
    s.drawing.classes.front.entries.push_back({q.nodes[0], q.nodes[1], 2, 0x0000FF});
    s.drawing.classes.front.ownCount += 1;
    const HiddenLinePieces& p = run();
    EXPECT_TRUE(p.hidden.empty());
    EXPECT_EQ(p.visible.size(), 4u);
    for (const VisiblePiece& v : p.visible)
        EXPECT_EQ(v.skip, 0);
}

// A warped element is not convex: a face of its own may stand in front of one of its edges,
// and hides it there like any other face.
TEST_F(SquareOverPiece, pieceBehindAFaceOfItsOwnElementIsCut)
{
    square(1);
    piece(0, 4, 0, 2);
    const HiddenLinePieces& p = run();
    ASSERT_EQ(p.hidden.size(), 1u);
    expectSegment(p.hidden[0].su, p.hidden[0].sv, p.hidden[0].eu, p.hidden[0].ev, 3, 0, 1, 0);
}

// The face on a symmetry plane seen edge-on, and its mirror image: every point of the piece
// lies on the polygon's outline, and the plane of corners seen on one line has no depth.
TEST_F(SquareOverPiece, faceSeenEdgeOnHidesNothing)
{
    polygon({{1, 0, 1}, {3, 0, 1}, {3, 0, 2}, {1, 0, 2}});
    polygon({{1, 0, 1}, {3, 0, 1}, {3, 1e-9, 2}, {1, 1e-9, 2}}); // turned a billionth further
    piece(0, 4, 0);
    const HiddenLinePieces& p = run();
    EXPECT_TRUE(p.hidden.empty());
    EXPECT_TRUE(drawnAt(2));
}

// The square's last corner lies 0.5 behind the plane of its first three: along its side from
// that corner, the face is no nearer than the side itself, and a piece there stays visible.
TEST_F(SquareOverPiece, warpedFaceHidesNothingAlongItsOwnSides)
{
    polygon({{1, -1, 1}, {3, -1, 1}, {3, 1, 1}, {1, 1, 0.5}});
    s.drawing.classes.front.entries.push_back({node(1, 1, 0.5), node(1, -1, 1), 1, 0x0000FF});
    s.drawing.classes.front.ownCount += 1;
    piece(2, 2.5, 0.5); // well behind the face inside it: hidden
    const HiddenLinePieces& p = run();
    ASSERT_EQ(p.hidden.size(), 1u);
    expectSegment(p.hidden[0].su, p.hidden[0].sv, p.hidden[0].eu, p.hidden[0].ev, 2, 0, 2.5, 0);
    EXPECT_EQ(p.visible[0].skip, 0);
}

TEST_F(SquareOverPiece, onlyTheFirstCrossingDecidesWhetherAPieceAcrossIsCovered)
{
    square(1);
    piece(0, 4, 2);
    s.nodes.z[std::size_t(s.nodes.count)] = 0; // behind at P1 (u = 3), in front at P2 (u = 1)
    EXPECT_EQ(run().hidden.size(), 1u);
    s.nodes.z[std::size_t(s.nodes.count)] = 2;
    s.nodes.z[std::size_t(s.nodes.count - 1)] = 0; // in front at P1, behind at P2
    EXPECT_TRUE(run().hidden.empty());
}

// Depth within tol of the side at the crossing: the covered end's place against the plane
// decides. tol is 0.1 here so that the band is easy to place.
TEST_F(SquareOverPiece, oneCrossingWithinTheToleranceIsCutOnlyWhenTheCoveredEndIsBehind)
{
    s.drawing.hiddenLineTolerance = 0.1;
    square(1);
    piece(2, 4, 0);
    const auto ends = [&](double ws, double we) {
        s.nodes.z[std::size_t(s.nodes.count - 1)] = ws;
        s.nodes.z[std::size_t(s.nodes.count)] = we;
        return run().hidden.size();
    };
    EXPECT_EQ(ends(0.5, 1.5), 1u); // 1 at the crossing; the start lies behind the square
    EXPECT_EQ(ends(1.5, 0.5), 0u); // 1 at the crossing; the start lies in front
}

// A piece over a face, in its plane or moved behind it: the depth sums must differ by more
// than tol (own polygons, image triangles) or twice tol (image quadrilaterals).
TEST_F(SquareOverPiece, pieceInThePlaneOfAFaceIsNotHiddenButOneJustBehindIs)
{
    struct Case {
        const char* name;
        std::int32_t owner;
        double behind;
        std::size_t hidden;
    };
    const Case cases[] = {{"own, in the plane", 2, 0, 0},
                          {"own, 0.6 tol behind", 2, 0.06, 1},
                          {"image, in the plane", -2, 0, 0},
                          {"image, 0.6 tol behind", -2, 0.06, 0},
                          {"image, 1.1 tol behind", -2, 0.11, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.drawing = DrawingData{};
        s.drawing.hiddenLineTolerance = 0.1;
        polygon({{1, -1, 1}, {3, -1, 1}, {3, 1, 1}, {1, 1, 1}}, c.owner);
        piece(1.5, 2.5, 1 - c.behind);
        EXPECT_EQ(run().hidden.size(), c.hidden);
    }
}

// Partly covered by an own square and partly by an image square: each pass cuts the whole
// piece, the remainders of both are tested again, and what stays drawn is the piece minus both.
TEST_F(SquareOverPiece, ownAndImagePassesEachCutTheWholePiece)
{
    square(1);
    polygon({{5, -1, 1}, {7, -1, 1}, {7, 1, 1}, {5, 1, 1}}, -2);
    piece(0, 8, 0);
    const HiddenLinePieces& p = run();
    ASSERT_GE(p.hidden.size(), 2u);
    expectSegment(p.hidden[0].su, p.hidden[0].sv, p.hidden[0].eu, p.hidden[0].ev, 3, 0, 1, 0);
    expectSegment(p.hidden[1].su, p.hidden[1].sv, p.hidden[1].eu, p.hidden[1].ev, 7, 0, 5, 0);
    ASSERT_GE(p.visible.size(), 5u);
    expectSegment(p.visible[3].su, p.visible[3].sv, p.visible[3].eu, p.visible[3].ev, 0, 0, 5, 0);
    expectSegment(p.visible[4].su, p.visible[4].sv, p.visible[4].eu, p.visible[4].ev, 8, 0, 7, 0);
    EXPECT_TRUE(drawnAt(0.5));
    EXPECT_FALSE(drawnAt(2));
    EXPECT_TRUE(drawnAt(4));
    EXPECT_FALSE(drawnAt(6));
    EXPECT_TRUE(drawnAt(7.5));
}

// A piece along a side of the square, behind it: the square lies to one side of the piece
// and hides only the stretch along its side (its outline), wherever the piece's ends are.
// Such a piece meets the outline at a corner, which the crossing counts cannot settle; it
// happens where an edge lies exactly behind the seam of two faces in front.
TEST_F(SquareOverPiece, pieceAlongASideIsHiddenWhereItRunsAlongTheSide)
{
    struct Case {
        const char* name;
        double u1, u2, w;
        std::vector<std::array<double, 2>> hidden, shown; ///< u ranges along v = −1
    };
    const Case cases[] = {
        {"past both corners", 0, 4, 0, {{1, 3}}, {{0, 1}, {3, 4}}},
        {"from outside to the middle of the side", 0, 2, 0, {{1, 2}}, {{0, 1}}},
        {"in front of the square", 0, 4, 2, {}, {{0, 4}}},
        {"on the side's line beyond its corner", 4, 6, 0, {}, {{4, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.drawing = DrawingData{};
        s.drawing.hiddenLineTolerance = 1e-6;
        square(1);
        s.drawing.classes.front.entries.push_back({node(c.u1, -1, c.w), node(c.u2, -1, c.w), 1, 0x0000FF});
        s.drawing.classes.front.ownCount = 1;
        const HiddenLinePieces& p = run();
        ASSERT_EQ(p.hidden.size(), c.hidden.size());
        for (std::size_t k = 0; k < c.hidden.size(); ++k) {
            EXPECT_NEAR(std::min(p.hidden[k].su, p.hidden[k].eu), c.hidden[k][0], 1e-12);
            EXPECT_NEAR(std::max(p.hidden[k].su, p.hidden[k].eu), c.hidden[k][1], 1e-12);
        }
        std::vector<std::array<double, 2>> shown;
        for (const VisiblePiece& v : p.visible)
            if (v.skip == 0)
                shown.push_back({std::min(v.su, v.eu), std::max(v.su, v.eu)});
        ASSERT_EQ(shown.size(), c.shown.size());
        for (std::size_t k = 0; k < shown.size(); ++k) {
            EXPECT_NEAR(shown[k][0], c.shown[k][0], 1e-12);
            EXPECT_NEAR(shown[k][1], c.shown[k][1], 1e-12);
        }
    }
}

TEST_F(SquareOverPiece, backEdgesComeFirstInTheHiddenList)
{
    square(1);
    piece(0, 4, 0);
    s.drawing.classes.back.entries.push_back({node(9, 9, 0), node(9, 8, 0), 1, 0x00FF00});
    s.drawing.classes.back.ownCount = 1;
    const HiddenLinePieces& p = run();
    ASSERT_EQ(p.hidden.size(), 2u);
    EXPECT_EQ(p.hidden[0].colour, 0x00FF00);
    expectSegment(p.hidden[1].su, p.hidden[1].sv, p.hidden[1].eu, p.hidden[1].ev, 3, 0, 1, 0);
}

// A piece through a corner of a triangle that lies wholly on one side of it: one side
// "crossing" at the corner, both ends outside. The triangle hides nothing.
TEST_F(SquareOverPiece, pieceGrazingACornerIsNotCut)
{
    polygon({{1, 0, 1}, {2, 1, 1}, {0, 1, 1}});
    piece(0, 3, 0);
    const HiddenLinePieces& p = run();
    EXPECT_TRUE(p.hidden.empty());
    EXPECT_EQ(p.visible[0].skip, 0);
}

TEST_F(SquareOverPiece, facingAwayAndDepthRejectionLeaveThePieceAlone)
{
    square(1);
    s.drawing.polygons.own.polygons[0].nz = -4;
    piece(0, 4, 0);
    EXPECT_TRUE(run().hidden.empty());
    // Largest polygon depth equal to the piece's smallest: skipped.
    s.drawing.polygons.own.polygons[0].nz = 4;
    s.drawing.classes.front.entries.clear();
    s.drawing.classes.front.ownCount = 0;
    piece(0, 4, 1);
    EXPECT_TRUE(run().hidden.empty());
}

namespace {

// The hidden-line chain for a model, and its visible unskipped pieces.
std::vector<VisiblePiece> shownPieces(ModelStore& s)
{
    const ViewTransform v = viewTransformOf(s);
    s.drawing.hiddenLineTolerance = hiddenLineToleranceFor(s.view.zoom);
    s.caches = DrawCacheFlags{};
    ensureStages(s, v, CacheSet::Mesh, Stage::HiddenPieces);
    std::vector<VisiblePiece> out;
    for (const VisiblePiece& p : s.drawing.pieces.visible)
        if (p.skip == 0)
            out.push_back(p);
    return out;
}

} // namespace

TEST(HiddenLines, convexBlockShowsItsFrontEdgesUncutAndHidesItsBackEdges)
{
    ModelStore s;
    Lattice lat{s};
    lat.block(2, 1, 1);
    obliqueView(s);
    const std::vector<VisiblePiece> shown = shownPieces(s);
    EXPECT_EQ(s.drawing.pieces.visible.size(), std::size_t(s.drawing.classes.front.ownCount)); // no cut
    EXPECT_EQ(s.drawing.pieces.hidden.size(), std::size_t(s.drawing.classes.back.ownCount));
    // Top: 6 outline edges and the seam; +y face: 2 lower edges, 3 verticals; +x: 2 more.
    EXPECT_EQ(shown.size(), 14u);
}

// The same L at a metre and at a millimetre, each zoomed to the same window size, gives the
// same pieces scaled: the tolerances follow the zoom and the predicates measure distances.
TEST(HiddenLines, millimetreModelGivesThePiecesOfTheMetreModelScaled)
{
    std::vector<VisiblePiece> pieces[2];
    const double scales[2] = {1.0, 1e-3};
    for (int k = 0; k < 2; ++k) {
        ModelStore s;
        Lattice lat{s, scales[k]};
        lat.block(3, 3, 1);
        lat.hex(0, 0, 1);
        lat.hex(1, 0, 1);
        lat.hex(0, 1, 1);
        obliqueView(s, 1000.0 / scales[k]);
        pieces[k] = shownPieces(s);
    }
    ASSERT_EQ(pieces[0].size(), pieces[1].size());
    for (std::size_t i = 0; i < pieces[0].size(); ++i) {
        EXPECT_NEAR(pieces[1][i].su * 1e3, pieces[0][i].su, 1e-9);
        EXPECT_NEAR(pieces[1][i].ev * 1e3, pieces[0][i].ev, 1e-9);
    }
}

TEST(HiddenLines, emptyModelGivesEmptyListsAtTheDefaultView)
{
    ModelStore s;
    initialiseApplication(s, {});
    EXPECT_TRUE(shownPieces(s).empty());
    EXPECT_TRUE(s.drawing.pieces.hidden.empty());
}
