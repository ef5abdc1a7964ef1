// The field library as its callers see it: loaded by path, BCAL found by name, a packed
// request in, the field at the points out. Its field must be the solver's own.
#include "FieldDll/tests/LibraryTestSupport.h"

#include "Solver/program/PointList.h"
#include "Solver/moment/RunControl.h"
#include "Solver/core/FieldAtPoint.h"
#include "Solver/core/Symmetry.h"
#include "testsupport/FieldModels.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

namespace kv::fielddll::testing {
namespace {

using solver::ComModul;
using solver::Corners;
using solver::Vec3;
using solver::testing::BoxCorners;
using solver::testing::FieldModelBuilder;

/// Points around and inside the test models (metres), none on an element's surface.
const std::vector<Vec3> kPoints{
    {0.031, 0.041, 0.027}, {-0.052, 0.013, 0.0021}, {0.121, 0.097, -0.033},
    {0.0093, 0.0147, 0.0048}, {0.2, -0.1, 0.05},      {0.0611, 0.0313, 0.0077},
    {-0.015, -0.035, -0.041}, {0.055, 0.061, 0.0333}, {0.105, 0.003, 0.002}};

/// A distorted hexahedron with corners in the solver's order.
Corners skewedHexahedron(const Vec3& lo, const Vec3& hi)
{
    // Raises corner 8, pushes corner 6 along x and pulls corner 3 along y, each by a fraction of
    // the box's extent. The element is therefore no longer a box.
    Corners c = BoxCorners(lo, hi);
    c[8].z += 0.3 * (hi.z - lo.z);
    c[6].x += 0.2 * (hi.x - lo.x);
    c[3].y -= 0.1 * (hi.y - lo.y);
    return c;
}

// A triangular base at o. Corners 4–6 are the base corners shifted by (0.1a, 0.05a, h), which
// makes the prism oblique.
Corners prismCorners(const Vec3& o, double a, double h)
{
    Corners c{};
    c[1] = o;
    c[2] = o + Vec3{a, 0, 0};
    c[3] = o + Vec3{0.2 * a, 0.9 * a, 0};
    for (int k = 1; k <= 3; ++k)
        c[k + 3] = c[k] + Vec3{0.1 * a, 0.05 * a, h};
    return c;
}

// Three corners lie in the plane z = o.z, and the fourth lies 0.9a above it.
Corners tetraCorners(const Vec3& o, double a)
{
    Corners c{};
    c[1] = o;
    c[2] = o + Vec3{a, 0, 0};
    c[3] = o + Vec3{0.1 * a, a, 0};
    c[4] = o + Vec3{0.3 * a, 0.2 * a, 0.9 * a};
    return c;
}

/// Magnets of all four constant shapes and a coil of constant elements in three groups; one
/// magnetic element carries a current as well.
ComModul magnetsAndCoil()
{
    FieldModelBuilder b;
    b.material(1, 7);
    b.material(2, 3);
    b.material(3, 1);
    b.material(4, 9);
    b.material(5, 8);
    // The elements given moments form the magnets. The last one further down also lies in a group
    // that b.current gives a current.
    b.moment(b.element(1, 1, 1, skewedHexahedron({0, 0, 0}, {0.02, 0.03, 0.01}), 8), {0.1, -0.2, 1.1});
    b.moment(b.element(2, 1, 2, prismCorners({0.05, 0, 0}, 0.02, 0.015), 6), {0.3, 0.1, 0.5});
    b.moment(b.element(3, 1, 4, tetraCorners({0, 0.05, 0}, 0.02), 4), {-0.4, 0.2, 0.3});
    b.moment(b.box(4, 1, 5, {0.05, 0.05, 0}, {0.07, 0.06, 0.01}), {0, 0, 0.9});
    b.element(1, 2, 3, skewedHexahedron({-0.04, -0.02, -0.01}, {-0.03, 0.02, 0.01}), 8);
    b.box(4, 3, 3, {0.10, -0.02, -0.01}, {0.11, 0.02, 0.01});
    b.element(2, 4, 3, prismCorners({0.0, -0.05, -0.01}, 0.015, 0.01), 6);
    b.element(3, 4, 3, tetraCorners({0.03, -0.05, -0.01}, 0.015), 4);
    b.moment(b.element(1, 2, 2, skewedHexahedron({0.08, 0.02, 0.0}, {0.09, 0.04, 0.02}), 8), {0.2, 0.0, -0.3});
    // Currents are set for groups 2, 3 and 4.
    b.current(2, {0, 2e6, 0});
    b.current(3, {0, -2e6, 3e5});
    b.current(4, {1e6, 0, 5e5});
    return WithSymmetrySetUp(b.build());
}

/// Compound elements of the four shapes with face charges (and moments, which compound
/// elements ignore); the compound box belongs to a current-carrying group.
ComModul compoundElements()
{
    FieldModelBuilder b;
    b.material(1, 3);
    b.material(2, 1);
    const int hex = b.element(5, 1, 1, skewedHexahedron({0, 0, 0}, {0.02, 0.03, 0.01}), 8);
    const int prism = b.element(6, 1, 1, prismCorners({0.05, 0, 0}, 0.02, 0.015), 6);
    const int tetra = b.element(7, 1, 1, tetraCorners({0, 0.05, 0}, 0.02), 4);
    const int box = b.box(8, 2, 2, {0.05, 0.05, 0}, {0.07, 0.06, 0.01});
    // Face counts per shape: hexahedron 6, prism 5, tetrahedron 4, box 6. The charge is 0.1·f with
    // the sign flipped on odd k, plus 0.05·k. For example, the prism (k = 1) gets −0.2 + 0.05 =
    // −0.15 on face 2.
    const int faces[] = {6, 5, 4, 6};
    const int elements[] = {hex, prism, tetra, box};
    for (int k = 0; k < 4; ++k) {
        for (int f = 1; f <= faces[k]; ++f)
            b.faceCharge(elements[k], f, 0.1 * f * (k % 2 ? -1 : 1) + 0.05 * k);
        b.moment(elements[k], {0.7, -0.3, 0.4});
    }
    b.current(2, {5e5, 0, 1e6});
    return WithSymmetrySetUp(b.build());
}

/// A magnet, a coil element and a compound element mirrored in two planes: a symmetric one
/// (z = −0.02) and an antisymmetric oblique one.
ComModul twoPlanes()
{
    FieldModelBuilder b;
    b.material(1, 7);
    b.material(2, 1);
    b.moment(b.element(1, 1, 1, skewedHexahedron({0, 0, 0}, {0.02, 0.03, 0.01}), 8), {0.1, -0.2, 1.1});
    b.box(4, 2, 2, {0.10, -0.02, -0.01}, {0.11, 0.02, 0.01});
    const int tetra = b.element(7, 1, 1, tetraCorners({0, 0.05, 0}, 0.02), 4);
    for (int f = 1; f <= 4; ++f)
        b.faceCharge(tetra, f, 0.2 * f - 0.45);
    b.current(2, {0, 2e6, 1e5});
    // The second plane's normal (0.6, 0.8, 0) has unit length and is oblique to the axes.
    b.plane(0, {0, 0, 1}, {0, 0, -0.02});
    b.plane(1, {0.6, 0.8, 0}, {0.2, 0, 0});
    return WithSymmetrySetUp(b.build());
}

struct ModelCase {
    const char* name;
    std::function<ComModul()> build;
};

// Each field test below runs over all three models.
const ModelCase kModels[] = {
    {"magnets and a coil of constant elements", magnetsAndCoil},
    {"compound elements", compoundElements},
    {"two symmetry planes, one antisymmetric", twoPlanes},
};

void expectSameField(const std::vector<Vec3>& got, const std::vector<Vec3>& want, double relative)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        // The 1e-300 floor lets a point whose solver field is exactly zero pass when the library
        // gives a vanishingly small value.
        const double tolerance = relative * solver::norm(want[i]) + 1e-300;
        EXPECT_LE(solver::norm(got[i] - want[i]), tolerance)
            << "point " << i << ": library (" << got[i].x << ", " << got[i].y << ", " << got[i].z
            << "), solver (" << want[i].x << ", " << want[i].y << ", " << want[i].z << ")";
    }
}

