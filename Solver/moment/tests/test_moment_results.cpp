// Per-element results from a given solution vector: magnetisation, face charges and
// permeability of every kind and element type.
#include "Solver/moment/MomentStages.h"
#include "testsupport/FieldModels.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv::solver {
namespace {

using testing::FieldModelBuilder;

// Checks the stages that turn a solved unknown vector into per-element results: PrepareMoments
// fills magnetisation and face charges, CornerMoment builds one corner vector from three faces,
// and CalcPermeability assigns permeability by material kind. Each test builds a model with
// FieldModelBuilder, patches material kinds and values with setMaterial, wraps a hand-made
// solution in a MomentSystem through systemWith, then runs one stage and inspects the 1-based
// result arrays.
void setMaterial(ComModul& m, int id, int kind, double value)
{
    // Every entry whose id matches is overwritten, not just the first; an id absent from the table
    // leaves it unchanged.
    for (int k = 1; k <= m.materials.materialCount; ++k)
        if (m.materials.entry[k].id == id) {
            m.materials.entry[k].kind = kind;
            m.materials.entry[k].value = value;
        }
}

MomentSystem systemWith(const ComModul& m, const std::vector<double>& x)
{
    MomentSystem sys;
    // EXPECT rather than ASSERT, so a failed allocation or length mismatch is recorded but x is
    // still copied and returned.
    EXPECT_EQ(allocateMomentSystem(sys, numberUnknowns(m)), MomentStatus::Ok);
    // The vector must supply exactly the unknowns the model needs, e.g. six in the first test:
    // three each for the magnetic and recoil elements, none for the fixed magnet or the
    // non-magnetic one.
    EXPECT_EQ(static_cast<std::size_t>(sys.n), x.size());
    sys.x = x;
    return sys;
}

Corners tetCorners(double x0)
{
    Corners t{};
    // Index 0 stays unused; the corners form a unit right tetrahedron shifted by x0 along x.
    t[1] = {x0, 0, 0}; t[2] = {x0 + 1, 0, 0}; t[3] = {x0, 1, 0}; t[4] = {x0, 0, 1};
    return t;
}

TEST(PrepareMoments, ConstantElementsTakeTheirUnknownsOrTheirRemanence)
{
    FieldModelBuilder b;
    b.material(1, 4);  // magnetic
    b.material(2, 7);  // fixed magnet
    b.material(3, 9);  // magnet with recoil curve
    b.material(4, 1);  // non-magnetic
    b.box(1, 1, 1, {0, 0, 0}, {1, 1, 1});
    b.box(4, 2, 2, {2, 0, 0}, {3, 1, 1});
    b.box(1, 2, 3, {4, 0, 0}, {5, 1, 1});
    b.box(1, 1, 4, {6, 0, 0}, {7, 1, 1});
    ComModul m = b.build();
    m.sources.magnet[2] = {0, 0, 1};
    setMaterial(m, 1, 4, 0.01);
    setMaterial(m, 2, 7, 1.2);
    setMaterial(m, 3, 9, 1.0);
    setMaterial(m, 4, 1, kMu0);
    m.results.moment[4] = {9, 9, 9}; // what a model file held is replaced
    // The first three values belong to element 1 and the last three to element 3, as the moment
    // checks below show.
    const MomentSystem sys = systemWith(m, {0.1, 0.2, 0.2, -0.01, 0.02, -0.03});
    PrepareMoments(m, sys);
    EXPECT_EQ(m.results.momentCount, 4);
    EXPECT_EQ(m.results.chargeCount, 4);
    EXPECT_EQ(m.results.moment[1], (Vec3{0.1, 0.2, 0.2}));
    EXPECT_EQ(m.results.moment[2], (Vec3{0, 0, 1.2}));
    // A recoil magnet adds its unknowns to the remanence along the magnet direction, so z is 1.0 -
    // 0.03 = 0.97.
    EXPECT_EQ(m.results.moment[3], (Vec3{-0.01, 0.02, 1.0 - 0.03}));
    EXPECT_EQ(m.results.moment[4], Vec3{});
    // Each magnetised element's face charge equals the face normal dotted with its moment, on all
    // six faces.
    for (int e = 1; e <= 3; ++e)
        for (int f = 1; f <= 6; ++f)
            EXPECT_DOUBLE_EQ(m.results.faceCharge[e][f],
                             dot(m.elements.element[e].faceNormal[f], m.results.moment[e]));
    for (int f = 1; f <= 6; ++f)
        EXPECT_EQ(m.results.faceCharge[4][f], 0.0);
}

TEST(PrepareMoments, CompoundElementsAverageTheirCornerVectors)
{
    const Vec3 uniform{0.3, -0.2, 0.7};
    for (int type : {5, 6, 7, 8}) {
        FieldModelBuilder b;
        b.material(1, 3);
        b.material(2, 0);
        // A non-magnetic compound element first must not shift the later element's unknowns.
        b.box(5, 1, 2, {-2, 0, 0}, {-1, 1, 1});
        if (type == 5 || type == 8) {
            b.box(type, 1, 1, {0, 0, 0}, {1, 2, 0.5});
        } else if (type == 6) {
            Corners p{};
            p[1] = {0, 0, 0}; p[2] = {1, 0, 0}; p[3] = {0, 1, 0};
            p[4] = {0, 0, 1}; p[5] = {1, 0, 1}; p[6] = {0, 1, 1};
            b.element(6, 1, 1, p, 6);
        } else {
            b.element(7, 1, 1, tetCorners(0), 4);
        }
        ComModul m = b.build();
        const Element& el = m.elements.element[2];
        std::vector<double> x;
        // The unknowns are the normal components of one uniform vector, so averaging the corner
        // vectors must give that vector back.
        for (int f = 1; f <= faceCountOf(type); ++f)
            x.push_back(dot(el.faceNormal[f], uniform));
        const MomentSystem sys = systemWith(m, x);
        PrepareMoments(m, sys);
        const Vec3 got = m.results.moment[2];
        EXPECT_NEAR(got.x, uniform.x, 1e-6) << "type " << type; // prism mean uses a single-precision 1/6
        EXPECT_NEAR(got.y, uniform.y, 1e-6) << "type " << type;
        EXPECT_NEAR(got.z, uniform.z, 1e-6) << "type " << type;
        for (int f = 1; f <= 6; ++f)
            EXPECT_EQ(m.results.faceCharge[2][f], f <= faceCountOf(type) ? x[f - 1] : 0.0);
        // Element 1 has a kind 0 material, so its moment stays zero.
        EXPECT_EQ(m.results.moment[1], Vec3{});
    }
}

TEST(CornerMoment, DependentNormalsGiveZeroAndStillCountInTheMean)
{
    FieldModelBuilder b;
    b.material(1, 3);
    b.box(5, 1, 1, {0, 0, 0}, {1, 1, 1});
    ComModul m = b.build();
    // Make faces 1 and 2 share one normal: every corner on both would be undetermined.
    Element& el = m.elements.element[1];
    el.faceNormal[2] = el.faceNormal[1];
    // Slot 0 is a placeholder; faces 1 to 6 each carry charge 1.
    m.results.faceCharge[1] = {0, 1, 1, 1, 1, 1, 1};
    // With faces 1 and 2 parallel the three normals cannot fix a vector, and the result is the
    // zero vector.
    EXPECT_EQ(CornerMoment(m, 1, 1, 2, 3), Vec3{});
    const Vec3 regular = CornerMoment(m, 1, 1, 4, 5);
    EXPECT_NE(regular, Vec3{});
}

TEST(CalcPermeability, ByKindWithTheCurveAtTheSolutionOrAtOneInLinearRuns)
{
    FieldModelBuilder b;
    b.material(1, 3);  // coefficient 0.25: μr 5
    b.material(2, 8);  // fixed magnet
    b.material(3, 0);
    b.material(4, 5);  // coefficient exactly 0 (must not divide)
    b.material(5, 12); // outside the kinds: no value
    b.box(1, 1, 1, {0, 0, 0}, {1, 1, 1});
    b.box(1, 1, 2, {2, 0, 0}, {3, 1, 1});
    b.box(1, 1, 3, {4, 0, 0}, {5, 1, 1});
    b.box(1, 1, 4, {6, 0, 0}, {7, 1, 1});
    b.box(1, 1, 5, {8, 0, 0}, {9, 1, 1});
    b.box(1, 1, 6, {10, 0, 0}, {11, 1, 1}); // material not in the table
    ComModul m = b.build();
    setMaterial(m, 1, 3, 0.25);
    setMaterial(m, 2, 8, 1.0);
    setMaterial(m, 4, 5, 0.0);
    const MomentSystem sys = systemWith(m, {0.1, 0, 0, 0.2, 0, 0});
    // Linear and nonlinear runs must give the same values for these materials.
    for (int linear : {0, 1}) {
        m.analysis.linearOn = linear;
        CalcPermeability(m, sys);
        EXPECT_EQ(m.results.permeabilityCount, 6);
        // Kind 3 with coefficient 0.25 gives μ0·(1/0.25 + 1) = 5·μ0.
        EXPECT_DOUBLE_EQ(m.results.permeability[1], kMu0 * (1.0 / 0.25 + 1.0));
        EXPECT_EQ(m.results.permeability[2], kMu0);
        EXPECT_EQ(m.results.permeability[3], kMu0);
        // Kind 5 with a zero coefficient falls back to μ0.
        EXPECT_EQ(m.results.permeability[4], kMu0);
        // Material 5 has a kind outside those handled, so it gets 0, whereas element 6, whose
        // material is missing from the table, gets μ0.
        EXPECT_EQ(m.results.permeability[5], 0.0);
        EXPECT_EQ(m.results.permeability[6], kMu0);
    }
}

} // namespace
} // namespace kv::solver
