#include "Solver/core/FaceKernels.h"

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

/// The edge angle term of the normal component for an edge of slope m; q = √(1 + m²).
double edgeAngle(double m, double q, double g, double f, double z)
{
    const double m2 = m * m;
    const double r = std::sqrt(m2 * (f * f + z * z) + g * g);
    const double num = -(g * q + r) * z;
    const double den = (m2 * f + r * q + g) * f + m2 * z * z;
    return std::atan2(num, den);
}

/// Squared distance of the field point from an edge's line: `across` is its offset in the
/// plane, z its height. Within a fraction kEdgeLineFloor of the edge's length the point counts
/// as on the line, so that the edge shared by two triangles gives both the same value.
double lineDistance2(double across, double z, double edgeLength)
{
    const double floor = kEdgeLineFloor * edgeLength;
    return std::max(across * across + z * z, floor * floor);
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
    auto L1 = [&](double a, double b, double beta, double rho) { return EdgeLogTerm(a, b, z, beta, rho, e1.d2); };
    auto L2 = [&](double a, double b, double beta, double rho) { return EdgeLogTerm(a, b, z, beta, rho, e2.d2); };
    auto LB = [&](double a, double b) { return EdgeLogTerm(a, b, z, 0.0, 1.0, base); };

    const double hx = (L2(Y3 - y, X3 - x, e2.beta, e2.rho) - L2(-y, X2 - x, e2.beta, e2.rho)) / e2.rho +
                      (L1(-y, 0.0 - x, e1.beta, e1.rho) - L1(Y3 - y, X3 - x, e1.beta, e1.rho)) / e1.rho;
    const double hy = (L2(X2 - x, y, e2.gamma, e2.q) - L2(X3 - x, (X3 - X2) * e2.m - y, e2.gamma, e2.q)) / e2.q +
                      (L1(X3 - x, X3 * e1.m - y, e1.gamma, e1.q) - L1(0.0 - x, y, e1.gamma, e1.q)) / e1.q -
                      LB(X2 - x, y) + LB(0.0 - x, y);
    double hz = 0.0;
    if (std::fabs(z) > kTriangleInPlane) {
        const double m1 = e1.m, m2 = e2.m;
        hz = SignOf(m1) * (edgeAngle(m1, e1.q, -m1 * x, -y, z) - edgeAngle(m1, e1.q, Y3 - m1 * x, Y3 - y, z)) -
             SignOf(m2) * (edgeAngle(m2, e2.q, (X2 - x) * m2, -y, z) -
                           edgeAngle(m2, e2.q, Y3 + (X2 - x) * m2, Y3 - y, z));
    }
    return {c * hx, c * hy, c * hz};
}

Vec3 TriangleKernelRightAtV1(double X2, double Y2, double X3, double Y3, double x, double y,
                             double z, double sigma)
{
    const double c = sigma * kInvFourPi;
    const SlopedEdge e2 = slopedEdge((Y3 - Y2) / (X3 - X2), X2, std::hypot(X3 - X2, Y3 - Y2), x, y, z);
    const double base = lineDistance2(y, z, std::hypot(X2, Y2));
    const double side = lineDistance2(x, z, std::hypot(X3, Y3));  // V1V3, taken over V1
    auto L2 = [&](double a, double b, double beta, double rho) { return EdgeLogTerm(a, b, z, beta, rho, e2.d2); };
    auto LB = [&](double a, double b) { return EdgeLogTerm(a, b, z, 0.0, 1.0, base); };
    auto LS = [&](double a, double b) { return EdgeLogTerm(a, b, z, 0.0, 1.0, side); };

    const double hx = (L2(Y3 - y, 0.0 - x, e2.beta, e2.rho) - L2(-y, X2 - x, e2.beta, e2.rho)) / e2.rho -
                      LS(Y3 - y, 0.0 - x) + LS(-y, 0.0 - x);
    const double hy = (L2(X2 - x, y, e2.gamma, e2.q) - L2(0.0 - x, (0.0 - X2) * e2.m - y, e2.gamma, e2.q)) / e2.q -
                      LB(X2 - x, y) + LB(0.0 - x, y);
    double hz = 0.0;
    if (std::fabs(z) > kTriangleInPlane) {
        const double m2 = e2.m;
        const double r1 = std::sqrt(x * x + y * y + z * z);
        const double r3 = std::sqrt(x * x + (Y3 - y) * (Y3 - y) + z * z);
        hz = SignOf(m2) * (edgeAngle(m2, e2.q, Y3 + (X2 - x) * m2, Y3 - y, z) -
                           edgeAngle(m2, e2.q, (X2 - x) * m2, -y, z)) -
             std::atan((0.0 - x) * y / (z * r1)) - std::atan((0.0 - x) * (Y3 - y) / (z * r3));
    }
    return {c * hx, c * hy, c * hz};
}

