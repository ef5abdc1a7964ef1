// The projected predicates: where a point lies against a triangle or quadrilateral, whether
// segments cross, line meetings with depths and plane depths.
#include "prepost/hiddenline/Predicates.h"

#include <gtest/gtest.h>

using namespace kv::prepost;

namespace {
constexpr double tol = 1e-6; // far below the unit lengths of the fixtures
}

TEST(Predicates, signWithToleranceTreatsTheToleranceItselfAsZero)
{
    EXPECT_EQ(signWithTolerance(tol, tol), 0);
    EXPECT_EQ(signWithTolerance(-tol, tol), 0);
    EXPECT_EQ(signWithTolerance(tol * 1.0000001, tol), 1);
    EXPECT_EQ(signWithTolerance(-tol * 1.0000001, tol), -1);
}

TEST(Predicates, pointAgainstTriangleAndQuadInBothCornerOrders)
{
    struct Case {
        const char* name;
        double qu, qv;
        int expected;
    };
    // The square (0,0)-(2,0)-(2,2)-(0,2) and its triangle (0,0)-(2,0)-(0,2).
    const Case quadCases[] = {{"centre", 1, 1, 0},          {"corner", 2, 2, -1},
                              {"on a side", 1, 0, -1},      {"side line beyond a corner", 3, 0, 1},
                              {"outside", 3, 3, 1},         {"side line before a corner", -1, 2, 1}};
    for (const Case& c : quadCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pointInQuadXY(c.qu, c.qv, 0, 0, 2, 0, 2, 2, 0, 2, tol), c.expected);
        EXPECT_EQ(pointInQuadXY(c.qu, c.qv, 0, 2, 2, 2, 2, 0, 0, 0, tol), c.expected);
    }
    const Case triCases[] = {{"inside", 0.5, 0.5, 0}, {"corner", 0, 2, -1}, {"hypotenuse", 1, 1, -1},
                             {"beyond a corner on a side line", 0, 3, 1}, {"outside", 2, 2, 1}};
    for (const Case& c : triCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pointInTriangleXY(c.qu, c.qv, 0, 0, 2, 0, 0, 2, tol), c.expected);
        EXPECT_EQ(pointInTriangleXY(c.qu, c.qv, 0, 2, 2, 0, 0, 0, tol), c.expected);
    }
    // Collinear corners: a point on their line is on the boundary.
    EXPECT_EQ(pointInTriangleXY(1, 0, 0, 0, 2, 0, 3, 0, tol), -1);
}

TEST(Predicates, crossProductEqualToTheToleranceIsNotSmallButHasSignZero)
{
    // Q at distance t from the side of length 2 along v = 0: cross product 2t = tol·length.
    const double t = 0.25;
    const double c = 2 * t / 2; // the tolerance distance that makes |c| equal tol·|side|
    EXPECT_EQ(pointInQuadXY(1, t, 0, 0, 2, 0, 2, 2, 0, 2, c), 1);
    EXPECT_EQ(pointInQuadXY(1, t, 0, 0, 2, 0, 2, 2, 0, 2, c * 1.01), -1); // now small: on the side
}

TEST(Predicates, pieceCrossingRulesAtTheEndsOfTheSide)
{
    struct Case {
        const char* name;
        double u1, v1, u2, v2;
        int piece, segments;
    };
    // The piece (0,0)-(2,0) against sides across it.
    const Case cases[] = {{"crosses", 1, -1, 1, 1, 1, 1},
                          {"side ends on the piece", 1, -1, 1, 0, 0, 0},
                          {"side starts on the piece", 1, 0, 1, 1, 1, 0},
                          {"collinear overlap", 1, 0, 3, 0, 0, 0},
                          {"misses", 3, -1, 3, 1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pieceCrossesSideXY(0, 0, 2, 0, c.u1, c.v1, c.u2, c.v2, tol), c.piece);
        EXPECT_EQ(segmentsCrossXY(0, 0, 2, 0, c.u1, c.v1, c.u2, c.v2, tol), c.segments);
    }
}

