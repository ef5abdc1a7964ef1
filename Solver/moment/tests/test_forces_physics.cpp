// Forces against physics: currents against the force between filaments, a coil and a magnet
// against each other (Newton's third law), two magnetised cubes against an independent
// integration of their charge-charge interaction.
#include "Solver/moment/Forces.h"
#include "Solver/moment/MomentSystem.h"
#include "Solver/moment/Stages.h"
#include "Solver/core/FieldAtPoint.h"
#include "Solver/core/Geometry.h"
#include "Solver/core/Symmetry.h"
#include "testsupport/ForceModels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace kv::solver {
namespace {

using namespace testing;

constexpr double kPi = std::numbers::pi;

void setTargets(ForceSetting& s, int mode, std::vector<int> targets, int sourceMode = 0,
                std::vector<int> sources = {})
{
    s.mode = mode;
    s.targetIds = std::move(targets);
    s.sourceMode = sourceMode;
    s.sourceIds = std::move(sources);
}

/// The mask the stage driver builds before a force stage.
void markSources(ComModul& m, const ForceSetting& s)
{
    m.sourceMask.assign(static_cast<std::size_t>(m.elements.elementCount) + 1, 0);
    for (int e = 1; e <= m.elements.elementCount; ++e) {
        const Element& el = m.elements.element[e];
        const int key = s.sourceMode == 1 ? el.group : el.material;
        bool on = s.sourceIds.empty() || s.sourceMode == 0;
        for (int id : s.sourceIds)
            on = on || id == key;
        m.sourceMask[e] = on ? 1 : 0;
    }
}

Vec3 emForceOn(ComModul& m, std::vector<int> groups)
{
    setTargets(m.analysis.em, 1, std::move(groups));
    MomentSystem sys;
    RunControl run;
    CalcEmForce(m, sys, run);
    return sumOf(m.results.emForce);
}

Vec3 magneticForceOn(ComModul& m, std::vector<int> groups, std::vector<int> sourceGroups, int n)
{
    setTargets(m.analysis.magnetic, 1, std::move(groups), 1, std::move(sourceGroups));
    m.analysis.surfaceDivisionCount = n;
    markSources(m, m.analysis.magnetic);
    MomentSystem sys;
    RunControl run;
    CalcMagneticForce(m, sys, run);
    return sumOf(m.results.magneticForce);
}

// ---------------------------------------------------------------------------------------
// Two parallel bars of length L at distance d carrying I1 and I2 attract with
// μ0·I1·I2·(√(L² + d²) − d)/(2π·d) (two straight filaments side by side). The bars' square
// section (d/10) changes this by far less than the centroid rule does.

ComModul parallelBars(double length, double d, double w, int segments, double i1, double i2)
{
    FieldModelBuilder b;
    addForceMaterials(b);
    addBlock(b, {0, -w / 2, -w / 2}, {length, w / 2, w / 2}, segments, 1, 1, 1, kConductorMaterial);
    addBlock(b, {0, d - w / 2, -w / 2}, {length, d + w / 2, w / 2}, segments, 1, 1, 2, kConductorMaterial);
    b.current(1, {i1 / (w * w), 0, 0});
    b.current(2, {i2 / (w * w), 0, 0});
    return b.build();
}

TEST(ForcePhysics, parallelBarsAttractAsFilamentsAndRefineTowardsThem)
{
    const double length = 0.5, d = 0.1, i1 = 1000.0, i2 = 2000.0;
    const double exact = kMu0 * i1 * i2 * (std::sqrt(length * length + d * d) - d) / (2 * kPi * d);
    double previous = 1.0;
    for (int segments : {5, 10, 20, 40}) {
        ComModul m = parallelBars(length, d, d / 10, segments, i1, i2);
        const Vec3 f2 = emForceOn(m, {2});
        const Vec3 f1 = emForceOn(m, {1});
        const double error = std::abs(f2.y + exact) / exact;
        EXPECT_LT(f2.y, 0.0) << "bar 2 is pulled towards bar 1";
        EXPECT_NEAR(f1.y, -f2.y, 1e-9 * exact) << segments;
        EXPECT_NEAR(f2.x, 0.0, 1e-9 * exact) << "a current feels no force along itself";
        EXPECT_NEAR(f2.z, 0.0, 1e-9 * exact);
        EXPECT_LT(error, previous) << "error grows at " << segments << " segments";
        previous = error;
    }
    EXPECT_LT(previous, 5e-4);
}

TEST(ForcePhysics, oppositeCurrentsRepel)
{
    ComModul m = parallelBars(0.5, 0.1, 0.01, 10, 1000.0, -1000.0);
    EXPECT_GT(emForceOn(m, {2}).y, 0.0);
}

// ---------------------------------------------------------------------------------------
// A ring coil and a cube magnet on its axis: the coil's electromagnetic force and the
// magnet's magnetic force (from the coil's field) are equal and opposite.

struct CoilAndMagnet {
    ComModul model;
    std::vector<int> coilGroups;
    int magnetGroup = 0;
};

CoilAndMagnet coilAndMagnet(int sectors, int nr, int nz, double magnetHeight)
{
    FieldModelBuilder b;
    addForceMaterials(b);
    CoilAndMagnet c;
    c.coilGroups = addRingCoil(b, sectors, nr, nz, 0.04, 0.05, -0.005, 0.005, 5e6, 1);
    c.magnetGroup = sectors + 1;
    const double h = 0.01;
    const int magnet = b.box(4, c.magnetGroup, kMagnetMaterial, {-h, -h, magnetHeight - h}, {h, h, magnetHeight + h});
    c.model = b.build();
    magnetise(c.model, magnet, {0, 0, 1.2});
    return c;
}

TEST(ForcePhysics, coilAndMagnetPushEachOtherEquallyAndOppositely)
{
    CoilAndMagnet c = coilAndMagnet(32, 3, 3, 0.02);
    const Vec3 onCoil = emForceOn(c.model, c.coilGroups);
    ASSERT_GT(std::abs(onCoil.z), 0.5) << "the magnet pushes the coil along the axis";
    EXPECT_NEAR(onCoil.x, 0.0, 1e-9);
    EXPECT_NEAR(onCoil.y, 0.0, 1e-9);
    double previous = 1.0;
    for (int n : {1, 2, 4, 8, 16}) {
        const Vec3 onMagnet = magneticForceOn(c.model, {c.magnetGroup}, c.coilGroups, n);
        const double mismatch = std::abs(onMagnet.z + onCoil.z) / std::abs(onCoil.z);
        EXPECT_LT(mismatch, previous) << "n " << n;
        previous = mismatch;
        EXPECT_NEAR(onMagnet.x, 0.0, 1e-9);
        EXPECT_NEAR(onMagnet.y, 0.0, 1e-9);
        if (n >= 4) {
            EXPECT_LT(mismatch, 0.01) << "n " << n;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Two cubes magnetised along z, the reference worked out apart from the solver: each cube is
// a charge +Js on its top face and −Js on its bottom face; μ0·Hz of a charged rectangle is
// Js/(4π) times ∫∫ Z/ρ³ dA, whose antiderivative is atan(u·v/(Z·ρ)); the force on the other
// cube's charges is integrated with composite Simpson's rule.

/// ∫∫ Z/ρ³ over the rectangle [x1, x2] × [y1, y2] of the plane z = za, seen from p.
double rectangleSolidAngle(double x1, double x2, double y1, double y2, double za, const Vec3& p)
{
    const double z = p.z - za;
    auto g = [&](double x, double y) {
        const double u = x - p.x, v = y - p.y;
        return std::atan(u * v / (z * std::sqrt(u * u + v * v + z * z)));
    };
    return g(x2, y2) - g(x1, y2) - g(x2, y1) + g(x1, y1);
}

struct Cube {
    Vec3 centre;
    double half;
    double js; // μ0·M along z, tesla
};

double cubeHz(const Cube& c, const Vec3& p)
{
    const double x1 = c.centre.x - c.half, x2 = c.centre.x + c.half;
    const double y1 = c.centre.y - c.half, y2 = c.centre.y + c.half;
    const double top = rectangleSolidAngle(x1, x2, y1, y2, c.centre.z + c.half, p);
    const double bottom = rectangleSolidAngle(x1, x2, y1, y2, c.centre.z - c.half, p);
    return c.js / (4 * kPi) * (top - bottom);
}

/// z force on `target` from the field of `source`, newtons.
double referenceCubeForce(const Cube& source, const Cube& target, int intervals)
{
    const double step = 2 * target.half / intervals;
    auto simpson = [&](int i) { return i == 0 || i == intervals ? 1.0 : (i % 2 ? 4.0 : 2.0); };
    double sum = 0.0;
    for (double sign : {1.0, -1.0}) {
        const double z = target.centre.z + sign * target.half;
        double face = 0.0;
        for (int i = 0; i <= intervals; ++i)
            for (int j = 0; j <= intervals; ++j) {
                const Vec3 p{target.centre.x - target.half + i * step, target.centre.y - target.half + j * step, z};
                face += simpson(i) * simpson(j) * cubeHz(source, p);
            }
        sum += sign * target.js * face * (step / 3) * (step / 3);
    }
    return sum / kMu0;
}

TEST(ForcePhysics, twoCubeMagnetsMatchTheirChargeInteraction)
{
    const double half = 0.01;
    struct Case {
        const char* name;
        Vec3 offset; // centre of cube 2 from cube 1
        double js1, js2;
    };
    const Case cases[] = {
        {"gap of a quarter side", {0, 0, 0.025}, 1.2, 1.2},
        {"gap of half a side", {0, 0, 0.03}, 1.2, 1.0},
        {"gap of one side", {0, 0, 0.04}, 1.2, 1.2},
        {"gap of three sides", {0, 0, 0.08}, 1.0, 1.2},
        {"opposed, gap of one side", {0, 0, 0.04}, 1.2, -1.2},
        {"offset sideways", {0.012, 0.006, 0.03}, 1.2, 1.2},
    };
    for (const Case& c : cases) {
        const Cube a{{0, 0, 0}, half, c.js1}, b{c.offset, half, c.js2};
        const double reference = referenceCubeForce(a, b, 200);
        FieldModelBuilder builder;
        addForceMaterials(builder);
        const int e1 = builder.box(4, 1, kMagnetMaterial, {-half, -half, -half}, {half, half, half});
        const int e2 = builder.box(4, 2, kMagnetMaterial, c.offset - Vec3{half, half, half}, c.offset + Vec3{half, half, half});
        ComModul m = builder.build();
        magnetise(m, e1, {0, 0, c.js1});
        magnetise(m, e2, {0, 0, c.js2});
        // The midpoint rule of the faces converges with 1/n²: the extrapolation of n = 8 and
        // n = 16 removes that term.
        const double f8 = magneticForceOn(m, {2}, {1}, 8).z;
        const Vec3 f16 = magneticForceOn(m, {2}, {1}, 16);
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(f16.z, reference, 2.5e-3 * std::abs(reference));
        EXPECT_NEAR((4 * f16.z - f8) / 3, reference, 1e-4 * std::abs(reference));
        if (c.offset.x == 0.0 && c.offset.y == 0.0) {
            EXPECT_NEAR(f16.x, 0.0, 1e-9 * std::abs(reference));
            EXPECT_NEAR(f16.y, 0.0, 1e-9 * std::abs(reference));
        } else {
            EXPECT_LT(f16.x, 0.0) << "pulled back over the other cube";
            EXPECT_LT(f16.y, 0.0);
        }
        // The other way round: the same interaction seen from the first cube.
        EXPECT_NEAR(magneticForceOn(m, {1}, {2}, 16).z, -f16.z, 2.5e-3 * std::abs(reference));
    }
}

TEST(ForcePhysics, aHalfModelWithASymmetryPlaneFeelsTheForceOfTheWholeModel)
{
    // Two cubes facing each other across z = 0, and a coil around the upper one. Magnetised
    // alike along z they attract; with opposite magnetisation they repel. The half model
    // keeps the upper cube and the upper coil and a plane whose type carries the field's
    // mirror rule: the normal component keeps its sign for like magnets (type 1) and changes
    // it for opposite ones (type 0).
    const double half = 0.01;
    for (const auto& [sign, planeType] : {std::pair{1.0, 1}, std::pair{-1.0, 0}}) {
        auto scene = [&](bool whole) {
            FieldModelBuilder b;
            addForceMaterials(b);
            const int upper = b.box(4, 20, kMagnetMaterial, {-half, -half, 0.005}, {half, half, 0.025});
            addRingCoil(b, 8, 1, 1, 0.02, 0.025, 0.01, 0.02, 2e6 * sign, 1);
            int lower = 0;
            if (whole) {
                lower = b.box(4, 21, kMagnetMaterial, {-half, -half, -0.025}, {half, half, -0.005});
                // The mirror of a coil current in the plane z = 0 flows the same way (like
                // magnets) or reversed (opposite ones), as the plane type says.
                addRingCoil(b, 8, 1, 1, 0.02, 0.025, -0.02, -0.01, 2e6, 9);
            } else {
                b.plane(planeType, {0, 0, 1}, {0, 0, 0});
            }
            ComModul m = b.build();
            NormalisePlaneNormals(m.symmetry);
            SetUpSymmetry(m);
            magnetise(m, upper, {0, 0, 1.2 * sign});
            if (whole)
                magnetise(m, lower, {0, 0, 1.2});
            return m;
        };
        ComModul whole = scene(true), part = scene(false);
        const Vec3 fWhole = magneticForceOn(whole, {20}, {}, 6);
        const Vec3 fPart = magneticForceOn(part, {20}, {}, 6);
        EXPECT_NEAR(norm(fPart - fWhole), 0.0, 1e-9 * norm(fWhole)) << "sign " << sign;
        EXPECT_LT(fWhole.z * sign, 0.0) << "like magnets attract, opposite ones repel";
        const Vec3 emWhole = emForceOn(whole, {1, 2, 3, 4, 5, 6, 7, 8});
        const Vec3 emPart = emForceOn(part, {1, 2, 3, 4, 5, 6, 7, 8});
        EXPECT_NEAR(norm(emPart - emWhole), 0.0, 1e-9 * norm(emWhole)) << "sign " << sign;
    }
}

/// The net magnetic force on a uniformly magnetised block of 2 × 2 × 2 elements of `type`
/// with every element a source (an empty source list): the forces between the elements of
/// one body cancel in the sum over the body.
void expectNoNetForceOnItself(int type)
{
    FieldModelBuilder b;
    addForceMaterials(b);
    addBlock(b, {0, 0, 0}, {0.02, 0.01, 0.02}, 2, 2, 2, 1, kMagnetMaterial, type);
    ComModul m = b.build();
    for (int e = 1; e <= 8; ++e)
        magnetise(m, e, {0.4, 0.2, 1.2});
    for (int n : {1, 2, 3, 4}) {
        const Vec3 f = magneticForceOn(m, {1}, {}, n);
        const Vec3 one = sumOf({m.results.magneticForce[0]});
        EXPECT_GT(norm(one), 1.0) << "single elements do feel their neighbours";
        EXPECT_LT(norm(f), 1e-10 * norm(one)) << "type " << type << ", n " << n;
    }
}

TEST(ForcePhysics, aMeshedBoxMagnetExertsNoNetForceOnItself)
{
    expectNoNetForceOnItself(4);
    expectNoNetForceOnItself(8);
}

// The face points of the force rules lie on the diagonal that splits each hexahedron face into
// two triangles (the face centre for n = 1, further points for larger n).
TEST(ForcePhysics, aMeshedHexahedralMagnetExertsNoNetForceOnItself)
{
    expectNoNetForceOnItself(1);
    expectNoNetForceOnItself(5);
}

TEST(ForcePhysics, aHexahedronAndABoxOfOneShapeHaveOneFieldNextToTheirFaces)
{
    // Unit cube magnetised along z, points 1 nm inside the top face; (0.75, 0.25) lies on the
    // diagonal of the hexahedron's face split. The field is the same for both element types.
    for (const Vec3 p : {Vec3{0.75, 0.25, 1 - 1e-9}, Vec3{0.3, 0.6, 1 - 1e-9}}) {
        Vec3 field[2];
        int k = 0;
        for (int type : {1, 4}) {
            FieldModelBuilder b;
            addForceMaterials(b);
            const int e = b.box(type, 1, kMagnetMaterial, {0, 0, 0}, {1, 1, 1});
            ComModul m = b.build();
            magnetise(m, e, {0, 0, 1.2});
            field[k++] = FieldAtPoint(m, p);
        }
        // The box's rectangles use the single-precision 1/(4π), 4e-8 below the triangles' one.
        EXPECT_LT(norm(field[0] - field[1]), 1e-7 * norm(field[1])) << p.x << ", " << p.y;
    }
}

} // namespace
} // namespace kv::solver
