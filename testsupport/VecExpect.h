#pragma once
// Component-wise comparison of vectors in tests.
#include "Solver/core/Vec3.h"

#include <gtest/gtest.h>

namespace kv::solver::testing {

/// Each component of `got` within `tol` of the same component of `want`.
inline void expectVecNear(const Vec3& got, const Vec3& want, double tol)
{
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

} // namespace kv::solver::testing