Vec3 TriangleKernelRightAtV2(double X2, double Y2, double X3, double Y3, double x, double y,
                             double z, double sigma)
{
    const double c = sigma * kInvFourPi;
    const SlopedEdge e1 = slopedEdge(Y3 / X3, 0.0, std::hypot(X3, Y3), x, y, z);
    const double base = lineDistance2(y, z, std::hypot(X2, Y2));
    const double side = lineDistance2(X2 - x, z, std::hypot(X3 - X2, Y3 - Y2));  // V2V3, over V2
    auto L1 = [&](double a, double b, double beta, double rho) { return EdgeLogTerm(a, b, z, beta, rho, e1.d2); };
    auto LB = [&](double a, double b) { return EdgeLogTerm(a, b, z, 0.0, 1.0, base); };
    auto LS = [&](double a, double b) { return EdgeLogTerm(a, b, z, 0.0, 1.0, side); };

    const double hx = (L1(-y, 0.0 - x, e1.beta, e1.rho) - L1(Y3 - y, X2 - x, e1.beta, e1.rho)) / e1.rho -
                      LS(-y, X2 - x) + LS(Y3 - y, X2 - x);
    const double hy = (L1(X2 - x, X3 * e1.m - y, e1.gamma, e1.q) - L1(0.0 - x, y, e1.gamma, e1.q)) / e1.q -
                      LB(X2 - x, y) + LB(0.0 - x, y);
    double hz = 0.0;
    if (std::fabs(z) > kTriangleInPlane) {
        const double m1 = e1.m;
        const double dx = X2 - x;
        const double r3 = std::sqrt(dx * dx + (Y3 - y) * (Y3 - y) + z * z);
        const double r2 = std::sqrt(dx * dx + y * y + z * z);
        hz = SignOf(m1) * (edgeAngle(m1, e1.q, -m1 * x, -y, z) - edgeAngle(m1, e1.q, Y3 - m1 * x, Y3 - y, z)) +
             std::atan(dx * (Y3 - y) / (z * r3)) + std::atan(dx * y / (z * r2));
    }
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
    const double c = sigma * kInvFourPiSingle;
    const double xp = x + a, xm = x - a, yp = y + b, ym = y - b;
    const double zz = z * z;
    const double r1 = std::sqrt(xp * xp + yp * yp + zz);
    const double r2 = std::sqrt(xp * xp + ym * ym + zz);
    const double r3 = std::sqrt(xm * xm + yp * yp + zz);
    const double r4 = std::sqrt(xm * xm + ym * ym + zz);

    double hx = 0.0;
    const double p0 = (ym + r2) * (yp + r3), p1 = (ym + r4) * (yp + r1);
    if (p0 != 0.0 && p1 != 0.0)
        hx = c * std::log(p0 / p1);
    double hy = 0.0;
    const double q0 = (xm + r3) * (xp + r2), q1 = (xm + r4) * (xp + r1);
    if (q0 != 0.0 && q1 != 0.0)
        hy = c * std::log(q0 / q1);
    double hz = 0.0;
    if (std::fabs(z) > kRectangleInPlane)
        hz = c * (std::atan(xp * yp / (z * r1)) - std::atan(xp * ym / (z * r2)) -
                  std::atan(xm * yp / (z * r3)) + std::atan(xm * ym / (z * r4)));
    return {hx, hy, hz};
}

} // namespace kv::solver
