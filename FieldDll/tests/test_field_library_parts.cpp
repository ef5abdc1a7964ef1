// The library's own pieces: the material-kind lookup by material number and the library's
// summation of element volumes.
#include "FieldDll/MateDll.h"
#include "FieldDll/ModuleData.h"
#include "Solver/core/Geometry.h"
#include "Solver/core/MaterialLookup.h"
#include "Solver/tests/support/FieldModels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kv::fielddll {
namespace {

using solver::Corners;
using solver::Vec3;

// MaterialKindAt and the solver's MaterialKindOf must agree. Material numbers count from 1, so
// number 1 reads kinds[0] = 3 and number 4 reads kinds[3] = 10. The numbers −1, 0, 5 and 1 << 30
// lie outside the four materials and give 0.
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
    // An empty kind list has no materials, so even number 1 gives 0.
    EXPECT_EQ(MaterialKindAt({}, 1), 0);
}

// Rounds a double to float and back, so the expected sums below carry the same single-precision
// rounding as the library's.
double single(double v) { return static_cast<float>(v); }

// Volume of the tetrahedron on corners a, b, d and e, counted from 1 as the solver numbers them.
double part(const Corners& c, int a, int b, int d, int e)
{
    return solver::TetraVolume(c[a], c[b], c[d], c[e]);
}

/// A hexahedron whose tetrahedra have volumes no float holds exactly.
Corners oddHexahedron()
{
    Corners c = solver::testing::BoxCorners({0.1, 0.2, 0.3}, {0.1 + 1.0 / 3, 0.2 + 1.0 / 7, 0.3 + 1.0 / 11});
    c[8] += Vec3{0.013, 0.029, 0.017};
    c[2] += Vec3{-0.011, 0.003, 0.007};
    return c;
}

TEST(LibraryVolume, AddsTheLastPartFirstAndTheOthersInSinglePrecision)
{
    const Corners h = oddHexahedron();
    // The first tetrahedron is added at full precision and each of the other five is rounded to
    // float, added left to right. EXPECT_EQ then demands the library's exact bits, so any change
    // of split or order fails.
    const double hexa = part(h, 3, 1, 7, 6) + single(part(h, 1, 2, 3, 6)) +
                        single(part(h, 5, 7, 6, 1)) + single(part(h, 6, 8, 2, 3)) +
                        single(part(h, 8, 6, 7, 3)) + single(part(h, 4, 3, 2, 8));
    // Types 1, 4, 5 and 8 are all split as the same six-tetrahedron hexahedron.
    for (int type : {1, 4, 5, 8})
        EXPECT_EQ(LibraryVolume(type, h), hexa) << "type " << type;

    Corners p{};
    p[1] = {0, 0, 0};
    p[2] = {1.0 / 3, 0, 0};
    p[3] = {0.05, 1.0 / 7, 0};
    p[4] = {0.01, 0.02, 1.0 / 11};
    p[5] = p[2] + p[4];
    // Corner 6 is shifted by 0.003 in x, so the top triangle is not a pure translate of the base.
    p[6] = p[3] + p[4] + Vec3{0.003, 0, 0};
    const double prism = part(p, 1, 2, 5, 6) + single(part(p, 4, 5, 6, 1)) + single(part(p, 1, 2, 3, 6));
    EXPECT_EQ(LibraryVolume(2, p), prism);
    EXPECT_EQ(LibraryVolume(6, p), prism);

    // Type 3 is one tetrahedron at full precision. Type 101 has no volume and gives 0.
    EXPECT_EQ(LibraryVolume(3, p), part(p, 1, 2, 3, 4));
    EXPECT_EQ(LibraryVolume(101, h), 0.0);

    // The rounding stays within single precision of the solver's volume.
    solver::NodeArrays nodes;
    nodes.nodeCount = 8;
    // The corners are copied with their unused slot 0, and nodeIndexOf maps node s to index s, so
    // element slot s reads h[s].
    nodes.nodeXyz.assign(h.begin(), h.end());
    nodes.nodeIndexOf = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    solver::Element el;
    el.type = 1;
    for (int s = 1; s <= 8; ++s)
        el.nodes[s] = s;
    solver::ComputeElementGeometry(nodes, el);
    // The rounding must make the library's volume differ from the solver's, yet stay within a
    // relative 1e-7, about single precision.
    EXPECT_NE(LibraryVolume(1, h), el.volume);
    EXPECT_NEAR(LibraryVolume(1, h), el.volume, 1e-7 * el.volume);
}

} // namespace
} // namespace kv::fielddll
