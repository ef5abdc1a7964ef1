#pragma once
// Two-dimensional tests in view coordinates (u right, v up, depth w towards the viewer,
// metres) for the hidden-line computation and the paint order. They allocate nothing.
//
// Tolerance. `tol` is a distance in metres (0.1 or 0.01 twip at the current zoom). A cross
// product of a line of length L with a point's offset is L times the point's distance from
// the line, so each test compares it with tol·L: a point within tol of a line lies on it,
// whatever the size of the model. (Comparing cross products with tol itself would make the
// test depend on the square of the model's size: a millimetre model would see points 100
// twips apart as touching.)
#include <array>
#include <cstdint>

namespace kv::prepost {

/// A projected corner: u, v in the view and its depth w.
struct ViewCorner {
    double u, v, w;
};

/// 0 when |x| <= tol, else the sign of x.
int signWithTolerance(double x, double tol);

/// How the path X -> Y -> Z turns in the view: positive anticlockwise, twice the area of the
/// triangle X-Y-Z.
inline double turnXY(double ux, double vx, double uy, double vy, double uz, double vz)
{
    return (uy - ux) * (vz - vy) - (vy - vx) * (uz - uy);
}
inline double turnXY(const ViewCorner& x, const ViewCorner& y, const ViewCorner& z)
{
    return turnXY(x.u, x.v, y.u, y.v, z.u, z.v);
}

/// Where Q lies against the triangle 1-2-3: 0 inside, 1 outside, -1 on its boundary (on a
/// side, at a corner, or the triangle degenerate). Either corner order gives the same answer.
int pointInTriangleXY(double qu, double qv, double u1, double v1, double u2, double v2, double u3, double v3,
                      double tol);
/// As pointInTriangleXY, for the quadrilateral 1-2-3-4.
int pointInQuadXY(double qu, double qv, double u1, double v1, double u2, double v2, double u3, double v3, double u4,
                  double v4, double tol);

/// 1 when the piece S-E crosses the side 1-2 at one point strictly inside both; the side's
/// start (1) may lie on the piece, so a piece through a polygon corner counts once, for the
/// side that starts there. Collinear, parallel and touching at 2, S or E: 0.
int pieceCrossesSideXY(double uS, double vS, double uE, double vE, double u1, double v1, double u2, double v2,
                       double tol);
/// 1 when S-E and C-D cross strictly inside both, no end on the other's line; else 0.
int segmentsCrossXY(double uS, double vS, double uE, double vE, double uC, double vC, double uD, double vD, double tol);

/// Meeting point of the line S-E and the line C-D.
struct LineCrossing {
    double u = 0, v = 0;
    double w1 = 0; ///< depth of the first line there
    double w2 = 0; ///< depth of the second line there
};
/// False when the lines are parallel in the view (determinant exactly 0; a line of zero
/// projected length included): `out` is then left as it was.
bool intersectLinesWithDepth(LineCrossing& out, double uS, double vS, double wS, double uE, double vE, double wE,
                             double uC, double vC, double wC, double uD, double vD, double wD);

/// Determinant of the rows (a11 a12 a13), (a21 a22 a23), (a31 a32 a33).
double determinant3(double a11, double a12, double a13, double a21, double a22, double a23, double a31, double a32,
                    double a33);

/// Seen edge-on: the depth a plane reports when its three points project onto one line.
inline constexpr double edgeOnPlaneDepth = 1e10;
/// Depth at (qu, qv) of the plane through three projected points; edgeOnPlaneDepth when
/// they lie on one line in the view.
double planeDepthAtXY(double qu, double qv, double u1, double v1, double w1, double u2, double v2, double w2,
                      double u3, double v3, double w3);

/// 1 when the projected polygon (n = 3 or 4 corners) is narrower than tol: its area at most
/// tol times its longest side. Seen edge-on or nearly so, it covers no point that is not
/// within tol of its outline.
int polygonThinXY(const double (&u)[4], const double (&v)[4], int n, double tol);
/// polygonThinXY over the first n corners.
bool thinInView(const std::array<ViewCorner, 4>& c, int n, double tol);

/// 1 when the projected quadrilateral is folded: not convex, one corner standing more than
/// tol inside the chord of its two neighbours while another stands more than tol outside. A
/// warped face seen nearly edge-on folds so; part of it then faces the viewer and part faces
/// away, whichever way its mean normal turns.
int quadFoldedXY(const double (&u)[4], const double (&v)[4], double tol);

/// Depth at (qu, qv) of the triangle 1-2-3 as a patch of surface: its plane's depth inside
/// it, and outside it the depth at a nearby point of the triangle (the barycentric weights
/// that fall below 0 set to 0, the others scaled to sum 1), so that a point a tolerance
/// outside a face seen nearly edge-on gets a depth of the face, not of its plane far away.
/// edgeOnPlaneDepth when the corners project onto one line.
double triangleDepthAtXY(double qu, double qv, double u1, double v1, double w1, double u2, double v2, double w2,
                         double u3, double v3, double w3);

/// Depths at (qu, qv) of a quadrilateral 1-2-3-4 that may be warped (its corners off one
/// plane): one per triangulation, by the diagonal 1-3 and by the diagonal 2-4, each the depth
/// of its triangle on the point's side of the diagonal (triangleDepthAtXY; the other triangle
/// when that one is seen edge-on). A plane face gives the same depth twice; on its sides, both
/// give the depth of the side.
struct QuadDepths {
    double byDiagonal13 = 0, byDiagonal24 = 0;
    double nearer() const { return byDiagonal13 > byDiagonal24 ? byDiagonal13 : byDiagonal24; }
    double farther() const { return byDiagonal13 < byDiagonal24 ? byDiagonal13 : byDiagonal24; }
};
QuadDepths quadDepthsAtXY(double qu, double qv, double u1, double v1, double w1, double u2, double v2, double w2,
                          double u3, double v3, double w3, double u4, double v4, double w4);

/// smaller = min(a, b), larger = max(a, b); equal values keep a first.
inline void orderPair(double& smaller, double& larger, double a, double b)
{
    if (a > b) {
        smaller = b;
        larger = a;
    } else {
        smaller = a;
        larger = b;
    }
}
inline double squaredDistance2D(double u1, double v1, double u2, double v2)
{
    return (u1 - u2) * (u1 - u2) + (v1 - v2) * (v1 - v2);
}

} // namespace kv::prepost
