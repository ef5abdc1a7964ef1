/*
 * Finds materials by id with a linear first-match search; kind and value fall back to 0 when no
 * entry matches.
 */
#include "Solver/core/MaterialLookup.h"

#include <algorithm>

namespace kv::solver {

const MaterialEntry* FindMaterial(const MaterialTable& table, int id)
{
    // last is capped by the vector size, so the loop stays inside the stored entries even if
    // materialCount is larger. Slot 0 is skipped.
    const int last = std::min<int>(table.materialCount, static_cast<int>(table.entry.size()) - 1);
    for (int k = 1; k <= last; ++k)
        if (table.entry[k].id == id)
            return &table.entry[k];
    return nullptr;
}

int MaterialKindOf(const MaterialTable& table, int id)
{
    const MaterialEntry* m = FindMaterial(table, id);
    return m ? m->kind : 0;
}

double MaterialValueOf(const MaterialTable& table, int id)
{
    const MaterialEntry* m = FindMaterial(table, id);
    return m ? m->value : 0.0;
}

} // namespace kv::solver
