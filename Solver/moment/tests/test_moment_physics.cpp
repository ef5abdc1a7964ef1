// Physics of the moment solution on small models solved through the real stages: materials
// come from material files through the material reader, the stages run in the driver's order.
#include "Solver/moment/DenseSolve.h"
#include "Solver/moment/MomentSeam.h"
#include "Solver/moment/MomentStages.h"
#include "Solver/modelfile/Matread.h"
#include "Solver/modelfile/Matereal.h"
#include "Solver/core/Symmetry.h"
#include "testsupport/FieldModels.h"
#include "data/kmfwriter/KmfWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <span>
#include <numbers>
#include <string>
#include <vector>

namespace kv::solver {
namespace {

namespace fs = std::filesystem;
using kmf::KmfMaterial;
using testing::FieldModelBuilder;

/// Reads `materials` (ids 1, 2, … in order) into the model through a material file.
void loadMaterials(ComModul& m, const std::vector<KmfMaterial>& materials)
{
    // Each test writes into its own folder, KV_TEST_TMP/moment/<suite>.<name>, so tests that load
    // materials never share a file.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const fs::path dir = fs::path(KV_TEST_TMP) / "moment" / (std::string(info->test_suite_name()) + "." + info->name());
    fs::create_directories(dir);
    const fs::path file = dir / "materials.kmf";
    kmf::writeMaterialFile(file, materials);
    // The model's material table names the materials; the file fills them in by name.
    m.materials = {};
    m.materials.entry.emplace_back();
    for (std::size_t k = 0; k < materials.size(); ++k) {
        MaterialEntry e;
        e.id = static_cast<int>(k) + 1;
        e.name = materials[k].name;
        // Each name is padded with blanks to 20 characters before the reader looks it up in the
        // file.
        e.name.resize(20, ' ');
        m.materials.entry.push_back(e);
    }
    // The count excludes the placeholder at entry 0.
    m.materials.materialCount = static_cast<int>(materials.size());
    const std::vector<std::string> paths{file.string()};
    // Only the file just written is listed; the program folder passed is a path under `dir` that
    // nothing creates.
    const MaterialReadOutcome out = ReadMaterialFiles(m.materials, paths, dir / "no-program-folder");
    ASSERT_FALSE(out.failed);
}

// Kind 3 with value μr·μ0, the absolute permeability; the linear tests expect permeability[1] to
// come back as this value.
KmfMaterial linearMaterial(const std::string& name, double mur)
{
    KmfMaterial k;
    k.kind = 3;
    k.name = name;
    k.value = mur * kmf::kMu0;
    return k;
}

/// A B-H curve whose coefficient H/M is the straight line c0 + slope·|μ0·M|² through the
/// points |μ0·M|² = x0 and x1.
KmfMaterial quadraticMaterial(const std::string& name, double c0, double slope, double x0, double x1)
{
    KmfMaterial k;
    k.kind = 3;
    k.name = name;
    for (double x : {x0, x1}) {
        const double t = std::sqrt(x); // μ0·M
        // The coefficient at this point, so H = c·M holds at both points. For c0 = 0.002, slope
        // 1.5 and x = 0.01: μ0·M = 0.1, c = 0.017 and H = 0.0017/μ0, with B = μ0·(M + H).
        const double c = c0 + slope * x;
        const double h = c * t / kmf::kMu0;
        k.points.emplace_back(h, t + kmf::kMu0 * h);
    }
    return k;
}

void setExternalField(ComModul& m, const Vec3& h0)
{
    // One record per element, indices 1 to elementCount plus the unused 0. The components are cut
    // to int, so kH0/3 becomes 26666 and 1e6/3 becomes 333333.
    m.sources.externalFieldCount = m.elements.elementCount;
    m.sources.externalField.assign(m.elements.elementCount + 1,
                                   {static_cast<int>(h0.x), static_cast<int>(h0.y), static_cast<int>(h0.z)});
}

struct Solved {
    // Status of the first step that failed, or Ok; `sys` and `report` hold whatever had run by
    // then.
    MomentStatus status = MomentStatus::Ok;
    MomentSystem sys;
    // Filled only by the nonlinear solve.
    ConvergenceReport report;
};

/// Stages 1 to 3 and the per-element results, in the order the driver runs them. A model
/// without an iteration limit gets 30.
Solved solve(ComModul& m, bool linear, NonlinearOptions options = {}, RunControl* control = nullptr)
{
    Solved s;
    RunControl own;
    // The caller's control when one is given, so its callbacks, stop flag and scratch files take
    // part; otherwise a local one.
    RunControl& run = control ? *control : own;
    m.analysis.linearOn = linear ? 1 : 0;
    if (m.analysis.maxIterations == 0)
        m.analysis.maxIterations = 30;
    // Symmetry is set up before the unknowns are numbered and before the image stages read it.
    SetUpSymmetry(m);
    s.status = allocateMomentSystem(s.sys, numberUnknowns(m));
    // A failed allocation returns before any stage runs.
    if (s.status != MomentStatus::Ok)
        return s;
    StaticField(m, s.sys, run);
    AddExternalField(m, s.sys, run);
    StaticFieldImages(m, s.sys, run);
    BuildMatrix(m, s.sys, run);
    AddImageMatrix(m, s.sys, run);
    s.status = linear ? SolveLinear(m, s.sys, run) : SolveNonlinear(m, s.sys, run, options, s.report);
    // After a failed solve the results stay as they were, because PrepareMoments and
    // CalcPermeability never run; the singular test checks this.
    if (s.status != MomentStatus::Ok)
        return s;
    PrepareMoments(m, s.sys);
    CalcPermeability(m, s.sys);
    return s;
}

constexpr double kH0 = 80000.0; // A/m

TEST(MomentPhysics, LinearCubeInAUniformFieldTakesTheSphereLikeFactor)
{
    const double mur = 1000.0;
    for (int type : {1, 4}) {
        FieldModelBuilder b;
        b.box(type, 1, 1, {0, 0, 0}, {0.02, 0.02, 0.02});
        ComModul m = b.build();
        loadMaterials(m, {linearMaterial("IRON", mur)});
        setExternalField(m, {0, 0, kH0});
        ASSERT_EQ(solve(m, true).status, MomentStatus::Ok);
        // The sphere-like factor 1/3: M = 3·(μr − 1)/(μr + 2)·H0; for μr = 1000, 2.991·80000 ≈
        // 239281 A/m.
        const double expected = 3 * (mur - 1) / (mur + 2) * kH0;
        // Moments are held as μ0·M; kInvMu0 turns them into A/m.
        const Vec3 mA = m.results.moment[1] * kInvMu0;
        EXPECT_NEAR(mA.z / expected, 1.0, 1e-6) << "type " << type;
        EXPECT_NEAR(mA.x, 0.0, 1e-9 * expected);
        EXPECT_NEAR(mA.y, 0.0, 1e-9 * expected);
        // A linear material reports its own μr·μ0 to 1e-12.
        EXPECT_NEAR(m.results.permeability[1] / (mur * kMu0), 1.0, 1e-12);
        // Face charges are the normal components: top +M, bottom −M, sides 0.
        double top = -1e300, bottom = 1e300;
        // The largest and smallest charges are taken as top and bottom, so the face order need not
        // be known.
        for (int f = 1; f <= 6; ++f) {
            top = std::max(top, m.results.faceCharge[1][f]);
            bottom = std::min(bottom, m.results.faceCharge[1][f]);
        }
        EXPECT_NEAR(top, m.results.moment[1].z, 1e-12);
        EXPECT_NEAR(bottom, -m.results.moment[1].z, 1e-12);
    }
}

TEST(MomentPhysics, RectangularBoxUsesItsExactDemagnetisingFactorAtTheCentre)
{
    const double mur = 50.0, chi = mur - 1.0;
    const Vec3 half{0.01, 0.02, 0.005};
    // Demagnetising factor at the centre of a box with half sides a, b and c, with c along the
    // field: N = (2/π)·atan(ab / (c·√(a² + b² + c²))). Here the factors along x, y and z are about
    // 0.262, 0.069 and 0.669, and they sum to 1.
    const auto factor = [&](double a, double bb, double c) {
        return 2.0 / std::numbers::pi * std::atan(a * bb / (c * std::sqrt(a * a + bb * bb + c * c)));
    };
    struct Axis {
        Vec3 h0;
        double n;
        // Member pointer to the moment component along the applied field.
        double Vec3::*component;
    };
    const Axis axes[] = {{{kH0, 0, 0}, factor(half.y, half.z, half.x), &Vec3::x},
                         {{0, kH0, 0}, factor(half.z, half.x, half.y), &Vec3::y},
                         {{0, 0, kH0}, factor(half.x, half.y, half.z), &Vec3::z}};
    for (int type : {1, 4}) {
        for (const Axis& axis : axes) {
            FieldModelBuilder b;
            b.box(type, 1, 1, {0, 0, 0}, half * 2.0);
            ComModul m = b.build();
            loadMaterials(m, {linearMaterial("IRON", mur)});
            setExternalField(m, axis.h0);
            ASSERT_EQ(solve(m, true).status, MomentStatus::Ok);
            // M = χ·H0/(1 + χ·N); along z, 49·80000/(1 + 49·0.669) ≈ 1.16e5 A/m.
            const double expected = chi * kH0 / (1 + chi * axis.n);
            EXPECT_NEAR(m.results.moment[1].*axis.component * kInvMu0 / expected, 1.0, 1e-6)
                << "type " << type << " N " << axis.n;
        }
    }
}

TEST(MomentPhysics, LinearAndNonlinearRunsAgreeForAStraightBHLineThroughTheOrigin)
{
    // Every point lies on B = μH with μ = 300·μ0, so M = 299·H and H/M = 1/299 at any field: the
    // nonlinear coefficient is constant.
    const double mu = 300 * kmf::kMu0;
    KmfMaterial line;
    line.kind = 3;
    line.name = "LINE";
    for (double h : {0.0, 1000.0, 20000.0, 400000.0})
        line.points.emplace_back(h, mu * h);
    // Four elements of types 1, 4, 2 and 5 (hexahedron, box, prism, compound hexahedron), close
    // together but not touching.
    auto model = [&] {
        FieldModelBuilder b;
        b.box(1, 1, 1, {0, 0, 0}, {0.01, 0.01, 0.01});
        b.box(4, 1, 1, {0.012, 0, 0}, {0.02, 0.01, 0.005});
        Corners prism{};
        prism[1] = {0, 0.012, 0}; prism[2] = {0.01, 0.012, 0}; prism[3] = {0, 0.02, 0};
        prism[4] = {0, 0.012, 0.01}; prism[5] = {0.01, 0.012, 0.01}; prism[6] = {0, 0.02, 0.01};
        b.element(2, 1, 1, prism, 6);
        b.box(5, 1, 1, {0.012, 0.012, 0}, {0.02, 0.02, 0.008});
        ComModul m = b.build();
        loadMaterials(m, {line});
        setExternalField(m, {20000, -10000, kH0});
        return m;
    };
    // The same model built twice, then solved once linearly and once nonlinearly.
    ComModul lin = model(), non = model();
    ASSERT_EQ(solve(lin, true).status, MomentStatus::Ok);
    const Solved s = solve(non, false);
    ASSERT_EQ(s.status, MomentStatus::Ok);
    EXPECT_TRUE(s.report.converged);
    EXPECT_EQ(s.report.iterations, 2); // exact after one step; the second only confirms it
    for (int e = 1; e <= 4; ++e) {
        const Vec3 a = lin.results.moment[e], c = non.results.moment[e];
        EXPECT_NEAR(norm(a - c) / norm(a), 0.0, 1e-9) << "element " << e;
        EXPECT_NEAR(lin.results.permeability[e] / non.results.permeability[e], 1.0, 1e-9);
    }
}

TEST(MomentPhysics, NonlinearCubeMatchesTheRootOfItsCubic)
{
    FieldModelBuilder b;
    b.box(1, 1, 1, {0, 0, 0}, {0.01, 0.01, 0.01});
    ComModul m = b.build();
    // Coefficient line c = 0.002 + 1.5·(μ0M)², through (μ0M)² = 0.01 and 1.
    loadMaterials(m, {quadraticMaterial("SATURATING", 0.002, 1.5, 0.01, 1.0)});
    setExternalField(m, {0, 0, kH0});
    m.analysis.maxIterations = 50;
    m.analysis.convergenceValue = 1e-9;
    const Solved s = solve(m, false);
    ASSERT_EQ(s.status, MomentStatus::Ok);
    ASSERT_TRUE(s.report.converged);

    // (1/3 + c0 + k·M²)·M = μ0·H0 with the coefficient line the reader built.
    const CurveValue at0 = EvalMaterialCurve(m.materials, 1, 0.0);
    const double c0 = at0.value, k = at0.slope, rhs = kMu0 * kH0;
    double root = rhs;
    // Newton iteration on k·m³ + (1/3 + c0)·m − μ0·H0 = 0 for m = μ0·M, starting from m = μ0·H0 ≈
    // 0.1005, with 100 steps and no stopping test.
    for (int i = 0; i < 100; ++i)
        root -= (k * root * root * root + (1.0 / 3.0 + c0) * root - rhs) /
                (3 * k * root * root + 1.0 / 3.0 + c0);
    EXPECT_NEAR(m.results.moment[1].z / root, 1.0, 1e-8);
    // More than two iterations, unlike the straight-line case. Since H = c·M and B = μ0·(H + M),
    // the permeability B/H is μ0·(1/c + 1) with c at the solution.
    EXPECT_GT(s.report.iterations, 2);
    // The permeability reflects the coefficient at the solution.
    EXPECT_NEAR(m.results.permeability[1], kMu0 * (1.0 / (c0 + k * root * root) + 1.0), 1e-12);
}

TEST(MomentPhysics, RecoilMagnetCubeKeepsItsRemanenceReducedByItsOwnField)
{
    const double br = 1.2, murec = 1.05;
    KmfMaterial magnet;
    magnet.kind = 9;
    magnet.name = "MAGNET";
    // The recoil line B = Br + μrec·μ0·H in the second quadrant.
    const double hc = br / (murec * kmf::kMu0);
    // Five points on the recoil line from (−Hc, 0) to (0, Br), with Hc = Br/(μrec·μ0).
    for (double f : {1.0, 0.75, 0.5, 0.25, 0.0})
        magnet.points.emplace_back(-hc * f, br - br * f);
    for (int type : {1, 4}) {
        for (bool linear : {true, false}) {
            FieldModelBuilder b;
            b.box(type, 1, 1, {0, 0, 0}, {0.01, 0.01, 0.01});
            ComModul m = b.build();
            // Direction record 1 along z, set before the materials are read.
            m.sources.magnet[1] = {0, 0, 1};
            m.sources.magnetCount = 1;
            loadMaterials(m, {magnet});
            ASSERT_EQ(m.materials.entry[1].kind, 9);
            ASSERT_EQ(solve(m, linear).status, MomentStatus::Ok);
            // The material value the reader takes from the curve, which must come out as Br.
            const double mr = m.materials.entry[1].value;

            EXPECT_NEAR(mr, br, 1e-9);
            // The own field −M/3 lowers the remanence: M = Br/(1 + (μrec − 1)/3) = 1.2/1.01667 ≈
            // 1.1803 T.
            EXPECT_NEAR(m.results.moment[1].z / (mr / (1 + (murec - 1) / 3)), 1.0, 1e-6)
                << "type " << type << (linear ? " linear" : " non-linear");
        }
    }
}

TEST(MomentPhysics, FixedMagnetIsASourceWithoutUnknowns)
{
    FieldModelBuilder b;
    b.box(4, 1, 1, {0, 0, 0}, {0.01, 0.01, 0.01});  // magnet, kind 7
    b.box(4, 2, 2, {0, 0, 0.012}, {0.01, 0.01, 0.022}); // iron above it
    ComModul m = b.build();
    // Direction along z for record 1, the magnet's; the iron's record 2 has none.
    m.sources.magnet[1] = {0, 0, 1};
    m.sources.magnetCount = 1;
    KmfMaterial fixed;
    fixed.kind = 7;
    fixed.name = "FIXED";
    fixed.value = 1.1;
    // Material 1 is the fixed magnet with value 1.1 and material 2 is iron with μr = 2000.
    loadMaterials(m, {fixed, linearMaterial("IRON", 2000)});
    const Solved s = solve(m, true);
    ASSERT_EQ(s.status, MomentStatus::Ok);
    // Only the iron owns unknowns: n = 3.
    EXPECT_EQ(s.sys.n, 3);
    // The magnet's moment is exactly its value along its direction.
    EXPECT_EQ(m.results.moment[1], (Vec3{0, 0, 1.1}));
    // A fixed magnet reports μ0 as its permeability.
    EXPECT_EQ(m.results.permeability[1], kMu0);
    EXPECT_GT(m.results.moment[2].z, 0.0); // drawn along the magnet's field
}

TEST(MomentPhysics, HalfModelWithASymmetryPlaneEqualsTheFullModel)
{
    struct Case {
        int planeType;
        Vec3 h0; // a field the plane leaves as it is
        bool compound;
    };
    // Type 0 planes get fields parallel to them (x, y), type 1 planes a field along their normal
    // z, each in constant and compound form.
    const Case cases[] = {{0, {kH0, kH0 / 2, 0}, false}, {1, {0, 0, kH0}, false},
                          {0, {kH0, 0, 0}, true}, {1, {0, 0, kH0}, true}};
    for (const Case& c : cases) {
        const int cube = c.compound ? 5 : 1;
        const int brick = c.compound ? 8 : 4;
        auto addUpper = [&](FieldModelBuilder& b) {
            b.box(cube, 1, 1, {0, 0, 0.002}, {0.01, 0.01, 0.012});
            b.box(brick, 1, 1, {0.012, 0.003, 0.001}, {0.02, 0.008, 0.006});
        };
        FieldModelBuilder full;
        addUpper(full);
        // The full model adds the mirror images of the two upper elements below z = 0, after them,
        // so elements 1 and 2 are the same blocks in both models.
        full.box(cube, 1, 1, {0, 0, -0.012}, {0.01, 0.01, -0.002});
        full.box(brick, 1, 1, {0.012, 0.003, -0.006}, {0.02, 0.008, -0.001});
        FieldModelBuilder half;
        addUpper(half);
        half.plane(c.planeType, {0, 0, 1}, {0, 0, 0});
        ComModul f = full.build(), h = half.build();
        loadMaterials(f, {linearMaterial("IRON", 200)});
        loadMaterials(h, {linearMaterial("IRON", 200)});
        setExternalField(f, c.h0);
        setExternalField(h, c.h0);
        ASSERT_EQ(solve(f, true).status, MomentStatus::Ok);
        ASSERT_EQ(solve(h, true).status, MomentStatus::Ok);
        for (int e = 1; e <= 2; ++e) {
            const Vec3 a = f.results.moment[e], b = h.results.moment[e];
            // Face charges are then compared face by face with the same bound scaled by the
            // moment.
            EXPECT_LT(norm(a - b), 1e-9 * norm(a)) << "plane type " << c.planeType
                                                   << (c.compound ? " compound" : "") << " element " << e;
            for (int face = 1; face <= 6; ++face)
                EXPECT_NEAR(f.results.faceCharge[e][face], h.results.faceCharge[e][face], 1e-9 * norm(a));
        }
    }
}

TEST(MomentPhysics, CompoundElementsOfEveryShapeFollowTheConstantSolution)
{
    // A compound element carries one charge per face instead of one uniform magnetisation;
    // in a uniform field a lone element of either kind is magnetised along the field.
    struct Shape {
        int constant, compound;
    };
    for (const Shape s : {Shape{1, 5}, Shape{4, 8}, Shape{2, 6}, Shape{3, 7}}) {
        Vec3 moments[2];
        for (int k = 0; k < 2; ++k) {
            FieldModelBuilder b;
            const int type = k == 0 ? s.constant : s.compound;
            // shapeOf maps either form to its shape: 1 and 4 are built as boxes, 2 as a prism, the
            // rest as a tetrahedron.
            if (shapeOf(type) == 1 || shapeOf(type) == 4) {
                b.box(type, 1, 1, {0, 0, 0}, {0.01, 0.01, 0.01});
            } else if (shapeOf(type) == 2) {
                Corners p{};
                p[1] = {0, 0, 0}; p[2] = {0.01, 0, 0}; p[3] = {0, 0.01, 0};
                p[4] = {0, 0, 0.01}; p[5] = {0.01, 0, 0.01}; p[6] = {0, 0.01, 0.01};
                b.element(type, 1, 1, p, 6);
            } else {
                Corners p{};
                p[1] = {0, 0, 0}; p[2] = {0.01, 0, 0}; p[3] = {0, 0.01, 0}; p[4] = {0, 0, 0.01};
                b.element(type, 1, 1, p, 4);
            }
            ComModul m = b.build();
            loadMaterials(m, {linearMaterial("IRON", 5)});
            setExternalField(m, {0, 0, kH0});
            ASSERT_EQ(solve(m, true).status, MomentStatus::Ok);
            // Both forms must give a finite moment in every component.
            moments[k] = m.results.moment[1];
            for (double v : {moments[k].x, moments[k].y, moments[k].z})
                EXPECT_TRUE(std::isfinite(v));
        }
        // The face equations sit inside the element, where the own face is counted as the
        // half jump of a charge sheet; for a lone element that gives a somewhat smaller moment.
        EXPECT_GT(moments[1].z / moments[0].z, 0.5) << "types " << s.constant << "/" << s.compound;
        EXPECT_LT(moments[1].z / moments[0].z, 1.0) << "types " << s.constant << "/" << s.compound;
        // The moment stays along the field: its part across z stays under 10% of its z part.
        EXPECT_LT(std::hypot(moments[1].x, moments[1].y), 0.1 * moments[1].z);
    }
}

/// Eight cubes of a strongly saturating material in a strong field: the diagonal Newton step
/// needs more than ten iterations at the default tolerance.
ComModul slowModel()
{
    FieldModelBuilder b;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k)
                b.box(1, 1, 1, {0.01 * i, 0.01 * j, 0.01 * k},
                      {0.01 * i + 0.01, 0.01 * j + 0.01, 0.01 * k + 0.01});
    ComModul m = b.build();
    loadMaterials(m, {quadraticMaterial("SATURATING", 0.001, 10.0, 0.01, 1.0)});
    // After truncation every element sees (333333, 0, 1000000) A/m.
    setExternalField(m, {1e6 / 3, 0, 1e6});
    // Room for the slow convergence; convergenceValue stays as built, 0, so the default tolerance
    // applies.
    m.analysis.maxIterations = 40;
    return m;
}

TEST(MomentNonlinear, DefaultToleranceDoublesFromTheEleventhIterationAndIsReported)
{
    ComModul m = slowModel();
    RunControl run;
    // The history file is created through the control, which lists it among its scratch files.
    auto history = ConvergenceHistoryFile::create(run);
    ASSERT_TRUE(history);
    const Solved s = solve(m, false, {false, &*history}, &run);
    ASSERT_EQ(s.status, MomentStatus::Ok);
    const int k = s.report.iterations;
    ASSERT_GE(k, 11);
    EXPECT_TRUE(s.report.converged);
    EXPECT_FALSE(s.report.hitIterationLimit);
    EXPECT_TRUE(s.report.toleranceDoubled);
    // Default 1e-5, doubled once for each iteration from the eleventh on: after k = 13 iterations
    // it is 1e-5·2³ = 8e-5.
    EXPECT_EQ(m.analysis.workingConvergenceValue, 1.0e-5 * std::pow(2.0, k - 10));
    EXPECT_EQ(s.report.workingConvergenceValue, m.analysis.workingConvergenceValue);
    EXPECT_EQ(m.analysis.convergenceValue, 0.0); // written back unchanged
    // The last error is judged against the widened tolerance.
    EXPECT_LT(s.report.relativeErrors.back(), m.analysis.workingConvergenceValue);
    EXPECT_EQ(s.report.relativeErrors.front(), 1.0); // from x = 0 every change is total
    // The history file holds the same relative errors as the report, in the same order.
    EXPECT_EQ(readConvergenceHistory(history->path()), s.report.relativeErrors);
    EXPECT_NE(s.report.noticeLine(), "");
}

TEST(MomentNonlinear, EveryEliminationRestartsAndFillsTheProgressBar)
{
    ComModul m = slowModel();
    m.analysis.maxIterations = 4;
    m.analysis.convergenceValue = 1e-12;
    RunControl run;
    std::vector<std::string> events;
    bool solving = false;
    // Records the start of stage 4 and, while it runs, every bar and step; the first bar of the
    // next stage is recorded too and ends the recording.
    run.onStageProgress = [&](int index, long total) {
        if (index == 4 || solving)
            events.push_back("bar " + std::to_string(index) + "/" + std::to_string(total));
        solving = index == 4;
    };
    run.onProgressStep = [&](long k) {
        if (solving)
            events.push_back("step " + std::to_string(k));
    };
    const Solved s = solve(m, false, {}, &run);
    ASSERT_EQ(s.status, MomentStatus::Ok);
    // One bar when stage 4 starts, then four times a restart plus one step to the full 24 (8 cubes
    // × 3 unknowns), then the next stage's "bar 0/24".
    const std::vector<std::string> expected{"bar 4/24", "bar 4/24", "step 24", "bar 4/24", "step 24",
                                            "bar 4/24", "step 24", "bar 4/24", "step 24", "bar 0/24"};
    EXPECT_EQ(events, expected);
}

TEST(MomentNonlinear, UserToleranceIsNeverChanged)
{
    ComModul m = slowModel();
    // A tolerance given by the user is kept as the working value, is not doubled here, and
    // produces no notice.
    m.analysis.convergenceValue = 1e-3;
    const Solved s = solve(m, false);
    ASSERT_EQ(s.status, MomentStatus::Ok);
    EXPECT_TRUE(s.report.converged);
    EXPECT_FALSE(s.report.toleranceDoubled);
    EXPECT_EQ(m.analysis.workingConvergenceValue, 1e-3);
    EXPECT_EQ(s.report.noticeLine(), "");
}

TEST(MomentNonlinear, RunEndingAtTheIterationLimitSaysSo)
{
    ComModul m = slowModel();
    // Three iterations cannot reach 1e-12, so the run stops at its limit and still returns Ok.
    m.analysis.maxIterations = 3;
    m.analysis.convergenceValue = 1e-12;
    const Solved s = solve(m, false);
    ASSERT_EQ(s.status, MomentStatus::Ok);
    EXPECT_EQ(s.report.iterations, 3);
    EXPECT_FALSE(s.report.converged);
    EXPECT_TRUE(s.report.hitIterationLimit);
    const std::string line = s.report.noticeLine();
    // The notice names the iteration count, here " 3 ".
    EXPECT_NE(line.find(" 3 "), std::string::npos) << line;
    // The last iterate is still the result.
    EXPECT_GT(m.results.moment[1].z, 0.0);
}

TEST(MomentNonlinear, IterationLimitZeroWritesAndDeletesTheScratchAndKeepsXZero)
{
    ComModul m = slowModel();
    m.analysis.maxIterations = -1; // the helper's default would replace 0
    RunControl run;
    auto history = ConvergenceHistoryFile::create(run);
    ASSERT_TRUE(history);
    Solved s;
    m.analysis.maxIterations = 0;
    m.analysis.linearOn = 0;
    // The stages are called directly, so the limit 0 is not replaced by 30; the model has no
    // plane, so no symmetry stages run.
    ASSERT_EQ(allocateMomentSystem(s.sys, numberUnknowns(m)), MomentStatus::Ok);
    StaticField(m, s.sys, run);
    AddExternalField(m, s.sys, run);
    BuildMatrix(m, s.sys, run);
    ASSERT_EQ(SolveNonlinear(m, s.sys, run, {false, &*history}, s.report), MomentStatus::Ok);
    EXPECT_TRUE(s.report.ran);
    EXPECT_EQ(s.report.iterations, 0);
    EXPECT_FALSE(s.report.hitIterationLimit) << "no iteration ran, so none stopped at its limit";
    EXPECT_EQ(s.report.noticeLine(), "");
    // With no iteration run, x stays all zero.
    EXPECT_EQ(s.sys.x, std::vector<double>(s.sys.n, 0.0));
    EXPECT_EQ(fs::file_size(history->path()), 0u);
    // Of the scratch files only the history file is left.
    EXPECT_EQ(run.scratchFiles(), std::vector<fs::path>{history->path()}); // the matrix scratch is gone
}

TEST(MomentNonlinear, MatrixScratchLivesDuringTheIterationAndGoesWithAStop)
{
    // The refactorising iteration reads the pristine matrix back from the file at every
    // step; the preconditioned one never changes the matrix, so its file stays empty.
    for (const bool refactor : {true, false}) {
        ComModul m = slowModel();
        RunControl run;
        std::vector<fs::path> seen;
        std::vector<int> shown;
        run.onShowIteration = [&](int iteration, double) {
            shown.push_back(iteration);
            for (const fs::path& p : run.scratchFiles()) {
                EXPECT_TRUE(fs::exists(p));
                // The refactorising path keeps the pristine 24 × 24 matrix in doubles: 24·24·8 =
                // 4608 bytes.
                EXPECT_EQ(fs::file_size(p), refactor ? 24u * 24u * 8u : 0u); // 24 unknowns
                seen.push_back(p);
            }
            // A stop asked for during iteration 2 makes the solve throw StopRequested before a
            // third iteration is shown.
            if (iteration == 2)
                run.stopRequested = 1;
        };
        NonlinearOptions options;
        options.detailed = true;
        options.refactorEveryStep = refactor;
        EXPECT_THROW(solve(m, false, options, &run), StopRequested);
        EXPECT_EQ(shown, (std::vector<int>{1, 2}));
        ASSERT_FALSE(seen.empty());
        // Scratch matrix names begin with "$Fb"; after the stop the file is gone and the control
        // lists no scratch files.
        EXPECT_EQ(seen.front().filename().string().substr(0, 3), "$Fb");
        EXPECT_FALSE(fs::exists(seen.front()));
        EXPECT_TRUE(run.scratchFiles().empty());
    }
}

TEST(MomentNonlinear, NoUnknownsMeansNothingToSolveAndNoScratch)
{
    FieldModelBuilder b;
    b.box(1, 1, 1, {0, 0, 0}, {0.01, 0.01, 0.01});
    ComModul m = b.build();
    // The only material is AIR, built inline; the element gets no unknowns (n = 0 below) even with
    // a current on its record.
    loadMaterials(m, {KmfMaterial{1, "AIR", kmf::kMu0, {}, 0.0}});
    m.sources.current[1] = {0, 0, 1e6};
    RunControl run;
    const Solved s = solve(m, false, {}, &run);
    ASSERT_EQ(s.status, MomentStatus::Ok);
    EXPECT_EQ(s.sys.n, 0);
    EXPECT_FALSE(s.report.ran);
    EXPECT_EQ(s.report.noticeLine(), "");
    // With no unknowns the moment stays zero, the permeability is μ0 and the nonlinear solve does
    // not run.
    EXPECT_EQ(m.results.moment[1], Vec3{});
    EXPECT_EQ(m.results.permeability[1], kMu0);
}

/// An iron cube in the field kH0 along z whose coefficient cancels its own field along x:
/// H = c·M then has no unique solution.
ComModul singularCube()
{
    FieldModelBuilder b;
    b.box(4, 1, 1, {0, 0, 0}, {0.01, 0.01, 0.01});
    ComModul m = b.build();
    loadMaterials(m, {linearMaterial("IRON", 100)});
    // Field at the centroid of unit magnetisation along x; its x component becomes the material
    // value.
    const Vec3 own = seam::unitMagnetisedFields(m, 1, m.elements.element[1].centroid)[0];
    // Set after the reader ran, replacing the value taken from the file.
    m.materials.entry[1].value = own.x;
    setExternalField(m, {0, 0, kH0});
    return m;
}

TEST(MomentSolution, SingularEquationsEndTheRunInsteadOfWritingHugeOrInfiniteResults)
{
    for (bool linear : {true, false}) {
        ComModul m = singularCube();
        const Vec3 before = m.results.moment[1];
        const Solved s = solve(m, linear);
        // Both solve paths report SingularMatrix and have a message for it.
        EXPECT_EQ(s.status, MomentStatus::SingularMatrix) << (linear ? "linear" : "non-linear");
        EXPECT_FALSE(momentStatusMessage(s.status).empty());
        EXPECT_EQ(m.results.moment[1], before); // no results were prepared
    }
}

/// The elimination as it was before it ran on LAPACK panels: the equations ordered by a
/// pivot search on the unreduced matrix, then partial pivoting by equations, ties to the
/// lower one. The reference for the solutions of the current solver paths.
std::vector<double> formerElimination(std::vector<double> a, std::vector<double> v, int n)
{
    auto at = [&](int r, int c) -> double& { return a[static_cast<std::size_t>(r) * n + c]; };
    // The row from `from` downwards with the largest |a(i, col)|; the strict > keeps the lower row
    // on a tie.
    auto pivotRow = [&](int col, int from) {
        int best = from;
        for (int i = from + 1; i < n; ++i)
            if (std::fabs(at(i, col)) > std::fabs(at(best, col)))
                best = i;
        return best;
    };
    auto exchange = [&](int r1, int r2) {
        if (r1 == r2)
            return;
        for (int c = 0; c < n; ++c)
            std::swap(at(r1, c), at(r2, c));
        std::swap(v[r1], v[r2]);
    };
    // First pass: rows reordered by pivot search on the unreduced matrix, with no elimination yet.
    for (int k = 0; k + 1 < n; ++k)
        exchange(k, pivotRow(k, k));
    for (int j = 0; j < n; ++j) {
        // Second pass: partial pivoting again at each column, then elimination below the pivot,
        // with the multipliers stored in the lower part and v reduced alongside.
        exchange(j, pivotRow(j, j));
        for (int i = j + 1; i < n; ++i) {
            const double g = at(i, j) / at(j, j);
            at(i, j) = g;
            for (int c = j + 1; c < n; ++c)
                at(i, c) -= g * at(j, c);
            v[i] -= g * v[j];
        }
    }
    // Back substitution on the upper triangle, in place in v.
    for (int i = n - 1; i >= 0; --i) {
        double s = v[i];
        for (int c = i + 1; c < n; ++c)
            s -= at(i, c) * v[c];
        v[i] = s / at(i, i);
    }
    return v;
}

// Max-norm of the difference over max-norm of the reference, or the plain difference against an
// all-zero reference; x = (1, 2.001) against (1, 2) gives 0.001/2 = 5e-4.
double relativeDifference(std::span<const double> x, std::span<const double> reference)
{
    double d = 0.0, r = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        d = std::max(d, std::fabs(x[i] - reference[i]));
        r = std::max(r, std::fabs(reference[i]));
    }
    return r > 0.0 ? d / r : d;
}

