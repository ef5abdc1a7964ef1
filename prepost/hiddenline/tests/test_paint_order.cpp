// Depth order of the filled faces: the pairwise test, and the ranking with its grid of
// overlapping pairs checked against the plain ranking over every pair.
#include "HiddenLineFixtures.h"
#include "prepost/hiddenline/DrawCaches.h"
#include "prepost/hiddenline/PaintOrder.h"

#include <random>

using namespace kv::prepost;
using namespace kv::prepost::test;

namespace {

// The ranking step by step over all pairs: the lowest-numbered entry that no unranked entry
// lies in front of takes the next rank; in a cycle, the lowest-numbered unranked entry.
std::vector<std::int32_t> referenceOrder(const ModelStore& s, const ViewTransform& v)
{
    const auto n = std::int32_t(s.drawing.paint.entries.size());
    std::vector<std::vector<int>> memo(std::size_t(n), std::vector<int>(std::size_t(n), 0));
    std::vector<char> ranked(std::size_t(n), 0);
    std::vector<std::int32_t> order;
    for (std::int32_t step = 0; step < n; ++step) {
        std::int32_t pick = -1;
        for (std::int32_t i = 0; i < n && pick < 0; ++i) {
            if (ranked[std::size_t(i)])
                continue;
            bool blocked = false;
            for (std::int32_t j = 0; j < n && !blocked; ++j) {
                if (j == i || ranked[std::size_t(j)])
                    continue;
                int& m = memo[std::size_t(i)][std::size_t(j)];
                if (m == 0)
                    m = polygonInFront(s, v, i, j) == 1 ? 1 : -1;
                blocked = m == 1;
            }
            if (!blocked)
                pick = i;
        }
        if (pick < 0)
            for (std::int32_t i = 0; i < n && pick < 0; ++i)
                if (!ranked[std::size_t(i)])
                    pick = i;
        ranked[std::size_t(pick)] = 1;
        order.push_back(pick);
    }
    return order;
}

void buildEntries(ModelStore& s, const ViewTransform& v)
{
    s.drawing.hiddenLineTolerance = fillToleranceFor(s.view.zoom);
    s.caches = DrawCacheFlags{};
    ensureStages(s, v, CacheSet::Mesh, Stage::PolygonList);
    std::vector<std::int32_t> own(s.drawing.polygons.own.polygons.size(), 0), image;
    buildPaintList(s, v, own, image);
}

/// Whether face 0 lies in front of face 1, and face 1 in front of face 0, for two faces given
/// by their corners (3 or 4 each) under the view along z, where u, v, w are x, y, z.
std::pair<int, int> inFrontBothWays(const std::vector<Point3>& first, const std::vector<Point3>& second,
                                    double tolerance)
{
    ModelStore s;
    setView(s, 0, 0, 0);
    const auto count = std::int32_t(first.size() + second.size());
    s.nodes.count = count;
    s.nodes.resize(count);
    std::size_t n = 0;
    const auto face = [&](const std::vector<Point3>& corners) {
        PaintEntry e{0, {}, std::int16_t(corners.size()), 0};
        for (std::size_t k = 0; k < corners.size(); ++k) {
            ++n;
            s.nodes.x[n] = corners[k].x, s.nodes.y[n] = corners[k].y, s.nodes.z[n] = corners[k].z;
            e.nodes[k] = std::int32_t(n);
        }
        return e;
    };
    s.drawing.paint.entries = {face(first), face(second)};
    s.drawing.hiddenLineTolerance = tolerance;
    const ViewTransform v = viewTransformOf(s);
    return {polygonInFront(s, v, 0, 1), polygonInFront(s, v, 1, 0)};
}

} // namespace

TEST(PaintOrder, gridRankingEqualsThePlainRankingOverEveryPair)
{
    std::mt19937 rng(3);
    for (int trial = 0; trial < 12; ++trial) {
        SCOPED_TRACE(trial);
        ModelStore s;
        Lattice lat{s};
        std::uniform_int_distribution<int> pos(0, 4);
        for (int n = 0; n < 14; ++n)
            lat.hex(pos(rng), pos(rng), pos(rng) / 2);
        std::uniform_real_distribution<double> angle(-80, 80);
        setView(s, angle(rng), angle(rng), angle(rng));
        const ViewTransform v = viewTransformOf(s);
        buildEntries(s, v);
        sortPaintList(s, v);
        EXPECT_EQ(s.drawing.paint.order, referenceOrder(s, v));
    }
}

TEST(PaintOrder, onlyFrontFacingPolygonsEnterTheList)
{
    ModelStore s;
    Lattice lat{s};
    lat.hex(0, 0, 0);
    obliqueView(s);
    const ViewTransform v = viewTransformOf(s);
    buildEntries(s, v);
    ASSERT_EQ(s.drawing.paint.entries.size(), 3u);
    EXPECT_EQ(s.drawing.paint.order.size(), 3u);
}

