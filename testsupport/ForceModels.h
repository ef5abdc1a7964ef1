#pragma once
// Small models for the force tests and benchmarks, built in memory: current bars, a ring
// coil around its axis, uniformly magnetised blocks. Materials: kConductorMaterial (kind 1,
// carries current), kMagnetMaterial (kind 7, fixed magnetisation), kIronMaterial (kind 3).
#include "Solver/core/ComModul.h"
#include "testsupport/FieldModels.h"

#include <vector>

namespace kv::solver::testing {

inline constexpr int kConductorMaterial = 1;
inline constexpr int kMagnetMaterial = 2;
inline constexpr int kIronMaterial = 3;

/// Adds the three materials to a builder.
void addForceMaterials(FieldModelBuilder& b);

/// Box elements (type 4) filling [lo, hi] in nx × ny × nz, all of one group and material.
void addBlock(FieldModelBuilder& b, const Vec3& lo, const Vec3& hi, int nx, int ny, int nz, int group,
              int material, int type = 4);

/// A flat ring coil around the z axis: `sectors` hexahedra around, split in nr radially and
/// nz axially, between radii r1 and r2 and heights z1 and z2. Sector k is group
/// firstGroup + k with current density j0 along the tangent at the sector's middle angle.
/// The current is divergence-free: across every face it passes, its normal component is the
/// same on both sides. Returns the groups used.
std::vector<int> addRingCoil(FieldModelBuilder& b, int sectors, int nr, int nz, double r1, double r2, double z1,
                             double z2, double j0, int firstGroup);

/// Gives element e the uniform magnetisation μ0·M = m and the matching face charges n_f·m,
/// as the per-element results would.
void magnetise(ComModul& model, int e, const Vec3& m);

/// The sum of a force list's vectors.
Vec3 sumOf(const std::vector<IndexedVector>& list);

} // namespace kv::solver::testing