/// An iron block of nx × ny × nz elements of `type`, above a symmetry plane when asked.
ComModul ironBlock(int type, int nx, int ny, int nz, double mur, bool plane)
{
    FieldModelBuilder b;
    // Cubes of side 0.01 in a grid, lifted 0.001 in z so none touches the plane z = 0; the field
    // after truncation is (26666, 0, 80000).
    const double s = 0.01;
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
                b.box(type, 1, 1, {s * i, s * j, s * k + 0.001}, {s * (i + 1), s * (j + 1), s * (k + 1) + 0.001});
    if (plane)
        b.plane(1, {0, 0, 1}, {0, 0, 0});
    ComModul m = b.build();
    loadMaterials(m, {linearMaterial("IRON", mur)});
    setExternalField(m, {kH0 / 3, 0, kH0});
    return m;
}

/// The system of stages 1 and 2 with the linear diagonal, ready for a solve.
MomentSystem linearSystem(ComModul& m)
{
    RunControl run;
    m.analysis.linearOn = 1;
    SetUpSymmetry(m);
    MomentSystem sys;
    EXPECT_EQ(allocateMomentSystem(sys, numberUnknowns(m)), MomentStatus::Ok);
    StaticField(m, sys, run);
    AddExternalField(m, sys, run);
    StaticFieldImages(m, sys, run);
    BuildMatrix(m, sys, run);
    // The same stage order as `solve`, stopping before the solve so each test can solve the same
    // system its own way.
    AddImageMatrix(m, sys, run);
    return sys;
}

