#pragma once
// The frame of a charged triangle, for the kernel tests.
#include "Solver/core/FaceKernels.h"

namespace kv::solver::testing {

/// The triangle frame as the element set-up builds it: u along V1V2, v towards V3, n = u × v.
inline Frame3 frameOf(const Vec3& a, const Vec3& b, const Vec3& c)
{
    const Vec3 e1 = b - a, e2 = c - a;
    const Vec3 u = e1 * (1.0 / norm(e1));
    const Vec3 w = e2 - dot(u, e2) * u;
    const Vec3 v = w * (1.0 / norm(w));
    return {u, v, cross(u, v)};
}

} // namespace kv::solver::testing