TEST(Predicates, lineMeetingInterpolatesDepthsAndLeavesParallelOutputsAlone)
{
    LineCrossing x;
    ASSERT_TRUE(intersectLinesWithDepth(x, 0, 0, 0, 4, 0, 4, 1, -1, 10, 1, 1, 20));
    EXPECT_DOUBLE_EQ(x.u, 1);
    EXPECT_DOUBLE_EQ(x.v, 0);
    EXPECT_DOUBLE_EQ(x.w1, 1);  // along the piece by u
    EXPECT_DOUBLE_EQ(x.w2, 15); // the side is vertical in the view: along v
    LineCrossing keep{7, 8, 9, 10};
    EXPECT_FALSE(intersectLinesWithDepth(keep, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0));
    EXPECT_FALSE(intersectLinesWithDepth(keep, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0)); // zero length
    EXPECT_EQ(keep.u, 7);
    EXPECT_EQ(keep.w2, 10);
}

TEST(Predicates, planeDepthIsConstantForAViewParallelPlaneAndHugeEdgeOn)
{
    EXPECT_DOUBLE_EQ(planeDepthAtXY(5, -3, 0, 0, 2, 1, 0, 2, 0, 1, 2), 2);
    EXPECT_DOUBLE_EQ(planeDepthAtXY(0.5, 0.5, 0, 0, 0, 1, 0, 1, 0, 1, 2), 1.5); // w = u + 2v
    EXPECT_EQ(planeDepthAtXY(0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 5), edgeOnPlaneDepth);
    EXPECT_DOUBLE_EQ(determinant3(1, 2, 3, 0, 1, 4, 5, 6, 0), 1);
}

// A surface's depth: a triangle's plane inside it, and outside it the depth of a point of the
// triangle, so that a face seen nearly edge-on gives no depth far beyond its corners.
TEST(Predicates, triangleDepthIsItsPlaneInsideAndStaysWithinItsCornersOutside)
{
    // w = u + 2v over the triangle (0,0)-(1,0)-(0,1).
    EXPECT_DOUBLE_EQ(triangleDepthAtXY(0.25, 0.25, 0, 0, 0, 1, 0, 1, 0, 1, 2), 0.75);
    EXPECT_DOUBLE_EQ(triangleDepthAtXY(1, 1, 0, 0, 0, 1, 0, 1, 0, 1, 2), 1.5); // beyond the long side: its middle
    EXPECT_DOUBLE_EQ(triangleDepthAtXY(-1, 0, 0, 0, 0, 1, 0, 1, 0, 1, 2), 0);  // beyond corner 1
    // Nearly edge-on (1e-9 wide), a point 1e-6 off it: the plane there would be 1000 off.
    const double w = triangleDepthAtXY(0.5, 1e-6, 0, 0, 0, 1, 0, 0, 0.5, 1e-9, 1);
    EXPECT_GE(w, 0);
    EXPECT_LE(w, 1);
    EXPECT_EQ(triangleDepthAtXY(0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 5), edgeOnPlaneDepth);
}

// The square (0,0)-(2,0)-(2,2)-(0,2) with its last corner raised to w = 1: the plane of its
// first three corners (w = 0) passes below that corner, and the two triangulations differ.
TEST(Predicates, warpedQuadrilateralHasADepthPerTriangulationAndItsSidesOwnDepth)
{
    const auto depths = [](double u, double v, double w4) {
        return quadDepthsAtXY(u, v, 0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, w4);
    };
    const QuadDepths plane = depths(0.5, 1, 0);
    EXPECT_EQ(plane.byDiagonal13, plane.byDiagonal24);
    const QuadDepths warped = depths(0.5, 1, 1);
    EXPECT_DOUBLE_EQ(warped.byDiagonal13, 0.25); // triangle 1-3-4: w = (v - u) / 2
    EXPECT_DOUBLE_EQ(warped.byDiagonal24, 0.5);  // triangle 2-4-1: w = v / 2
    EXPECT_DOUBLE_EQ(warped.farther(), 0.25);
    EXPECT_DOUBLE_EQ(warped.nearer(), 0.5);
    // On the side 3-4, from (2,2,0) to (0,2,1), both give the side's own depth.
    const QuadDepths side = depths(1, 2, 1);
    EXPECT_DOUBLE_EQ(side.byDiagonal13, 0.5);
    EXPECT_DOUBLE_EQ(side.byDiagonal24, 0.5);
}