struct BlockCase {
    const char* what;
    int type, nx, ny, nz;
    double mur;
    bool plane;
};

// Unknown counts: 64·3 = 192, 36·3 = 108, 18·3 = 54, 18·6 = 108 and 12·6 = 72.
const BlockCase kBlockCases[] = {
    {"boxes", 4, 4, 4, 4, 1000, false},        {"hexahedra", 1, 4, 3, 3, 1000, false},
    {"half model", 4, 3, 3, 2, 500, true},     {"compound hexahedra", 5, 3, 3, 2, 100, false},
    {"compound boxes, plane", 8, 3, 2, 2, 1000, true},
};

TEST(MomentSolution, EliminationEqualsTheFormerOneOnIronBlocks)
{
    for (const BlockCase& c : kBlockCases) {
        ComModul m = ironBlock(c.type, c.nx, c.ny, c.nz, c.mur, c.plane);
        MomentSystem sys = linearSystem(m);
        // The linear diagonal is added before both eliminations see the matrix.
        LinearDiagonal(m, sys);
        const std::vector<double> reference =
            formerElimination(std::vector<double>(sys.a.begin(), sys.a.end()), sys.b, sys.n);
        RunControl run;
        // Two values of the block argument, 0 and 7, must each give the former answer to 1e-12.
        for (int block : {0, 7}) {
            std::vector<double> a(sys.a.begin(), sys.a.end()), v = sys.b;
            ASSERT_EQ(GaussJordan(a, v, sys.n, run, block), EliminationResult::Solved) << c.what;
            EXPECT_LT(relativeDifference(v, reference), 1e-12) << c.what << " block " << block;
        }
    }
}

