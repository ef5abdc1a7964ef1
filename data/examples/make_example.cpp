// Writes the example model shipped with the suite: a small electromagnet.
//
// A non-linear steel core (2 x 2 x 6 hexahedra) stands inside a square copper coil of four
// current bars (about 2000 ampere-turns); a silicon-steel armature plate (4 x 4 x 1) lies
// 2 mm above the core. The analysis asks for a non-linear solution, the flux density at
// every element centre and the magnetic force on the armature from every element.
//
//   make_example <output.kdf>
#include "testsupport/ModelBuilder.h"

#include <cstdio>
#include <exception>

using kv::solver::Vec3;
using kv::solver::testing::ModelBuilder;

namespace {

enum Group { kCore = 1, kBarPlusX, kBarMinusX, kBarPlusY, kBarMinusY, kArmature };
enum Material { kSteel = 1, kCopper, kSiliconSteel };
constexpr int kHexahedron = 1;
constexpr int kBox = 4;

ModelBuilder electromagnet()
{
    ModelBuilder b;
    b.material(kSteel, "STEEL-LC").material(kCopper, "COPPER").material(kSiliconSteel, "SI-STEEL-50");

    b.boxMesh({-0.01, -0.01, -0.03}, {0.01, 0.01, 0.03}, 2, 2, 6, kHexahedron, kCore, kSteel);

    // Coil bars, 10 mm x 40 mm in section; the current runs anticlockwise seen from +z.
    const double j = 5.0e6; // A/m², 2000 A per bar
    b.box({0.015, -0.025, -0.02}, {0.025, 0.025, 0.02}, kBox, kBarPlusX, kCopper).current(kBarPlusX, {0, j, 0});
    b.box({-0.025, -0.025, -0.02}, {-0.015, 0.025, 0.02}, kBox, kBarMinusX, kCopper).current(kBarMinusX, {0, -j, 0});
    b.box({-0.015, 0.015, -0.02}, {0.015, 0.025, 0.02}, kBox, kBarPlusY, kCopper).current(kBarPlusY, {-j, 0, 0});
    b.box({-0.015, -0.025, -0.02}, {0.015, -0.015, 0.02}, kBox, kBarMinusY, kCopper).current(kBarMinusY, {j, 0, 0});

    b.boxMesh({-0.02, -0.02, 0.032}, {0.02, 0.02, 0.042}, 4, 4, 1, kHexahedron, kArmature, kSiliconSteel);

    auto& c = *b.cntl;
    c.linearOn = 0;
    c.maxIterations = 50;
    c.convergenceValue = -1.0;
    c.fluxDensityOn = 1;
    c.surfaceDivisionCount = 4;
    c.magnetic.wanted = 1;
    c.magnetic.targets = {kArmature};
    return b;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_example <output.kdf>\n");
        return 2;
    }
    try {
        electromagnet().write(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_example: %s\n", e.what());
        return 1;
    }
    return 0;
}