TEST(Predicates, thinAndFoldedOutlines)
{
    const double square[2][4] = {{0, 2, 2, 0}, {0, 0, 2, 2}};
    EXPECT_EQ(polygonThinXY(square[0], square[1], 4, tol), 0);
    const double edgeOn[2][4] = {{0, 2, 2, 0}, {0, 0, 1e-7, 1e-7}}; // seen edge-on, 1e-7 wide
    EXPECT_EQ(polygonThinXY(edgeOn[0], edgeOn[1], 4, tol), 1);
    // A small square far from the origin keeps its digits.
    const double far[2][4] = {{1e6, 1e6 + 1e-3, 1e6 + 1e-3, 1e6}, {1e6, 1e6, 1e6 + 1e-3, 1e6 + 1e-3}};
    EXPECT_EQ(polygonThinXY(far[0], far[1], 4, tol), 0);
    EXPECT_EQ(quadFoldedXY(square[0], square[1], tol), 0);
    const double dart[2][4] = {{0, 2, 0.5, 0}, {0, 0, 0.5, 2}}; // corner 3 inside the chord 2-4
    EXPECT_EQ(quadFoldedXY(dart[0], dart[1], tol), 1);
    const double bowTie[2][4] = {{0, 2, 0, 2}, {0, 0, 2, 2}};
    EXPECT_EQ(quadFoldedXY(bowTie[0], bowTie[1], tol), 1);
    const double nearlyTriangle[2][4] = {{0, 2, 1, 0}, {0, 0, 1 - 1e-7, 2}}; // corner 3 within tol of the chord
    EXPECT_EQ(quadFoldedXY(nearlyTriangle[0], nearlyTriangle[1], tol), 0);
}

TEST(Predicates, orderPairKeepsEqualValuesInArgumentOrder)
{
    double a = 0, b = 0;
    orderPair(a, b, 3, 1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 3);
    orderPair(a, b, 2, 2);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(squaredDistance2D(0, 0, 3, 4), 25);
}

// Tolerances are distances: the same picture at a millimetre scale (zoomed to the same
// window size) answers the same, where comparing cross products with the bare tolerance
// would call points 100 twips from a side "on" it.
TEST(Predicates, answersDoNotDependOnTheModelsScale)
{
    for (double scale : {1e-3, 1.0, 1e3}) {
        SCOPED_TRACE(scale);
        const double zoom = 1000.0 / scale;   // the model fills the same window
        const double t = 0.1 / zoom;          // 0.1 twip in metres
        const double q = 0.02 * scale;        // 20 twips inside the side
        EXPECT_EQ(pointInQuadXY(1 * scale, q, 0, 0, 2 * scale, 0, 2 * scale, 2 * scale, 0, 2 * scale, t), 0);
        EXPECT_EQ(pointInQuadXY(1 * scale, 0.00005 * scale, 0, 0, 2 * scale, 0, 2 * scale, 2 * scale, 0, 2 * scale, t),
                  -1); // 0.05 twip off the side: on it
        EXPECT_EQ(pieceCrossesSideXY(0, 0.00005 * scale, 2 * scale, 0.00005 * scale, 1 * scale, -scale, 1 * scale, 0,
                                     t),
                  0); // the side's end lies within the tolerance of the piece
    }
}