TEST(PaintOrder, nearerFaceOfTwoStackedSquaresIsRankedFirst)
{
    ModelStore s;
    Lattice lat{s};
    lat.hex(0, 0, 0);
    lat.hex(0, 0, 3); // straight above, seen from above: its top covers the lower top
    setView(s, 0, 0, 0);
    const ViewTransform v = viewTransformOf(s);
    buildEntries(s, v);
    // Facing +z (and edge-on sides): find the two tops.
    std::int32_t low = -1, high = -1;
    for (std::size_t k = 0; k < s.drawing.paint.entries.size(); ++k) {
        const PaintEntry& e = s.drawing.paint.entries[k];
        const double z = s.nodes.z[std::size_t(e.nodes[0])];
        bool flat = true;
        for (int i = 1; i < 4; ++i)
            flat = flat && s.nodes.z[std::size_t(e.nodes[std::size_t(i)])] == z;
        if (flat && z == 1)
            low = std::int32_t(k);
        if (flat && z == 4)
            high = std::int32_t(k);
    }
    ASSERT_GE(low, 0);
    ASSERT_GE(high, 0);
    EXPECT_EQ(polygonInFront(s, v, low, high), 1);
    EXPECT_EQ(polygonInFront(s, v, high, low), 0);
    sortPaintList(s, v);
    const auto& o = s.drawing.paint.order;
    EXPECT_LT(std::find(o.begin(), o.end(), high) - o.begin(), std::find(o.begin(), o.end(), low) - o.begin());
}

