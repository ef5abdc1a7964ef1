// The material-kind lookup the library hands to the shared field routines: the kind of a
// material by its number, 0 for a number outside the material table.
#include "FieldDll/MateDll.h"
#include "Solver/core/MaterialLookup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kv::fielddll {
namespace {

TEST(MaterialKindAt, ReadsTheKindByNumberAndGivesZeroOutsideTheMaterials)
{
    const std::vector<std::int16_t> kinds{3, 0, 7, 10};
    const solver::MaterialTable table = MaterialTableOfKinds(kinds);
    const struct {
        int number;
        std::int16_t kind;
    } cases[] = {{-1, 0}, {0, 0}, {1, 3}, {2, 0}, {3, 7}, {4, 10}, {5, 0}, {1 << 30, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(MaterialKindAt(kinds, c.number), c.kind);
        // The table the shared field routines search gives the same kinds.
        EXPECT_EQ(solver::MaterialKindOf(table, c.number), c.kind);
    }
    EXPECT_EQ(MaterialKindAt({}, 1), 0);
}

} // namespace
} // namespace kv::fielddll
