/*
 * Gives the material kind for a material number from the kinds array (entry number − 1), directly
 * or through a solver material table with the same lookup; numbers outside 1..NM give 0.
 */
#include "FieldDll/MateDll.h"

namespace kv::fielddll {

std::int16_t MaterialKindAt(std::span<const std::int16_t> kinds, int number)
{
    if (number < 1 || static_cast<std::size_t>(number) > kinds.size())
        return 0;
    return kinds[static_cast<std::size_t>(number) - 1];
}

solver::MaterialTable MaterialTableOfKinds(std::span<const std::int16_t> kinds)
{
    solver::MaterialTable table;
    table.materialCount = static_cast<int>(kinds.size());
    // Entry 0 is left default, so entry m is material m.
    table.entry.resize(kinds.size() + 1);
    for (std::size_t m = 1; m <= kinds.size(); ++m) {
        table.entry[m].id = static_cast<int>(m);
        table.entry[m].kind = kinds[m - 1];
    }
    return table;
}

} // namespace kv::fielddll