TEST(MomentSolution, IterativeLinearPathEqualsTheElimination)
{
    for (const BlockCase& c : kBlockCases) {
        ComModul m = ironBlock(c.type, c.nx, c.ny, c.nz, c.mur, c.plane);
        MomentSystem direct = linearSystem(m);
        MomentSystem iterative = direct;
        RunControl run;
        // With the last argument at its largest, this run is the reference.
        ASSERT_EQ(SolveLinear(m, direct, run, std::numeric_limits<int>::max()), MomentStatus::Ok);
        long steps = 0;
        run.onProgressStep = [&](long k) { steps = k; };
        // With 1 the run must agree with the reference to 1e-9, leave b equal to x and end its bar
        // at n steps.
        ASSERT_EQ(SolveLinear(m, iterative, run, 1), MomentStatus::Ok);
        EXPECT_LT(relativeDifference(iterative.x, direct.x), 1e-9) << c.what;
        EXPECT_EQ(iterative.b, iterative.x) << c.what;
        EXPECT_EQ(steps, iterative.n) << c.what; // the bar ends full either way
    }
}

TEST(MomentSolution, IterativeLinearPathFallsBackToTheEliminationOnASingularMatrix)
{
    ComModul m = singularCube();
    MomentSystem sys = linearSystem(m);
    RunControl run;
    // With the argument at 1, a singular matrix still ends as SingularMatrix.
    EXPECT_EQ(SolveLinear(m, sys, run, 1), MomentStatus::SingularMatrix);
}