// Bitwise equality, used where the library must take the very same arithmetic path for both
// requests.
void expectIdentical(const std::vector<Vec3>& got, const std::vector<Vec3>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_TRUE(got[i] == want[i]) << "point " << i;
}

TEST(Hestor40Library, IsBoundByNameAndHidesEverythingElse)
{
    ASSERT_NE(LoadedBcal(), nullptr);
    // RTLD_NOLOAD only hands back the library that LoadedBcal already loaded; it does not load it
    // again. dlclose then drops just this extra reference.
    void* handle = dlopen(KV_BIN_DIR "/libHestor40.so", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    // The shared solver routines linked into the library are not visible to its callers.
    EXPECT_EQ(dlsym(handle, "_ZN2kv6solver12FieldAtPointERKNS0_8ComModulERKNS0_4Vec3E"), nullptr);
    // The library's own helper is not exported under its plain name either.
    EXPECT_EQ(dlsym(handle, "MaterialKindAt"), nullptr);
    dlclose(handle);
}

TEST(Hestor40Library, FieldEqualsTheSolversFieldAtPoint)
{
    for (const ModelCase& c : kModels) {
        SCOPED_TRACE(c.name);
        const ComModul model = c.build();
        const std::vector<Vec3> want = SolverField(model, kPoints);
        bool anyField = false;
        for (const Vec3& h : want)
            anyField |= solver::norm(h) > 1e-6;
        ASSERT_TRUE(anyField) << "the model should have a field worth comparing";
        // 1e-9 relative allows for differences in summation order between the library and the
        // solver.
        expectSameField(LibraryField(PackRequest(model), kPoints), want, 1e-9);
    }
}

/// The point-list file of the solver's "-B" evaluation, and the same table from the library.
class PointTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder name holds the process id and the test name, so concurrent test runs never
        // share files.
        folder_ = std::filesystem::path(KV_TEST_TMP) /
                  ("hestor40-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string solverTable(const ComModul& model)
    {
        const auto path = folder_ / "points.txt";
        {
            // Points are written with %.17g so the solver reads back exactly the same doubles. The
            // inner scope closes the stream before the solver opens the file.
            std::ofstream out(path);
            char line[128];
            for (const Vec3& p : kPoints) {
                std::snprintf(line, sizeof line, "%.17g %.17g %.17g\n", p.x, p.y, p.z);
                out << line;
            }
        }
        solver::RunControl run;
        // EvaluatePointList replaces the point list in place with its field table, which is then
        // read back whole.
        EXPECT_EQ(solver::EvaluatePointList(model, run, path), solver::PointListOutcome::Rewritten);
        std::ifstream in(path);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path folder_;
};

TEST_F(PointTable, LibraryFieldPrintsAsTheSolversPointListTable)
{
    for (const ModelCase& c : kModels) {
        SCOPED_TRACE(c.name);
        const ComModul model = c.build();
        const std::vector<Vec3> field = LibraryField(PackRequest(model), kPoints);
        std::vector<solver::PointFieldRow> rows;
        for (std::size_t i = 0; i < kPoints.size(); ++i)
            rows.push_back({kPoints[i], field[i] * solver::kInvMu0});
        // The texts must match character for character, so the library's values must round to the
        // same printed digits.
        EXPECT_EQ(solverTable(model), solver::FormatPointTable(rows));
    }
}

TEST(Hestor40Library, NodeNumbersWithGapsGiveTheSameField)
{
    const FieldRequest compact = PackRequest(magnetsAndCoil());
    FieldRequest gapped = compact;
    // Sparse numbers up to near the 32-bit limit, and the nodes listed in reverse order.
    std::map<std::int32_t, std::int32_t> renumber;
    for (std::int32_t i = 0; i < compact.nodeCount; ++i) {
        // Numbers 3 + 4i + i² rise strictly (3, 8, 15, …), so none repeat. The last node gets
        // 2000000000. The nodes are stored in reverse order at index j.
        const std::int32_t number = i + 1 == compact.nodeCount ? 2000000000 : 3 + 4 * i + i * i;
        renumber[compact.nodeNumber[i]] = number;
        const auto j = static_cast<std::size_t>(compact.nodeCount - 1 - i);
        gapped.nodeNumber[j] = number;
        gapped.nodeX[j] = compact.nodeX[i];
        gapped.nodeY[j] = compact.nodeY[i];
        gapped.nodeZ[j] = compact.nodeZ[i];
    }
    // Slot value 0 marks an unused corner and is left as 0. Every other slot is mapped through
    // renumber, and at() throws on an unknown number.
    for (auto& n : gapped.elementNodes)
        if (n != 0)
            n = renumber.at(n);
    expectIdentical(LibraryField(gapped, kPoints), LibraryField(compact, kPoints));
}

/// Slot order of a left-handed copy: the two opposite faces (or corners 3 and 4 of a
/// tetrahedron) exchanged.
void makeLeftHanded(FieldRequest& q, std::size_t element)
{
    // Each element owns eight slots starting at 8·element. Corner s is at offset s − 1.
    auto slot = [&](int s) -> std::int32_t& { return q.elementNodes[8 * element + s - 1]; };
    switch (q.elementType[element]) {
    // Hexahedron types swap corners 1–4 with 5–8, prism types swap 1–3 with 4–6, and tetrahedron
    // types swap corners 3 and 4. Any other type is left alone.
    case 1: case 4: case 5: case 8:
        for (int s = 1; s <= 4; ++s)
            std::swap(slot(s), slot(s + 4));
        break;
    case 2: case 6:
        for (int s = 1; s <= 3; ++s)
            std::swap(slot(s), slot(s + 3));
        break;
    case 3: case 7:
        std::swap(slot(3), slot(4));
        break;
    }
}

TEST(Hestor40Library, LeftHandedElementsAreFixedOnTheLibrarysCopyOnly)
{
    const FieldRequest rightHanded = PackRequest(magnetsAndCoil());
    FieldRequest leftHanded = rightHanded;
    for (std::size_t e = 0; e < static_cast<std::size_t>(leftHanded.elementCount); ++e)
        makeLeftHanded(leftHanded, e);
    // Guards against a request in which no element was changed.
    ASSERT_NE(leftHanded.elementNodes, rightHanded.elementNodes);

    SetPoints(leftHanded, kPoints);
    // The point arrays are copied from the result into before, so the == below compares every
    // other field. The library must not write its reoriented corners back.
    FieldRequest before = leftHanded;
    CallBcal(LoadedBcal(), leftHanded);
    expectIdentical(PointsOf(leftHanded), LibraryField(rightHanded, kPoints));
    // Nothing but the three point arrays was written.
    before.pointX = leftHanded.pointX;
    before.pointY = leftHanded.pointY;
    before.pointZ = leftHanded.pointZ;
    EXPECT_TRUE(before == leftHanded);
}

TEST(Hestor40Library, InputsTheFieldDoesNotDependOnChangeNothing)
{
    const ComModul model = twoPlanes();
    const FieldRequest base = PackRequest(model);
    const std::vector<Vec3> want = LibraryField(base, kPoints);
    struct Change {
        const char* name;
        std::function<void(FieldRequest&)> apply;
    };
    const Change changes[] = {
        {"zero element centres",
         [](FieldRequest& q) {
             // Element centres are not read for the field.
             for (auto* v : {&q.elementCentreX, &q.elementCentreY, &q.elementCentreZ})
                 std::fill(v->begin(), v->end(), 0.0);
         }},
        {"arbitrary plane numbers", [](FieldRequest& q) { q.planeNumber = {-7, 123456}; }},
        {"a moment on a compound element and charges on constant elements",
         [](FieldRequest& q) {
             // Element index 2 is the compound tetrahedron, so its moment is ignored. Face-charge
             // entries 0–11 belong to elements 0 and 1, the two constant elements, six entries
             // each.
             q.momentX[2] = 5.0;
             for (int f = 0; f < 6; ++f)
                 q.faceCharge[f] = q.faceCharge[6 + f] = 3.0 + f;
         }},
        {"a node number given twice: the last position counts",
         [](FieldRequest& q) {
             // A copy of node 2's number is put first with false coordinates. The original entry
             // comes later and so wins, leaving the geometry as before.
             ++q.nodeCount;
             q.nodeNumber.insert(q.nodeNumber.begin(), q.nodeNumber[2]);
             q.nodeX.insert(q.nodeX.begin(), 9.0);
             q.nodeY.insert(q.nodeY.begin(), -9.0);
             q.nodeZ.insert(q.nodeZ.begin(), 9.0);
         }},
        {"slots beyond a tetrahedron's corners hold numbers",
         [](FieldRequest& q) {
             // Element 2 is a tetrahedron; its slots 5–8 must not be read as corners.
             for (int s = 5; s <= 8; ++s)
                 q.elementNodes[8 * 2 + s - 1] = 424242;
         }},
        {"a surface element, an element of material 0 and one beyond the materials",
         [](FieldRequest& q) {
             // Three extra elements reuse element 0's corners: type 101, material 0, and a
             // material number past materialCount. All must add nothing to the field.
             q.elementCount += 3;
             q.elementType.insert(q.elementType.end(), {101, 1, 4});
             q.elementMaterial.insert(q.elementMaterial.end(), {1, 0, q.materialCount + 1});
             // Groups that do not exist: no current is read for these elements.
             q.elementGroup.insert(q.elementGroup.end(), {0, 99, -3});
             for (int e = 0; e < 3; ++e) {
                 // Corners of the first element: real geometry, no field.
                 q.elementNodes.insert(q.elementNodes.end(), q.elementNodes.begin(),
                                       q.elementNodes.begin() + 8);
                 q.elementCentreX.push_back(0);
                 q.elementCentreY.push_back(0);
                 q.elementCentreZ.push_back(0);
                 q.momentX.push_back(0.5);
                 q.momentY.push_back(0.5);
                 q.momentZ.push_back(0.5);
                 q.faceCharge.insert(q.faceCharge.end(), 6, 0.0);
             }
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        FieldRequest q = base;
        c.apply(q);
        expectIdentical(LibraryField(q, kPoints), want);
    }

    // No planes, with one dummy entry in every plane array: the model alone.
    ComModul alone = model;
    alone.symmetry = {};
    solver::SetUpSymmetry(alone);
    FieldRequest q = base;
    // planeCount 0 while each plane array keeps one zero entry. That entry must be ignored, and
    // the field must match the solver's with its symmetry cleared.
    q.planeCount = 0;
    for (auto* v : {&q.planePointX, &q.planePointY, &q.planePointZ, &q.planeNormalX,
                    &q.planeNormalY, &q.planeNormalZ})
        v->resize(1, 0.0);
    q.planeNumber.resize(1);
    q.planeType.resize(1);
    expectSameField(LibraryField(q, kPoints), SolverField(alone, kPoints), 1e-9);
}

TEST(Hestor40Library, CallsAreIndependent)
{
    const FieldRequest a = PackRequest(magnetsAndCoil());
    const ComModul modelB = twoPlanes();
    const FieldRequest b = PackRequest(modelB);
    const std::vector<Vec3> firstA = LibraryField(a, kPoints);

    // A call without points changes nothing, not even its own point arrays.
    FieldRequest empty = b;
    SetPoints(empty, kPoints);
    empty.pointCount = 0;
    const FieldRequest emptyBefore = empty;
    CallBcal(LoadedBcal(), empty);
    EXPECT_TRUE(empty == emptyBefore);
    expectIdentical(LibraryField(a, kPoints), firstA);

    // Another model in between leaves nothing behind for the next one.
    expectSameField(LibraryField(b, kPoints), SolverField(modelB, kPoints), 1e-9);
    expectIdentical(LibraryField(a, kPoints), firstA);
    expectSameField(LibraryField(b, kPoints), SolverField(modelB, kPoints), 1e-9);
}

TEST(Hestor40Library, RefusedRequestsLeaveThePointsAndTheCallerRunning)
{
    const FieldRequest base = PackRequest(twoPlanes());
    struct Fault {
        const char* name;
        std::function<void(FieldRequest&)> apply;
    };
    const Fault faults[] = {
        {"a corner names a node no node bears", [](FieldRequest& q) { q.elementNodes[3] = 999999; }},
        {"a used corner slot holds 0", [](FieldRequest& q) { q.elementNodes[8 + 6] = 0; }},
        {"a negative node number", [](FieldRequest& q) { q.nodeNumber[4] = -5; }},
        {"a current element's group above NC",
         [](FieldRequest& q) { q.elementGroup[1] = q.groupCount + 1; }},
        {"a current element's group 0", [](FieldRequest& q) { q.elementGroup[1] = 0; }},
        {"a zero plane normal",
         [](FieldRequest& q) { q.planeNormalX[1] = q.planeNormalY[1] = q.planeNormalZ[1] = 0.0; }},
        {"more planes than the image tables hold",
         [](FieldRequest& q) {
             // Eleven otherwise valid planes, refused because the library's image tables hold
             // fewer.
             q.planeCount = 11;
             for (auto* v : {&q.planePointX, &q.planePointY, &q.planePointZ, &q.planeNormalX,
                             &q.planeNormalY})
                 v->assign(11, 0.0);
             q.planeNormalZ.assign(11, 1.0);
             q.planeNumber.assign(11, 1);
             q.planeType.assign(11, 0);
         }},
        {"a negative element count", [](FieldRequest& q) { q.elementCount = -1; }},
        {"a negative node count", [](FieldRequest& q) { q.nodeCount = -2; }},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        FieldRequest q = base;
        f.apply(q);
        SetPoints(q, kPoints);
        const FieldRequest before = q;
        CallBcal(LoadedBcal(), q);
        // Every refusal must return and leave the request, points included, as it was.
        EXPECT_TRUE(q == before);
    }
    // After all the refusals the library still gives the correct field, so none of them left it in
    // a broken state.
    expectSameField(LibraryField(base, kPoints), SolverField(twoPlanes(), kPoints), 1e-9);
}

TEST(Hestor40Library, NonFiniteInputsReturnNormally)
{
    const FieldRequest base = PackRequest(twoPlanes());
    const double nan = std::nan(""), inf = HUGE_VAL;
    // Each case makes one input NaN or infinite.
    const std::function<void(FieldRequest&)> faults[] = {
        [&](FieldRequest& q) { q.nodeX[0] = nan; },
        [&](FieldRequest& q) { q.nodeY.assign(q.nodeY.size(), inf); },
        [&](FieldRequest& q) { q.planeNormalY[0] = nan; },
        [&](FieldRequest& q) { q.momentZ[0] = inf; },
        [&](FieldRequest& q) { q.groupCurrentX[q.groupCount - 1] = nan; },
    };
    std::vector<Vec3> points = kPoints;
    // Two non-finite points are added as well.
    points.push_back({nan, 0, 0});
    points.push_back({inf, -inf, 0});
    for (std::size_t k = 0; k < std::size(faults); ++k) {
        SCOPED_TRACE(k);
        FieldRequest q = base;
        faults[k](q);
        const std::vector<Vec3> got = LibraryField(q, points);
        // Only a normal return with one value per point is required; the values themselves are not
        // checked.
        EXPECT_EQ(got.size(), points.size());
    }
}

/// Bytes of address space the process uses now.
std::size_t addressSpaceInUse()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    // The first field of /proc/self/statm is the total program size in pages, multiplied here by
    // the page size.
    statm >> pages;
    return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

/// Calls the library with a request too large for the memory left to the process; the exit
/// code says whether the caller's arrays came back untouched.
[[noreturn]] void callWithMemoryExhausted()
{
    const BcalEntry bcal = LoadedBcal();
    FieldRequest q = PackRequest(magnetsAndCoil());
    SetPoints(q, kPoints);
    const FieldRequest before = q;
    // Fifty million elements of module data do not fit under this limit; the arrays are
    // allocated before any element is read, so the short arrays passed are never overrun.
    const rlimit limit{addressSpaceInUse() + (512u << 20), RLIM_INFINITY};
    ::setrlimit(RLIMIT_AS, &limit);
    // The element count is raised after the limit is set, while the arrays keep their original
    // length.
    q.elementCount = 50'000'000;
    CallBcal(bcal, q);
    // The count changed by the test itself is restored before comparing, so only writes by the
    // library show.
    q.elementCount = before.elementCount;
    // _Exit skips destructors and atexit handlers. Exit code 0 means the request came back
    // unchanged.
    std::_Exit(q == before ? 0 : 1);
}

TEST(Hestor40LibraryDeathTest, ExhaustedMemoryLeavesThePointsAndReturns)
{
    // The threadsafe style runs the child by re-executing the test binary, so the lowered limit
    // applies only to the child process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(callWithMemoryExhausted(), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace kv::fielddll::testing
