#pragma once
// The rectangle kernel's arithmetic, shared by the single-face routine and the batched one.
// Written without branches (both sides of every choice are computed and one is selected), so
// that a loop over many rectangles calling it vectorises. Not part of the public interface.
#include "Solver/core/FaceKernels.h"

#include <cmath>

namespace kv::solver::detail {

/// w + R for one corner of a rectangle edge, w the offset along the edge and R the distance to
/// the corner, as the fraction num/den. Where w is close to −R the sum cancels: on and near
/// the edge's line beyond the corner it is rounding noise, or exactly 0, and the field there
/// came out wrong or was dropped. There it is taken as d²/(R − w), d² being the squared
/// distance to the edge's line (held at a small floor), which both corners of the edge share,
/// so that on the line the two cancel exactly in the ratio of the logarithm. Kept as a
/// fraction so that the ratio of the four sums of a component takes one division.
struct CornerSum {
    double num, den;
};

[[gnu::always_inline]] inline CornerSum cornerSum(double w, double r, double lineDist2)
{
    const bool direct = w >= -0.5 * r;
    return {direct ? w + r : lineDist2, direct ? 1.0 : r - w};
}

/// The ratio (s0·s1)/(s2·s3) of four corner sums, and whether neither product is 0.
[[gnu::always_inline]] inline double cornerRatio(CornerSum s0, CornerSum s1, CornerSum s2, CornerSum s3,
                                                 bool& finite)
{
    const double top = s0.num * s1.num, bottom = s2.num * s3.num;
    finite = (top != 0.0) & (bottom != 0.0);
    return (top * (s2.den * s3.den)) / ((s0.den * s1.den) * bottom);
}

[[gnu::always_inline]] inline double maxOf(double a, double b) { return a < b ? b : a; }
[[gnu::always_inline]] inline double minOf(double a, double b) { return b < a ? b : a; }

/// Field of the rectangle [−a, a] × [−b, b] at (x, y, z) in its own axes, c = σ/(4π).
[[gnu::always_inline]] inline void rectangleField(double x, double y, double z, double a, double b, double c, double& hx,
                           double& hy, double& hz)
{
    const double xp = x + a, xm = x - a, yp = y + b, ym = y - b;
    const double zz = z * z;
    const double r1 = std::sqrt(xp * xp + yp * yp + zz);
    const double r2 = std::sqrt(xp * xp + ym * ym + zz);
    const double r3 = std::sqrt(xm * xm + yp * yp + zz);
    const double r4 = std::sqrt(xm * xm + ym * ym + zz);

    // Each edge's two corners share one squared distance to the edge's line (see cornerSum).
    const double floorX = kEdgeLineFloor * 2.0 * b, floorY = kEdgeLineFloor * 2.0 * a;
    const double floorX2 = floorX * floorX, floorY2 = floorY * floorY;
    const double lineXp = maxOf(xp * xp + zz, floorX2), lineXm = maxOf(xm * xm + zz, floorX2);
    const double lineYp = maxOf(yp * yp + zz, floorY2), lineYm = maxOf(ym * ym + zz, floorY2);

    // On an edge (corners included) one corner sum of that edge vanishes, and then the whole
    // component across the edge is 0. The sums above hold the floor there instead, so the edge
    // is recognised by the floor distance to its line and by the edge's extent.
    const bool onEdgeX = (minOf(xp * xp, xm * xm) + zz <= floorX2) & (std::fabs(y) <= b + floorX);
    const bool onEdgeY = (minOf(yp * yp, ym * ym) + zz <= floorY2) & (std::fabs(x) <= a + floorY);

    bool finiteX, finiteY;
    const double ratioX = cornerRatio(cornerSum(ym, r2, lineXp), cornerSum(yp, r3, lineXm),
                                      cornerSum(ym, r4, lineXm), cornerSum(yp, r1, lineXp), finiteX);
    const bool useX = !onEdgeX & finiteX;
    const double logX = std::log(useX ? ratioX : 1.0);
    hx = useX ? c * logX : 0.0;

    const double ratioY = cornerRatio(cornerSum(xm, r3, lineYp), cornerSum(xp, r2, lineYm),
                                      cornerSum(xm, r4, lineYm), cornerSum(xp, r1, lineYp), finiteY);
    const bool useY = !onEdgeY & finiteY;
    const double logY = std::log(useY ? ratioY : 1.0);
    hy = useY ? c * logY : 0.0;

    // In the plane the normal component is 0; a stand-in height keeps the unused lanes finite.
    const bool useZ = std::fabs(z) > kRectangleInPlane;
    const double zs = useZ ? z : 1.0;
    const double angles = std::atan(xp * yp / (zs * r1)) - std::atan(xp * ym / (zs * r2)) -
                          std::atan(xm * yp / (zs * r3)) + std::atan(xm * ym / (zs * r4));
    hz = useZ ? c * angles : 0.0;
}

} // namespace kv::solver::detail
