#include "Solver/core/FaceKernels.h"

#include "Solver/core/RectangleCore.h"

#include <algorithm>
#include <cmath>

namespace kv::solver {

int SignOf(double m)
{
    return m > 0.0 ? 1 : (m < 0.0 ? -1 : 0);
}

double LogTerm(double a, double b, double h, double beta, double rho)
{
    const double r = std::sqrt(a * a + b * b + h * h);
    const double arg = beta + rho * (r + rho * a);
    // The argument vanishes where the field point lies on the edge's line beyond the edge's
    // end; that term contributes nothing, and skipping it keeps points on edges finite.
    if (arg == 0.0)
        return 0.0;
    return std::log(std::fabs(arg));
}

double EdgeLogTerm(double a, double b, double h, double beta, double rho, double lineDist2)
{
    // β + ρ²·a is ρ·s, with s the signed distance along the edge from the field point's foot
    // to this end. Where s ≥ −R/2 the direct form loses at most one bit and is kept as is.
    const double r = std::sqrt(a * a + b * b + h * h);
    const double s = (beta + rho * rho * a) / rho;
    if (s >= -0.5 * r)
        return LogTerm(a, b, h, beta, rho);
    // Otherwise R + s cancels: near the edge's line it is rounding noise, and its sign or its
    // vanishing would then differ between the two triangles that share the edge. Use
    // R + s = (R² − s²)/(R − s) with R² − s² the squared distance to the edge's line, which the
    // caller computes once per edge so that both ends of the edge see the same value.
    return std::log(rho * lineDist2 / (r - s));
}

namespace {

/// Squared distance of the field point from an edge's line: `across` is its offset in the
/// plane, z its height. Within a fraction kEdgeLineFloor of the edge's length the point counts
/// as on the line, so that the edge shared by two triangles gives both the same value.
double lineDistance2(double across, double z, double edgeLength)
{
    const double floor = kEdgeLineFloor * edgeLength;
    return std::max(across * across + z * z, floor * floor);
}

/// Whether the field point lies on the edge from (ax, ay) to (bx, by) itself, its corners
/// included: within the floor distance of the edge's line, with its foot between the ends (to
/// the same floor). There the edge's logarithms are left out, as the guard on a vanishing
/// logarithm does. The test uses only the edge's two ends, taken either way round, so the two
/// triangles that share an edge decide alike and their shares along it still cancel.
bool onEdgeSegment(double ax, double ay, double bx, double by, double x, double y, double z)
{
    const double ex = bx - ax, ey = by - ay;
    const double len = std::hypot(ex, ey);
    const double floor = kEdgeLineFloor * len;
    const double across = (ex * (y - ay) - ey * (x - ax)) / len;
    const double along = (ex * (x - ax) + ey * (y - ay)) / len;
    return across * across + z * z <= floor * floor && along >= -floor && along <= len + floor;
}

/// One edge end's share of the solid angle a polygon subtends at a point at height z: δ is the
/// offset of the point's foot from the edge's line (positive inside), s the distance along the
/// edge from the foot to this end, r the distance from the point to the end. It is
/// sgn(z)·(atan(s/δ) − atan(|z|·s/(δ·r))), the plane angle of the end less its part hidden by
/// the height, combined into one arctangent that stays accurate and continuous as δ → 0.
double endSolidAngle(double delta, double s, double r, double z)
{
    const double az = std::fabs(z);
    const double num = s * delta * (delta * delta + s * s);
    const double den = (r + az) * (delta * delta * r + az * s * s);
    if (den == 0.0)
        return 0.0;  // the foot at the corner itself: the share tends to 0
    const double share = std::atan(num / den);
    return z < 0.0 ? -share : share;
}

/// One edge's share of the solid angle the triangle subtends at (x, y, z): the edge runs from
/// (ax, ay) to (bx, by) anticlockwise round the triangle. δ and s are taken directly, so the
/// share stays accurate next to the edge, and the edge shared by two coplanar triangles gives
/// them equal and opposite shares.
double edgeSolidAngle(double ax, double ay, double bx, double by, double x, double y, double z)
{
    const double ex = bx - ax, ey = by - ay;
    const double len = std::hypot(ex, ey);
    const double tx = ex / len, ty = ey / len;
    const double delta = tx * (y - ay) - ty * (x - ax);
    const double sa = tx * (ax - x) + ty * (ay - y), sb = tx * (bx - x) + ty * (by - y);
    const double ra = std::sqrt((ax - x) * (ax - x) + (ay - y) * (ay - y) + z * z);
    const double rb = std::sqrt((bx - x) * (bx - x) + (by - y) * (by - y) + z * z);
    return endSolidAngle(delta, sb, rb, z) - endSolidAngle(delta, sa, ra, z);
}

/// The normal component, without the factor σ/(4π), of the triangle (0, 0), (x2, 0), (x3, y3)
/// with y3 > 0: the solid angle it subtends at (x, y, z), signed by the side of the point.
double normalComponent(double x2, double x3, double y3, double x, double y, double z)
{
    return edgeSolidAngle(0.0, 0.0, x2, 0.0, x, y, z) + edgeSolidAngle(x2, 0.0, x3, y3, x, y, z) +
           edgeSolidAngle(x3, y3, 0.0, 0.0, x, y, z);
}

/// Quantities of a sloped edge: from its slope m, the base abscissa xb of its line, its length
/// and P; d2 is the squared distance from P to the line.
struct SlopedEdge {
    double m, q, rho, beta, gamma, d2;
};

SlopedEdge slopedEdge(double m, double xb, double length, double x, double y, double z)
{
    const double mm = m * m;
    SlopedEdge e;
    e.m = m;
    e.q = std::sqrt(1.0 + mm);
    e.rho = std::sqrt((1.0 + mm) / mm);
    e.beta = ((xb - x) * m + y) / mm;
    e.gamma = (x - xb) * mm - y * m;
    e.d2 = lineDistance2((m * (x - xb) - y) / e.q, z, length);
    return e;
}

} // namespace

Vec3 TriangleKernelGeneral(double X2, double Y2, double X3, double Y3, double x, double y, double z,
                           double sigma)
{
    const double c = sigma * kInvFourPi;
    const SlopedEdge e1 = slopedEdge(Y3 / X3, 0.0, std::hypot(X3, Y3), x, y, z);
    const SlopedEdge e2 = slopedEdge((Y3 - Y2) / (X3 - X2), X2, std::hypot(X3 - X2, Y3 - Y2), x, y, z);
    const double base = lineDistance2(y, z, std::hypot(X2, Y2));
    const bool on1 = onEdgeSegment(0.0, 0.0, X3, Y3, x, y, z);
    const bool on2 = onEdgeSegment(X2, Y2, X3, Y3, x, y, z);
    const bool onBase = onEdgeSegment(0.0, 0.0, X2, Y2, x, y, z);
    auto L1 = [&](double a, double b, double beta, double rho) { return on1 ? 0.0 : EdgeLogTerm(a, b, z, beta, rho, e1.d2); };
    auto L2 = [&](double a, double b, double beta, double rho) { return on2 ? 0.0 : EdgeLogTerm(a, b, z, beta, rho, e2.d2); };
    auto LB = [&](double a, double b) { return onBase ? 0.0 : EdgeLogTerm(a, b, z, 0.0, 1.0, base); };

    const double hx = (L2(Y3 - y, X3 - x, e2.beta, e2.rho) - L2(-y, X2 - x, e2.beta, e2.rho)) / e2.rho +
                      (L1(-y, 0.0 - x, e1.beta, e1.rho) - L1(Y3 - y, X3 - x, e1.beta, e1.rho)) / e1.rho;
    const double hy = (L2(X2 - x, y, e2.gamma, e2.q) - L2(X3 - x, (X3 - X2) * e2.m - y, e2.gamma, e2.q)) / e2.q +
                      (L1(X3 - x, X3 * e1.m - y, e1.gamma, e1.q) - L1(0.0 - x, y, e1.gamma, e1.q)) / e1.q -
                      LB(X2 - x, y) + LB(0.0 - x, y);
    const double hz = std::fabs(z) > kTriangleInPlane ? normalComponent(X2, X3, Y3, x, y, z) : 0.0;
    return {c * hx, c * hy, c * hz};
}

Vec3 TriangleKernelRightAtV1(double X2, double Y2, double X3, double Y3, double x, double y,
                             double z, double sigma)
{
    const double c = sigma * kInvFourPi;
    const SlopedEdge e2 = slopedEdge((Y3 - Y2) / (X3 - X2), X2, std::hypot(X3 - X2, Y3 - Y2), x, y, z);
    const double base = lineDistance2(y, z, std::hypot(X2, Y2));
    const double side = lineDistance2(x, z, std::hypot(X3, Y3));  // V1V3, taken over V1
    // Whether P is on an edge is judged on the true corners, as a neighbour sharing the edge sees them.
    const bool on2 = onEdgeSegment(X2, Y2, X3, Y3, x, y, z);
    const bool onBase = onEdgeSegment(0.0, 0.0, X2, Y2, x, y, z);
    const bool onSide = onEdgeSegment(0.0, 0.0, X3, Y3, x, y, z);
    auto L2 = [&](double a, double b, double beta, double rho) { return on2 ? 0.0 : EdgeLogTerm(a, b, z, beta, rho, e2.d2); };
    auto LB = [&](double a, double b) { return onBase ? 0.0 : EdgeLogTerm(a, b, z, 0.0, 1.0, base); };
    auto LS = [&](double a, double b) { return onSide ? 0.0 : EdgeLogTerm(a, b, z, 0.0, 1.0, side); };

    const double hx = (L2(Y3 - y, 0.0 - x, e2.beta, e2.rho) - L2(-y, X2 - x, e2.beta, e2.rho)) / e2.rho -
                      LS(Y3 - y, 0.0 - x) + LS(-y, 0.0 - x);
    const double hy = (L2(X2 - x, y, e2.gamma, e2.q) - L2(0.0 - x, (0.0 - X2) * e2.m - y, e2.gamma, e2.q)) / e2.q -
                      LB(X2 - x, y) + LB(0.0 - x, y);
    // The apex where the line of V2V3 meets the perpendicular through V1, so that the edge V2V3
    // keeps its own line (the one the neighbouring triangle of a face shares).
    const double hz = std::fabs(z) > kTriangleInPlane ? normalComponent(X2, 0.0, -X2 * e2.m, x, y, z) : 0.0;
    return {c * hx, c * hy, c * hz};
}

Vec3 TriangleKernelRightAtV2(double X2, double Y2, double X3, double Y3, double x, double y,
                             double z, double sigma)
{
    const double c = sigma * kInvFourPi;
    const SlopedEdge e1 = slopedEdge(Y3 / X3, 0.0, std::hypot(X3, Y3), x, y, z);
    const double base = lineDistance2(y, z, std::hypot(X2, Y2));
    const double side = lineDistance2(X2 - x, z, std::hypot(X3 - X2, Y3 - Y2));  // V2V3, over V2
    const bool on1 = onEdgeSegment(0.0, 0.0, X3, Y3, x, y, z);
    const bool onBase = onEdgeSegment(0.0, 0.0, X2, Y2, x, y, z);
    const bool onSide = onEdgeSegment(X2, Y2, X3, Y3, x, y, z);
    auto L1 = [&](double a, double b, double beta, double rho) { return on1 ? 0.0 : EdgeLogTerm(a, b, z, beta, rho, e1.d2); };
    auto LB = [&](double a, double b) { return onBase ? 0.0 : EdgeLogTerm(a, b, z, 0.0, 1.0, base); };
    auto LS = [&](double a, double b) { return onSide ? 0.0 : EdgeLogTerm(a, b, z, 0.0, 1.0, side); };

    const double hx = (L1(-y, 0.0 - x, e1.beta, e1.rho) - L1(Y3 - y, X2 - x, e1.beta, e1.rho)) / e1.rho -
                      LS(-y, X2 - x) + LS(Y3 - y, X2 - x);
    const double hy = (L1(X2 - x, X3 * e1.m - y, e1.gamma, e1.q) - L1(0.0 - x, y, e1.gamma, e1.q)) / e1.q -
                      LB(X2 - x, y) + LB(0.0 - x, y);
    // The apex where the line of V1V3 meets the perpendicular through V2 (as above).
    const double hz = std::fabs(z) > kTriangleInPlane ? normalComponent(X2, X2, X2 * e1.m, x, y, z) : 0.0;
    return {c * hx, c * hy, c * hz};
}

Vec3 TriangleKernel(const Frame3& frame, const Vec3& v1, const Vec3& v2, const Vec3& v3,
                    const Vec3& p, double sigma)
{
    const Vec3& u = frame[0];
    const Vec3& v = frame[1];
    const Vec3& n = frame[2];
    const Vec3 d21 = v2 - v1, d31 = v3 - v1, dp = p - v1;
    const double X2 = dot(u, d21), Y2 = dot(v, d21);
    const double X3 = dot(u, d31), Y3 = dot(v, d31);
    // A triangle without area (coincident or collinear corners) carries no charge; its frame
    // is not defined either, so the comparisons also reject NaN frames.
    if (!(X2 > 0.0) || !(Y3 > 0.0))
        return {};
    const double x = dot(u, dp), y = dot(v, dp), z = dot(n, dp);
    const Vec3 d32 = v3 - v2;
    const double tau = kTriangleCaseFactor * (dot(d21, d21) + dot(d31, d31) + dot(d32, d32));

    Vec3 h;
    if (std::fabs(X3) <= tau)
        h = TriangleKernelRightAtV1(X2, Y2, X3, Y3, x, y, z, sigma);
    else if (std::fabs(X3 - X2) <= tau)
        h = TriangleKernelRightAtV2(X2, Y2, X3, Y3, x, y, z, sigma);
    else
        h = TriangleKernelGeneral(X2, Y2, X3, Y3, x, y, z, sigma);
    return {u.x * h.x + v.x * h.y + n.x * h.z, u.y * h.x + v.y * h.y + n.y * h.z,
            u.z * h.x + v.z * h.y + n.z * h.z};
}

Vec3 RectangleKernel(double x, double y, double z, double a, double b, double sigma)
{
    Vec3 h;
    detail::rectangleField(x, y, z, a, b, sigma * kInvFourPiSingle, h.x, h.y, h.z);
    return h;
}

} // namespace kv::solver
