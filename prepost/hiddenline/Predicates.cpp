/*
 * Implements the planar tests the hidden-line and paint-order code run on projected coordinates.
 * Side and turn tests take cross products and weigh each one, through signWithTolerance, against
 * the tolerance times the length of the line it is measured about. The point-in-polygon tests
 * combine per-side signs, and the crossing tests combine four turns. The depth routines recover a
 * face's depth at a view point from its corners, by Cramer's rule for a plane or by barycentric
 * weights for a triangle; quadDepthsAtXY applies the triangle form to both triangulations of a
 * quadrilateral.
 */
#include "prepost/hiddenline/Predicates.h"

#include <cmath>

namespace kv::prepost {

int signWithTolerance(double x, double tol)
{
    if (std::fabs(x) <= tol)
        return 0;
    return x > 0 ? 1 : -1;
}

namespace {

// Length of (du, dv). The predicates run in the innermost loops, and coordinates never come
// near the range where the square overflows: a plain square root, not the slower hypot.
inline double length(double du, double dv) { return std::sqrt(du * du + dv * dv); }

// Cross product of side A->B with A->Q, and the tolerance it is measured against.
struct SideTest {
    double c;
    double tol;
};

inline SideTest sideTest(double qu, double qv, double ua, double va, double ub, double vb, double tol)
{
    const double du = ub - ua, dv = vb - va;
    return {du * (qv - va) - (qu - ua) * dv, tol * length(du, dv)};
}

template <int N>
int pointInPolygon(const SideTest (&s)[N])
{
    // A side whose cross product is below its tolerance has Q on its line; two such lines meet
    // only at a corner, or coincide in a degenerate polygon.
    int small = 0, smallAt = -1;
    for (int k = 0; k < N; ++k)
        if (std::fabs(s[k].c) < s[k].tol) {
            ++small;
            smallAt = k;
        }
    if (small >= 2)
        return -1; // at a corner, or a degenerate polygon
    // Only whether the remaining signs agree matters, which is why either corner order works: for
    // triangle (0,0), (1,0), (0,1) and Q = (0.2, 0.2) the three sides give 0.2, 0.6 and 0.2, one
    // sign, so 0 (inside).
    int first = 0;
    bool have = false, same = true;
    for (int k = 0; k < N; ++k) {
        if (k == smallAt)
            continue;
        const int sg = signWithTolerance(s[k].c, s[k].tol);
        if (!have) {
            first = sg;
            have = true;
        } else if (sg != first)
            same = false;
    }
    if (small == 1)
        return same ? -1 : 1; // on the side, or on its line beyond a corner
    return same ? 0 : 1;
}

// The signs of the four turns of the path S -> E -> 2 -> 1 -> S; turns about the piece are
// measured against tol·|SE|, turns about the side against tol·|12|.
struct Turns {
    int s1, s2, s3, s4;
};
inline Turns turns(double uS, double vS, double uE, double vE, double u1, double v1, double u2, double v2, double tol)
{
    const double tp = tol * length(uE - uS, vE - vS);
    const double ts = tol * length(u2 - u1, v2 - v1);
    return {signWithTolerance(turnXY(uS, vS, uE, vE, u2, v2), tp), signWithTolerance(turnXY(uE, vE, u2, v2, u1, v1), ts),
            signWithTolerance(turnXY(u2, v2, u1, v1, uS, vS), ts), signWithTolerance(turnXY(u1, v1, uS, vS, uE, vE), tp)};
}

} // namespace

int pointInTriangleXY(double qu, double qv, double u1, double v1, double u2, double v2, double u3, double v3,
                      double tol)
{
    const SideTest s[3] = {sideTest(qu, qv, u1, v1, u2, v2, tol), sideTest(qu, qv, u2, v2, u3, v3, tol),
                           sideTest(qu, qv, u3, v3, u1, v1, tol)};
    return pointInPolygon(s);
}

int pointInQuadXY(double qu, double qv, double u1, double v1, double u2, double v2, double u3, double v3, double u4,
                  double v4, double tol)
{
    const SideTest s[4] = {sideTest(qu, qv, u1, v1, u2, v2, tol), sideTest(qu, qv, u2, v2, u3, v3, tol),
                           sideTest(qu, qv, u3, v3, u4, v4, tol), sideTest(qu, qv, u4, v4, u1, v1, tol)};
    return pointInPolygon(s);
}

int pieceCrossesSideXY(double uS, double vS, double uE, double vE, double u1, double v1, double u2, double v2,
                       double tol)
{
    const Turns t = turns(uS, vS, uE, vE, u1, v1, u2, v2, tol);
    // s1 and s4 give the sides of corners 2 and 1 against the piece's line, and s2 and s3 those of
    // E and S against the side's line; opposite signs within each pair mean a crossing, and s4 = 0
    // admits corner 1 lying on the piece.
    if (t.s1 == 1 && t.s2 == 1 && t.s3 == -1 && (t.s4 == -1 || t.s4 == 0))
        return 1;
    if (t.s1 == -1 && t.s2 == -1 && t.s3 == 1 && (t.s4 == 1 || t.s4 == 0))
        return 1;
    return 0;
}

int segmentsCrossXY(double uS, double vS, double uE, double vE, double uC, double vC, double uD, double vD, double tol)
{
    const Turns t = turns(uS, vS, uE, vE, uC, vC, uD, vD, tol);
    if (t.s1 == 1 && t.s2 == 1 && t.s3 == -1 && t.s4 == -1)
        return 1;
    if (t.s1 == -1 && t.s2 == -1 && t.s3 == 1 && t.s4 == 1)
        return 1;
    return 0;
}

bool intersectLinesWithDepth(LineCrossing& out, double uS, double vS, double wS, double uE, double vE, double wE,
                             double uC, double vC, double wC, double uD, double vD, double wD)
{
    const double dUp = uE - uS, dVp = vE - vS, dWp = wE - wS;
    const double dUs = uD - uC, dVs = vD - vC, dWs = wD - wC;
    // Line S-E satisfies u·dVp − v·dUp + cp = 0, and line C-D the same with its own differences
    // and cs; Cramer's rule on the two equations gives the meeting point.
    const double cp = vS * uE - vE * uS;
    const double cs = vC * uD - vD * uC;
    const double d = dUs * dVp - dVs * dUp;
    if (d == 0.0)
        return false;
    const double r = 1.0 / d;
    const double u = (cs * dUp - cp * dUs) * r;
    const double v = (cs * dVp - cp * dVs) * r;
    out.u = u;
    out.v = v;
    // Depth is interpolated linearly along u, which gives wS at uS and wE at uE, or along v when
    // the line is vertical in the view; past the ends it is extrapolated.
    out.w1 = dUp != 0.0 ? (dWp * u + (wS * uE - wE * uS)) / dUp : (dWp * v + (wS * vE - wE * vS)) / dVp;
    out.w2 = dUs != 0.0 ? (dWs * u + (wC * uD - wD * uC)) / dUs : (dWs * v + (wC * vD - wD * vC)) / dVs;
    return true;
}

double determinant3(double a11, double a12, double a13, double a21, double a22, double a23, double a31, double a32,
                    double a33)
{
    return a22 * a11 * a33 + a21 * a32 * a13 + a31 * a12 * a23 - a22 * a31 * a13 - a32 * a11 * a23 - a21 * a12 * a33;
}

double planeDepthAtXY(double qu, double qv, double u1, double v1, double w1, double u2, double v2, double w2,
                      double u3, double v3, double w3)
{
    // Solves a·u + b·v + c = w through the three points by Cramer's rule; da and db are the
    // numerators of a and b with two columns swapped, hence their minus signs.
    const double d = determinant3(u1, v1, 1, u2, v2, 1, u3, v3, 1);
    if (d == 0.0)
        return edgeOnPlaneDepth;
    const double db = determinant3(u1, 1, w1, u2, 1, w2, u3, 1, w3);
    const double da = determinant3(1, v1, w1, 1, v2, w2, 1, v3, w3);
    const double dc = determinant3(u1, v1, w1, u2, v2, w2, u3, v3, w3);
    return (dc - da * qu - db * qv) / d;
}

int polygonThinXY(const double (&u)[4], const double (&v)[4], int n, double tol)
{
    // The area about the first corner, so that a small polygon far from the origin keeps its digits.
    double area2 = 0, longest = 0;
    for (int k = 0; k < n; ++k) {
        const int next = (k + 1) % n;
        area2 += (u[k] - u[0]) * (v[next] - v[0]) - (u[next] - u[0]) * (v[k] - v[0]);
        longest = std::fmax(longest, length(u[next] - u[k], v[next] - v[k]));
    }
    // area2 is twice the area, so this asks whether the area exceeds tol times the longest side; a
    // 10 by 0.05 rectangle with tol 0.1 gives area2 1.0 against 2.0, so it is thin.
    return std::fabs(area2) > 2 * tol * longest ? 0 : 1;
}

bool thinInView(const std::array<ViewCorner, 4>& c, int n, double tol)
{
    double u[4] = {}, v[4] = {};
    for (std::size_t k = 0; k < std::size_t(n); ++k)
        u[k] = c[k].u, v[k] = c[k].v;
    return polygonThinXY(u, v, n, tol) == 1;
}

int quadFoldedXY(const double (&u)[4], const double (&v)[4], double tol)
{
    bool in = false, out = false;
    for (int k = 0; k < 4; ++k) {
        // turn is |kd| times corner b's signed distance from the chord k-d joining its neighbours;
        // in a convex quadrilateral every corner lies on the same side of its chord.
        const int b = (k + 1) % 4, d = (k + 2) % 4;
        const double turn = (u[b] - u[k]) * (v[d] - v[k]) - (v[b] - v[k]) * (u[d] - u[k]);
        const double reach = tol * length(u[d] - u[k], v[d] - v[k]);
        in = in || turn > reach;
        out = out || turn < -reach;
    }
    return in && out ? 1 : 0;
}

double triangleDepthAtXY(double qu, double qv, double u1, double v1, double w1, double u2, double v2, double w2,
                         double u3, double v3, double w3)
{
    const double d = (u2 - u1) * (v3 - v1) - (u3 - u1) * (v2 - v1);
    if (d == 0.0)
        return edgeOnPlaneDepth;
    double b = ((qu - u1) * (v3 - v1) - (u3 - u1) * (qv - v1)) / d;
    double c = ((u2 - u1) * (qv - v1) - (qu - u1) * (v2 - v1)) / d;
    double a = 1.0 - b - c;
    // Negative weights are clamped to 0; since the weights sum to 1, one stays positive and the
    // sum is never 0. For triangle (0,0,0), (1,0,1), (0,1,0) at (1.2, 0), the weights -0.2, 1.2, 0
    // become 0, 1, 0, giving depth 1 rather than the plane's 1.2.
    if (a < 0 || b < 0 || c < 0) {
        a = a > 0 ? a : 0, b = b > 0 ? b : 0, c = c > 0 ? c : 0;
        const double sum = a + b + c;
        a /= sum, b /= sum, c /= sum;
    }
    return a * w1 + b * w2 + c * w3;
}

namespace {

using Vertex = ViewCorner;

// The depth of the triangle p-q-apex when (qu, qv) lies on the apex's side of the diagonal
// p-q, else of p-q-other; the other one when the chosen triangle is seen edge-on.
double depthBesideDiagonal(double qu, double qv, const Vertex& p, const Vertex& q, const Vertex& apex,
                           const Vertex& other)
{
    const double du = q.u - p.u, dv = q.v - p.v;
    const double side = du * (qv - p.v) - dv * (qu - p.u), apexSide = du * (apex.v - p.v) - dv * (apex.u - p.u);
    const Vertex* first = (side >= 0) == (apexSide >= 0) ? &apex : &other;
    const Vertex* second = first == &apex ? &other : &apex;
    const double w = triangleDepthAtXY(qu, qv, p.u, p.v, p.w, q.u, q.v, q.w, first->u, first->v, first->w);
    // The other triangle is used only when the chosen one projects onto a line; if both do,
    // edgeOnPlaneDepth is returned.
    return w != edgeOnPlaneDepth
               ? w
               : triangleDepthAtXY(qu, qv, p.u, p.v, p.w, q.u, q.v, q.w, second->u, second->v, second->w);
}

} // namespace

QuadDepths quadDepthsAtXY(double qu, double qv, double u1, double v1, double w1, double u2, double v2, double w2,
                          double u3, double v3, double w3, double u4, double v4, double w4)
{
    const Vertex c1{u1, v1, w1}, c2{u2, v2, w2}, c3{u3, v3, w3}, c4{u4, v4, w4};
    // Diagonal 1-3 splits the quadrilateral into triangles 1-3-2 and 1-3-4, and diagonal 2-4 into
    // 2-4-3 and 2-4-1.
    return {depthBesideDiagonal(qu, qv, c1, c3, c2, c4), depthBesideDiagonal(qu, qv, c2, c4, c3, c1)};
}

} // namespace kv::prepost
