#pragma once
// The field library's material-kind lookup. The solver searches its material table for a
// material number; the library is handed the kinds directly, indexed by material number.
#include "Solver/core/MaterialTable.h"

#include <cstdint>
#include <span>

namespace kv::fielddll {

/// MaterialKind of material `number`: kinds[number − 1] (kinds holds materials 1..NM in
/// order); 0 for a number outside 1..NM, as an unknown material is for the solver.
std::int16_t MaterialKindAt(std::span<const std::int16_t> kinds, int number);

/// A material table with entry m (1..NM) numbered m and of kind kinds[m − 1], so that the
/// shared field routines' lookup (MaterialKindOf) gives exactly MaterialKindAt.
solver::MaterialTable MaterialTableOfKinds(std::span<const std::int16_t> kinds);

} // namespace kv::fielddll
