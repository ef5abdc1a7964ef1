#pragma once
// 3 × 3 determinants and the Cramer solve the box and quadrilateral routines use to turn a
// field given along three (possibly skew) axes back into model axes.
#include "Solver/core/Vec3.h"

#include <cmath>

namespace kv::solver {

/// Determinant of the matrix with rows a, b, c: a · (b × c), expanded along the first row.
inline double Det3Rows(const Vec3& a, const Vec3& b, const Vec3& c)
{
    return a.x * (b.y * c.z - b.z * c.y) + a.y * (b.z * c.x - b.x * c.z) + a.z * (b.x * c.y - b.y * c.x);
}

/// The vector H with u1·H = g.x, u2·H = g.y, u3·H = g.z, by Cramer's rule. Axes that do not
/// span space (zero or non-finite determinant) give zero: such an element has no volume.
inline Vec3 SolveRows(const Vec3& u1, const Vec3& u2, const Vec3& u3, const Vec3& g)
{
    const double d = Det3Rows(u1, u2, u3);
    if (d == 0.0 || !std::isfinite(d))
        return {};
    const double inv = 1.0 / d;
    return {Det3Rows({g.x, u1.y, u1.z}, {g.y, u2.y, u2.z}, {g.z, u3.y, u3.z}) * inv,
            Det3Rows({u1.x, g.x, u1.z}, {u2.x, g.y, u2.z}, {u3.x, g.z, u3.z}) * inv,
            Det3Rows({u1.x, u1.y, g.x}, {u2.x, u2.y, g.y}, {u3.x, u3.y, g.z}) * inv};
}

} // namespace kv::solver
