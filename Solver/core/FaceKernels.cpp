#include "Solver/core/FaceKernels.h"

#include "Solver/core/RectangleCore.h"
#include "Solver/core/TriangleCore.h"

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

using namespace detail;

Vec3 frameField(const TriangleShape& t, TriangleCase kind, double x, double y, double z, double sigma)
{
    const double c = sigma * kInvFourPi;
    Vec3 h;
    switch (kind) {
    case kRightAtV1: triangleRightAtV1(t, x, y, z, c, h.x, h.y, h.z); break;
    case kRightAtV2: triangleRightAtV2(t, x, y, z, c, h.x, h.y, h.z); break;
    default: triangleGeneral(t, x, y, z, c, h.x, h.y, h.z); break;
    }
    return h;
}

} // namespace

Vec3 TriangleKernelGeneral(double X2, double Y2, double X3, double Y3, double x, double y, double z,
                           double sigma)
{
    return frameField(triangleShape(X2, Y2, X3, Y3, kGeneral), kGeneral, x, y, z, sigma);
}

Vec3 TriangleKernelRightAtV1(double X2, double Y2, double X3, double Y3, double x, double y,
                             double z, double sigma)
{
    return frameField(triangleShape(X2, Y2, X3, Y3, kRightAtV1), kRightAtV1, x, y, z, sigma);
}

Vec3 TriangleKernelRightAtV2(double X2, double Y2, double X3, double Y3, double x, double y,
                             double z, double sigma)
{
    return frameField(triangleShape(X2, Y2, X3, Y3, kRightAtV2), kRightAtV2, x, y, z, sigma);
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
    const TriangleCase kind = TriangleCaseOf(v1, v2, v3, X2, X3);
    const Vec3 h = frameField(triangleShape(X2, Y2, X3, Y3, kind), kind, x, y, z, sigma);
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
