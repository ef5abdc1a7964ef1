#pragma once
// The triangle kernel's arithmetic, shared by the single-triangle routines and the batched
// one. What depends on the triangle alone is worked out once (TriangleShape); the rest is
// written without branches (both sides of every choice are computed and one is selected), so
// that a loop over many triangles calling it vectorises. Not part of the public interface.
#include "Solver/core/FaceKernels.h"
#include "Solver/core/RectangleCore.h"

#include <cmath>

namespace kv::solver::detail {

/// Which of the three triangle cases a triangle takes.
enum TriangleCase { kGeneral = 0, kRightAtV1 = 1, kRightAtV2 = 2 };

/// The case of the triangle V1 V2 V3 with in-frame abscissae X2, X3 of V2 and V3: the apex V3
/// over V1 or over V2 to a small fraction of the squared edge lengths.
inline TriangleCase TriangleCaseOf(const Vec3& v1, const Vec3& v2, const Vec3& v3, double X2, double X3)
{
    const Vec3 d21 = v2 - v1, d31 = v3 - v1, d32 = v3 - v2;
    const double tau = kTriangleCaseFactor * (dot(d21, d21) + dot(d31, d31) + dot(d32, d32));
    if (std::fabs(X3) <= tau)
        return kRightAtV1;
    if (std::fabs(X3 - X2) <= tau)
        return kRightAtV2;
    return kGeneral;
}

/// The quantities of a triangle in its frame (V1 at the origin, V2 = (X2, Y2), V3 = (X3, Y3))
/// that do not depend on the field point.
struct TriangleShape {
    double X2, Y2, X3, Y3;
    double m1, q1, rho1; ///< edge V1V3: slope, √(1 + m²), √((1 + m²)/m²)
    double m2, q2, rho2; ///< edge V2V3
    double len1, len2, lenB; ///< lengths of V1V3, V2V3 and the base V1V2
    /// The triangle (0, 0), (nx2, 0), (nx3, ny3) whose solid angle is the normal component,
    /// and the unit directions of its three edges, in order round it.
    double nx2, nx3, ny3;
    double ta_x, ta_y, tb_x, tb_y, tc_x, tc_y;
};

inline TriangleShape triangleShape(double X2, double Y2, double X3, double Y3, TriangleCase kind)
{
    TriangleShape t;
    t.X2 = X2;
    t.Y2 = Y2;
    t.X3 = X3;
    t.Y3 = Y3;
    auto slope = [](double m, double& q, double& rho) {
        const double mm = m * m;
        q = std::sqrt(1.0 + mm);
        rho = std::sqrt((1.0 + mm) / mm);
    };
    t.m1 = Y3 / X3;
    slope(t.m1, t.q1, t.rho1);
    t.m2 = (Y3 - Y2) / (X3 - X2);
    slope(t.m2, t.q2, t.rho2);
    t.len1 = std::hypot(X3, Y3);
    t.len2 = std::hypot(X3 - X2, Y3 - Y2);
    t.lenB = std::hypot(X2, Y2);
    // The right-angled cases put the apex where the kept sloped edge's line meets the
    // perpendicular through V1 or V2, so that the edge keeps its own line (the one the
    // neighbouring triangle of a face shares).
    t.nx2 = X2;
    t.nx3 = kind == kGeneral ? X3 : kind == kRightAtV1 ? 0.0 : X2;
    t.ny3 = kind == kGeneral ? Y3 : kind == kRightAtV1 ? -X2 * t.m2 : X2 * t.m1;
    auto direction = [](double ex, double ey, double& tx, double& ty) {
        const double len = std::hypot(ex, ey);
        tx = ex / len;
        ty = ey / len;
    };
    direction(t.nx2 - 0.0, 0.0 - 0.0, t.ta_x, t.ta_y);
    direction(t.nx3 - t.nx2, t.ny3 - 0.0, t.tb_x, t.tb_y);
    direction(0.0 - t.nx3, 0.0 - t.ny3, t.tc_x, t.tc_y);
    return t;
}

/// Squared distance of the field point from an edge's line: `across` is its offset in the
/// plane, z its height. Within a fraction kEdgeLineFloor of the edge's length the point counts
/// as on the line, so that the edge shared by two triangles gives both the same value.
[[gnu::always_inline]] inline double lineDistance2(double across, double z, double edgeLength)
{
    const double floor = kEdgeLineFloor * edgeLength;
    return maxOf(across * across + z * z, floor * floor);
}

/// Whether the field point lies on the edge from (ax, ay) to (bx, by) of length `len` itself,
/// its corners included: within the floor distance of the edge's line, with its foot between
/// the ends (to the same floor). There the edge's logarithms are left out, as the guard on a
/// vanishing logarithm does. The test uses only the edge's two ends, taken either way round,
/// so the two triangles that share an edge decide alike and their shares along it still cancel.
[[gnu::always_inline]] inline bool onEdgeSegment(double ax, double ay, double bx, double by, double len,
                                                 double x, double y, double z)
{
    const double ex = bx - ax, ey = by - ay;
    const double floor = kEdgeLineFloor * len;
    const double across = (ex * (y - ay) - ey * (x - ax)) / len;
    const double along = (ex * (x - ax) + ey * (y - ay)) / len;
    return (across * across + z * z <= floor * floor) & (along >= -floor) & (along <= len + floor);
}

/// ln|β + ρ·(√(a² + b² + h²) + ρ·a)| for one end of an edge, free of cancellation where the
/// signed distance s along the edge is negative (see EdgeLogTerm); 0 where the direct
/// argument vanishes exactly.
[[gnu::always_inline]] inline double edgeLog(double a, double b, double h, double beta, double rho,
                                             double lineDist2)
{
    const double r = std::sqrt(a * a + b * b + h * h);
    const double s = (beta + rho * rho * a) / rho;
    const bool direct = s >= -0.5 * r;
    const double arg = beta + rho * (r + rho * a);
    const double cancelFree = rho * lineDist2 / (r - s);
    const bool vanishes = direct & (arg == 0.0);
    const double value = std::log(vanishes ? 1.0 : direct ? std::fabs(arg) : cancelFree);
    return vanishes ? 0.0 : value;
}

/// edgeLog, or 0 when the field point is on the edge.
[[gnu::always_inline]] inline double edgeLogUnlessOn(bool on, double a, double b, double h, double beta,
                                                     double rho, double lineDist2)
{
    const double value = edgeLog(a, b, h, beta, rho, lineDist2);
    return on ? 0.0 : value;
}

/// One edge end's share of the solid angle a polygon subtends at a point at height z: δ is the
/// offset of the point's foot from the edge's line (positive inside), s the distance along the
/// edge from the foot to this end, r the distance from the point to the end. It is
/// sgn(z)·(atan(s/δ) − atan(|z|·s/(δ·r))), the plane angle of the end less its part hidden by
/// the height, combined into one arctangent that stays accurate and continuous as δ → 0.
[[gnu::always_inline]] inline double endSolidAngle(double delta, double s, double r, double z)
{
    const double az = std::fabs(z);
    const double num = s * delta * (delta * delta + s * s);
    const double den = (r + az) * (delta * delta * r + az * s * s);
    // The foot at the corner itself (den = 0): the share tends to 0.
    const double share = std::atan(den == 0.0 ? 0.0 : num / den);
    return z < 0.0 ? -share : share;
}

/// One edge's share of the solid angle the triangle subtends at (x, y, z): the edge runs from
/// (ax, ay) to (bx, by), along the unit direction (tx, ty), anticlockwise round the triangle.
/// δ and s are taken directly, so the share stays accurate next to the edge, and the edge
/// shared by two coplanar triangles gives them equal and opposite shares.
[[gnu::always_inline]] inline double edgeSolidAngle(double ax, double ay, double bx, double by, double tx,
                                                    double ty, double x, double y, double z)
{
    const double delta = tx * (y - ay) - ty * (x - ax);
    const double sa = tx * (ax - x) + ty * (ay - y), sb = tx * (bx - x) + ty * (by - y);
    const double ra = std::sqrt((ax - x) * (ax - x) + (ay - y) * (ay - y) + z * z);
    const double rb = std::sqrt((bx - x) * (bx - x) + (by - y) * (by - y) + z * z);
    return endSolidAngle(delta, sb, rb, z) - endSolidAngle(delta, sa, ra, z);
}

/// The normal component of the triangle, without σ/(4π): the solid angle of its normal-component
/// triangle at (x, y, z), signed by the side of the point; 0 within the in-plane limit.
[[gnu::always_inline]] inline double normalComponent(const TriangleShape& t, double x, double y, double z)
{
    const double angle = edgeSolidAngle(0.0, 0.0, t.nx2, 0.0, t.ta_x, t.ta_y, x, y, z) +
                         edgeSolidAngle(t.nx2, 0.0, t.nx3, t.ny3, t.tb_x, t.tb_y, x, y, z) +
                         edgeSolidAngle(t.nx3, t.ny3, 0.0, 0.0, t.tc_x, t.tc_y, x, y, z);
    return std::fabs(z) > kTriangleInPlane ? angle : 0.0;
}

/// The field-point quantities of a sloped edge of slope m, base abscissa xb and length len.
struct SlopedEdge {
    double beta, gamma, d2;
};

[[gnu::always_inline]] inline SlopedEdge slopedEdge(double m, double q, double xb, double len, double x,
                                                    double y, double z)
{
    const double mm = m * m;
    return {((xb - x) * m + y) / mm, (x - xb) * mm - y * m, lineDistance2((m * (x - xb) - y) / q, z, len)};
}

/// General case, in the triangle's frame; c = σ/(4π).
[[gnu::always_inline]] inline void triangleGeneral(const TriangleShape& t, double x, double y, double z,
                                                   double c, double& hx, double& hy, double& hz)
{
    const double X2 = t.X2, Y2 = t.Y2, X3 = t.X3, Y3 = t.Y3;
    const SlopedEdge e1 = slopedEdge(t.m1, t.q1, 0.0, t.len1, x, y, z);
    const SlopedEdge e2 = slopedEdge(t.m2, t.q2, X2, t.len2, x, y, z);
    const double base = lineDistance2(y, z, t.lenB);
    const bool on1 = onEdgeSegment(0.0, 0.0, X3, Y3, t.len1, x, y, z);
    const bool on2 = onEdgeSegment(X2, Y2, X3, Y3, t.len2, x, y, z);
    const bool onBase = onEdgeSegment(0.0, 0.0, X2, Y2, t.lenB, x, y, z);
    auto L1 = [&](double a, double b, double beta, double rho) { return edgeLogUnlessOn(on1, a, b, z, beta, rho, e1.d2); };
    auto L2 = [&](double a, double b, double beta, double rho) { return edgeLogUnlessOn(on2, a, b, z, beta, rho, e2.d2); };
    auto LB = [&](double a, double b) { return edgeLogUnlessOn(onBase, a, b, z, 0.0, 1.0, base); };

    const double gx = (L2(Y3 - y, X3 - x, e2.beta, t.rho2) - L2(-y, X2 - x, e2.beta, t.rho2)) / t.rho2 +
                      (L1(-y, 0.0 - x, e1.beta, t.rho1) - L1(Y3 - y, X3 - x, e1.beta, t.rho1)) / t.rho1;
    const double gy = (L2(X2 - x, y, e2.gamma, t.q2) - L2(X3 - x, (X3 - X2) * t.m2 - y, e2.gamma, t.q2)) / t.q2 +
                      (L1(X3 - x, X3 * t.m1 - y, e1.gamma, t.q1) - L1(0.0 - x, y, e1.gamma, t.q1)) / t.q1 -
                      LB(X2 - x, y) + LB(0.0 - x, y);
    hx = c * gx;
    hy = c * gy;
    hz = c * normalComponent(t, x, y, z);
}

/// Right angle at V1: the apex is taken as lying exactly over V1.
[[gnu::always_inline]] inline void triangleRightAtV1(const TriangleShape& t, double x, double y, double z,
                                                     double c, double& hx, double& hy, double& hz)
{
    const double X2 = t.X2, Y2 = t.Y2, X3 = t.X3, Y3 = t.Y3;
    const SlopedEdge e2 = slopedEdge(t.m2, t.q2, X2, t.len2, x, y, z);
    const double base = lineDistance2(y, z, t.lenB);
    const double side = lineDistance2(x, z, t.len1); // V1V3, taken over V1
    // Whether P is on an edge is judged on the true corners, as a neighbour sharing the edge sees them.
    const bool on2 = onEdgeSegment(X2, Y2, X3, Y3, t.len2, x, y, z);
    const bool onBase = onEdgeSegment(0.0, 0.0, X2, Y2, t.lenB, x, y, z);
    const bool onSide = onEdgeSegment(0.0, 0.0, X3, Y3, t.len1, x, y, z);
    auto L2 = [&](double a, double b, double beta, double rho) { return edgeLogUnlessOn(on2, a, b, z, beta, rho, e2.d2); };
    auto LB = [&](double a, double b) { return edgeLogUnlessOn(onBase, a, b, z, 0.0, 1.0, base); };
    auto LS = [&](double a, double b) { return edgeLogUnlessOn(onSide, a, b, z, 0.0, 1.0, side); };

    const double gx = (L2(Y3 - y, 0.0 - x, e2.beta, t.rho2) - L2(-y, X2 - x, e2.beta, t.rho2)) / t.rho2 -
                      LS(Y3 - y, 0.0 - x) + LS(-y, 0.0 - x);
    const double gy = (L2(X2 - x, y, e2.gamma, t.q2) - L2(0.0 - x, (0.0 - X2) * t.m2 - y, e2.gamma, t.q2)) / t.q2 -
                      LB(X2 - x, y) + LB(0.0 - x, y);
    hx = c * gx;
    hy = c * gy;
    hz = c * normalComponent(t, x, y, z);
}

/// Right angle at V2: the apex is taken as lying exactly over V2.
[[gnu::always_inline]] inline void triangleRightAtV2(const TriangleShape& t, double x, double y, double z,
                                                     double c, double& hx, double& hy, double& hz)
{
    const double X2 = t.X2, Y2 = t.Y2, X3 = t.X3, Y3 = t.Y3;
    const SlopedEdge e1 = slopedEdge(t.m1, t.q1, 0.0, t.len1, x, y, z);
    const double base = lineDistance2(y, z, t.lenB);
    const double side = lineDistance2(X2 - x, z, t.len2); // V2V3, over V2
    const bool on1 = onEdgeSegment(0.0, 0.0, X3, Y3, t.len1, x, y, z);
    const bool onBase = onEdgeSegment(0.0, 0.0, X2, Y2, t.lenB, x, y, z);
    const bool onSide = onEdgeSegment(X2, Y2, X3, Y3, t.len2, x, y, z);
    auto L1 = [&](double a, double b, double beta, double rho) { return edgeLogUnlessOn(on1, a, b, z, beta, rho, e1.d2); };
    auto LB = [&](double a, double b) { return edgeLogUnlessOn(onBase, a, b, z, 0.0, 1.0, base); };
    auto LS = [&](double a, double b) { return edgeLogUnlessOn(onSide, a, b, z, 0.0, 1.0, side); };

    const double gx = (L1(-y, 0.0 - x, e1.beta, t.rho1) - L1(Y3 - y, X2 - x, e1.beta, t.rho1)) / t.rho1 -
                      LS(-y, X2 - x) + LS(Y3 - y, X2 - x);
    const double gy = (L1(X2 - x, X3 * t.m1 - y, e1.gamma, t.q1) - L1(0.0 - x, y, e1.gamma, t.q1)) / t.q1 -
                      LB(X2 - x, y) + LB(0.0 - x, y);
    hx = c * gx;
    hy = c * gy;
    hz = c * normalComponent(t, x, y, z);
}

} // namespace kv::solver::detail