// Faces that meet in the view without overlapping. Where their sides lie on one line at two
// depths (the tops of two cubes side by side at two heights, seen from above), the nearer is
// in front, so that its outline is painted over the farther's; faces that meet at an edge at
// one depth, or only touch at a corner, are apart both ways.
TEST(PaintOrder, facesMeetingWithoutOverlapAreOrderedOnlyAlongACommonSideAtTwoDepths)
{
    const auto square = [](double u, double v, double w, double side = 1.0) {
        return std::vector<Point3>{{u, v, w}, {u + side, v, w}, {u + side, v + side, w}, {u, v + side, w}};
    };
    struct Case {
        const char* name;
        std::vector<Point3> first, second;
        int secondInFront, firstInFront;
    };
    const Case cases[] = {
        {"side by side, the second nearer", square(0, 0, 0), square(1, 0, 5), 1, 0},
        {"side by side, the second farther", square(0, 0, 0), square(1, 0, -5), 0, 1},
        {"half a side in common", square(0, 0, 0), square(1, 0.5, 5), 1, 0},
        // The tolerance is 1e-6, a pixel of the screen 1500 of it: outlines closer than that
        // draw over one another.
        {"a gap narrower than a pixel", square(0, 0, 0), square(1 + 5e-4, 0, 5), 1, 0},
        {"a gap wider than a pixel", square(0, 0, 0), square(1 + 3e-3, 0, 5), 0, 0},
        {"side by side at one depth", square(0, 0, 0), square(1, 0, 0), 0, 0},
        {"corner to corner", square(0, 0, 0), square(1, 1, 5), 0, 0},
        {"a corner on the other's side", square(0, 0, 0), {{1, 0.5, 5}, {2, 0, 5}, {2, 1, 5}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [secondInFront, firstInFront] = inFrontBothWays(c.first, c.second, 1e-6);
        EXPECT_EQ(secondInFront, c.secondInFront);
        EXPECT_EQ(firstInFront, c.firstInFront);
    }

    // The same in a model: two cubes seen from above, the second five higher; the sort paints
    // the higher top after the lower.
    ModelStore s;
    Lattice lat{s};
    lat.hex(0, 0, 0);
    lat.hex(1, 0, 5);
    setView(s, 0, 0, 0);
    const ViewTransform v = viewTransformOf(s);
    buildEntries(s, v);
    std::int32_t low = -1, high = -1;
    for (std::size_t k = 0; k < s.drawing.paint.entries.size(); ++k) {
        const PaintEntry& e = s.drawing.paint.entries[k];
        const double z = s.nodes.z[std::size_t(e.nodes[0])];
        if (z == s.nodes.z[std::size_t(e.nodes[2])])
            (z == 1 ? low : high) = std::int32_t(k);
    }
    ASSERT_GE(low, 0);
    ASSERT_GE(high, 0);
    EXPECT_EQ(polygonInFront(s, v, low, high), 1);
    EXPECT_EQ(polygonInFront(s, v, high, low), 0);
}

TEST(PaintOrder, emptyAndSingleListsNeedNoPairTest)
{
    ModelStore s;
    setView(s, 0, 0, 0);
    const ViewTransform v = viewTransformOf(s);
    s.drawing.paint.entries.clear();
    sortPaintList(s, v);
    EXPECT_TRUE(s.drawing.paint.order.empty());
    s.drawing.paint.entries.push_back({0, {1, 2, 3, 0}, 3, 0});
    s.window.lblGuide = "x";
    sortPaintList(s, v);
    EXPECT_EQ(s.drawing.paint.order, std::vector<std::int32_t>{0});
    EXPECT_EQ(s.window.lblGuide, "");
}

// A triangle whose corner only touches another's side: their boxes overlap but the faces do
// not, so neither lies in front of the other, whatever their depths.
TEST(PaintOrder, faceGrazingAnotherAtACornerIsNeitherInFrontNorBehind)
{
    for (double wj : {-1.0, 1.0}) {
        SCOPED_TRACE(wj);
        const auto [firstInFront, secondInFront] =
            inFrontBothWays({{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}, {{2, 2, wj}, {4, 3, wj}, {3, 4, wj}}, 1e-6);
        EXPECT_EQ(firstInFront, 0);
        EXPECT_EQ(secondInFront, 0);
    }
}

// Translated copies of one face have their sides on common lines at some views (two cubes at
// a whole-number view angle): no side crosses another, every corner of each lies on the
// other's outline or outside it, yet the faces overlap and the nearer must be in front.
TEST(PaintOrder, facesOverlappingWithoutCrossingSidesAreOrderedByTheirDepthsInTheOverlap)
{
    struct Case {
        const char* name;
        double far[4][2], near[4][2];
    };
    const Case cases[] = {
        {"copy moved along a side", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {{1, 0}, {3, 0}, {3, 2}, {1, 2}}},
        {"copy moved along a diagonal", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {{1, 1}, {3, 1}, {3, 3}, {1, 3}}},
        {"inside, on a common side", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {"the same outline", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {{0, 0}, {2, 0}, {2, 2}, {0, 2}}},
    };
    const auto atDepth = [](const double (&corners)[4][2], double w) {
        std::vector<Point3> out;
        for (const auto& c : corners)
            out.push_back({c[0], c[1], w});
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [farInFront, nearInFront] = inFrontBothWays(atDepth(c.far, 0), atDepth(c.near, 1), 1e-6);
        EXPECT_EQ(farInFront, 1);
        EXPECT_EQ(nearInFront, 0);
    }
}

// Two faces of a mirrored model that meet at one corner on the symmetry plane: the image's
// corner is the model's to within rounding, and the overlap of the two is (about) that
// point, where both have one depth. Its area, taken about the origin, would be rounding
// noise larger than the overlap itself.
TEST(PaintOrder, facesMeetingAtOneCornerFarFromTheOriginAreApart)
{
    const double c = 1.7030449011581805, d = 1.6619696837667504, e = 1e-12; // the corner; e below tol
    const auto [firstInFront, secondInFront] =
        inFrontBothWays({{c, d, 0}, {c + 1, d, 0}, {c + 1, d + 1, 0}, {c, d + 1, 0}},
                        {{c + e, d + e, 1}, {c - 1, d + e, 1}, {c - 1, d - 1, 1}, {c + e, d - 1, 1}}, 1e-5);
    EXPECT_EQ(firstInFront, 0);
    EXPECT_EQ(secondInFront, 0);
}

// A warped face seen nearly edge-on can fold in the view (two opposite sides crossing), and
// a quadrilateral can turn concave: lying wholly inside a larger face, neither crosses its
// sides, and the overlap, clipped as for convex outlines, would cancel to nothing. The
// depths still decide: a folded face behind a nearer one must not be painted over it.
TEST(PaintOrder, foldedAndConcaveFacesInsideAnotherAreOrderedByDepth)
{
    struct Case {
        const char* name;
        double corners[4][2];
    };
    const Case cases[] = {
        {"folded across one pair of sides", {{1, 1}, {3, 3}, {3, 1}, {1, 3}}},
        {"folded across the other pair", {{1, 1}, {1, 3}, {3, 1}, {3, 3}}},
        {"concave", {{1, 1}, {3, 2}, {1, 3}, {1.8, 2}}},
    };
    const std::vector<Point3> square{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    for (const Case& c : cases) {
        for (double side : {-1.0, 1.0}) {
            SCOPED_TRACE(std::string(c.name) + (side < 0 ? ", behind" : ", in front"));
            std::vector<Point3> face;
            for (std::size_t k = 0; k < 4; ++k) // warped: each corner at its own depth
                face.push_back({c.corners[k][0], c.corners[k][1], side * (1 + 0.1 * double(k))});
            const auto [faceInFront, squareInFront] = inFrontBothWays(square, face, 1e-6);
            EXPECT_EQ(faceInFront, side > 0 ? 1 : 0);
            EXPECT_EQ(squareInFront, side < 0 ? 1 : 0);
        }
    }
}
