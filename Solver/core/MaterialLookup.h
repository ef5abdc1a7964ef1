#pragma once
// The material lookups of the field and moment routines. They search the table in order and
// take the first entry with the id; the tables are small, so no search structure is kept.
#include "Solver/core/MaterialTable.h"

namespace kv::solver {

/// The first entry with `id`, or nullptr when no material has it.
const MaterialEntry* FindMaterial(const MaterialTable& table, int id);
/// MaterialKind of the material; 0 when no material has the id.
int MaterialKindOf(const MaterialTable& table, int id);
/// Stored value of the material (coefficient or remanence); 0.0 when no material has the id.
double MaterialValueOf(const MaterialTable& table, int id);

} // namespace kv::solver
