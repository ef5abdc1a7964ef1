#include "testsupport/ExampleModel.h"

namespace kv::solver::testing {

namespace {

enum Group { kCore = 1, kBarPlusX, kBarMinusX, kBarPlusY, kBarMinusY, kArmature };
enum Material { kSteel = 1, kCopper, kSiliconSteel };
constexpr int kHexahedron = 1;
constexpr int kBox = 4;

} // namespace

ModelBuilder exampleElectromagnet(int refine)
{
    const int r = refine;
    ModelBuilder b;
    b.material(kSteel, "STEEL-LC").material(kCopper, "COPPER").material(kSiliconSteel, "SI-STEEL-50");

    b.boxMesh({-0.01, -0.01, -0.03}, {0.01, 0.01, 0.03}, 2 * r, 2 * r, 6 * r, kHexahedron, kCore, kSteel);

    // Coil bars, 10 mm x 40 mm in section; the current runs anticlockwise seen from +z.
    const double j = 5.0e6; // A/m², 2000 A per bar
    b.box({0.015, -0.025, -0.02}, {0.025, 0.025, 0.02}, kBox, kBarPlusX, kCopper).current(kBarPlusX, {0, j, 0});
    b.box({-0.025, -0.025, -0.02}, {-0.015, 0.025, 0.02}, kBox, kBarMinusX, kCopper).current(kBarMinusX, {0, -j, 0});
    b.box({-0.015, 0.015, -0.02}, {0.015, 0.025, 0.02}, kBox, kBarPlusY, kCopper).current(kBarPlusY, {-j, 0, 0});
    b.box({-0.015, -0.025, -0.02}, {0.015, -0.015, 0.02}, kBox, kBarMinusY, kCopper).current(kBarMinusY, {j, 0, 0});

    b.boxMesh({-0.02, -0.02, 0.032}, {0.02, 0.02, 0.042}, 4 * r, 4 * r, r, kHexahedron, kArmature, kSiliconSteel);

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

} // namespace kv::solver::testing