TEST(MomentNonlinear, PreconditionedCorrectionsFollowTheRefactorisingIteration)
{
    struct Case {
        const char* what;
        int type;
        Vec3 h0;
        double convergence;
    };
    const Case cases[] = {{"boxes, default tolerance", 4, {1e6 / 3, 0, 1e6}, 0.0},
                          {"hexahedra, tight tolerance", 1, {2e5, 1e5, 6e5}, 1e-10},
                          {"compound", 5, {0, 2e5, 8e5}, 0.0}};
    // Runs: the refactorising iteration (the reference), the kept factorisation in double
    // precision, and in single precision (forced here; it is meant for large systems).
    for (const Case& c : cases) {
        // Twelve blocks (3 × 2 × 2) per run: run 0 refactorises every step, run 1 keeps its
        // factorisation, run 2 also keeps it in single precision from singleFactorsFrom = 0.
        ComModul models[3];
        Solved runs[3];
        for (int k = 0; k < 3; ++k) {
            FieldModelBuilder b;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 2; ++j)
                    for (int l = 0; l < 2; ++l)
                        b.box(c.type, 1, 1, {0.01 * i, 0.01 * j, 0.01 * l},
                              {0.01 * i + 0.01, 0.01 * j + 0.01, 0.01 * l + 0.01});
            models[k] = b.build();
            loadMaterials(models[k], {quadraticMaterial("SATURATING", 0.001, 10.0, 0.01, 1.0)});
            setExternalField(models[k], c.h0);
            models[k].analysis.maxIterations = 60;
            models[k].analysis.convergenceValue = c.convergence;
            NonlinearOptions options;
            options.refactorEveryStep = k == 0;
            if (k == 2)
                options.singleFactorsFrom = 0;
            runs[k] = solve(models[k], false, options);
            ASSERT_EQ(runs[k].status, MomentStatus::Ok) << c.what;
        }
        const ConvergenceReport& former = runs[0].report;
        EXPECT_TRUE(former.converged) << c.what;
        for (int k = 1; k < 3; ++k) {
            const ConvergenceReport& fast = runs[k].report;
            const std::string what = std::string(c.what) + (k == 1 ? ", double factors" : ", single factors");
            EXPECT_EQ(fast.converged, former.converged) << what;
            // Same iteration count, each relative error within 1e-6 of its own value, solutions
            // within 1e-9 and the same working tolerance.
            ASSERT_EQ(fast.iterations, former.iterations) << what;
            for (int i = 0; i < fast.iterations; ++i)
                EXPECT_NEAR(fast.relativeErrors[i], former.relativeErrors[i], 1e-6 * former.relativeErrors[i])
                    << what << " iteration " << i + 1;
            EXPECT_LT(relativeDifference(runs[k].sys.x, runs[0].sys.x), 1e-9) << what;
            EXPECT_EQ(models[k].analysis.workingConvergenceValue, models[0].analysis.workingConvergenceValue)
                << what;
        }
    }
}

} // namespace
} // namespace kv::solver
