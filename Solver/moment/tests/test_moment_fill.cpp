// Numbering, source field and coefficient matrix of the moment equations on small in-memory
// models: structure, agreement with the element kernels, and independence of thread count.
#include "Solver/moment/MomentSeam.h"
#include "Solver/moment/MomentStages.h"
#include "Solver/core/CurrentField.h"
#include "Solver/core/MagnetField.h"
#include "Solver/core/Symmetry.h"
#include "testsupport/FieldModels.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace kv::solver {
namespace {

using testing::BoxCorners;
using testing::FieldModelBuilder;

// Material ids, not kinds: addMaterials ties each id to the kind noted beside it, and the builder
// calls below pass the id as their third argument.
constexpr int kIron = 1;   // kind 3: magnetic
constexpr int kAir = 2;    // kind 0
constexpr int kCoil = 3;   // kind 1: carries current, no unknowns

// Registers the three material ids with their kinds. Every model in this file calls it before
// adding elements, because an element whose id is missing from the table owns no unknowns.
void addMaterials(FieldModelBuilder& b)
{
    b.material(kIron, 3);
    b.material(kAir, 0);
    b.material(kCoil, 1);
}

/// A shape of every volume type, side by side along x.
ComModul everyShapeModel(bool compound)
{
    FieldModelBuilder b;
    addMaterials(b);
    // The compound form of a shape is its constant type plus 4, so this flag turns all four iron
    // elements into per-face elements while the air box keeps type 1.
    const int off = compound ? 4 : 0;
    // Elements are numbered in the order they are added: this is element 1, the prism 2, the air
    // box 3, the tetrahedron 4 and the flat box 5.
    b.box(1 + off, 1, kIron, {0, 0, 0}, {1, 1, 1});
    Corners prism{};
    // Corner arrays count from 1: a right triangle in z = 0 lifted to z = 1, with slot 0 left
    // unset.
    prism[1] = {2, 0, 0}; prism[2] = {3, 0, 0}; prism[3] = {2, 1, 0};
    prism[4] = {2, 0, 1}; prism[5] = {3, 0, 1}; prism[6] = {2, 1, 1};
    b.element(2 + off, 1, kIron, prism, 6);
    b.box(1, 2, kAir, {0, 2, 0}, {1, 3, 1}); // no unknowns between magnetic elements
    Corners tet{};
    tet[1] = {4, 0, 0}; tet[2] = {5, 0, 0}; tet[3] = {4, 1, 0}; tet[4] = {4, 0, 1};
    b.element(3 + off, 1, kIron, tet, 4);
    // The flat box, 1 × 1.5 × 0.5, of type 4 (or 8), is element 5.
    b.box(4 + off, 1, kIron, {6, 0, 0}, {7, 1.5, 0.5});
    return b.build();
}

// Numbers the unknowns of `m` and sizes the system to them. EXPECT_EQ is used because gtest's
// ASSERT macros only work in functions returning void, so a failed allocation is reported while
// the test goes on.
MomentSystem allocate(const ComModul& m)
{
    MomentSystem sys;
    EXPECT_EQ(allocateMomentSystem(sys, numberUnknowns(m)), MomentStatus::Ok);
    return sys;
}

TEST(UnknownNumbering, MagneticElementsTakeThreeOrOnePerFaceInElementOrder)
{
    const ComModul constant = everyShapeModel(false);
    const UnknownLayout a = numberUnknowns(constant);
    // Constant magnetic elements take three unknowns each, one per component: 4 elements × 3 = 12.
    EXPECT_EQ(a.unknownCount, 12);
    // Index 0 is unused and the air element 3 gets -1; the numbering goes on past it, so element 4
    // starts at 6 and element 5 at 9.
    EXPECT_EQ(a.firstUnknownOf, (std::vector<int>{-1, 0, 3, -1, 6, 9}));

    const ComModul compound = everyShapeModel(true);
    const UnknownLayout b = numberUnknowns(compound);
    // Compound elements take one unknown per face: hexahedron 6, prism 5, tetrahedron 4, box 6.
    EXPECT_EQ(b.unknownCount, 6 + 5 + 4 + 6);
    // Running sums of those face counts: 0, 6, 6 + 5 = 11, 11 + 4 = 15, with -1 again for the air
    // element.
    EXPECT_EQ(b.firstUnknownOf, (std::vector<int>{-1, 0, 6, -1, 11, 15}));

    // Kinds: 3-6, 9, 10 own unknowns; 0-2, 7, 8 and unknown material ids do not.
    for (int kind : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) {
        FieldModelBuilder m;
        m.material(5, kind);
        m.box(1, 1, 5, {0, 0, 0}, {1, 1, 1});
        m.box(1, 1, 6, {2, 0, 0}, {3, 1, 1}); // material 6 is not in the table
        // The expected count is 3 for a magnetic kind and 0 otherwise, so the element of
        // unregistered material 6 must add no unknowns whatever its neighbour's kind.
        const bool magnetic = (kind >= 3 && kind <= 6) || kind == 9 || kind == 10;
        EXPECT_EQ(numberUnknowns(m.build()).unknownCount, magnetic ? 3 : 0) << "kind " << kind;
    }
}

TEST(UnitSourceFields, SharedGeometryGivesTheKernelsFieldForEachAxis)
{
    const ComModul m = everyShapeModel(false);
    // Two points inside the cube, one each inside the prism, tetrahedron and flat box, one far
    // outside and one on the cube's face x = 1, so the fields are checked in, on and off the
    // elements.
    const Vec3 points[] = {{0.5, 0.5, 0.5}, {0.3, 0.2, 0.9}, {2.2, 0.3, 0.4}, {4.2, 0.2, 0.2},
                           {6.5, 0.7, 0.25}, {-3, 4, 5}, {1.0, 0.5, 0.5}};
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Elements 1, 2, 4 and 5 are the magnetic ones; element 3 is air.
    for (int e : {1, 2, 4, 5}) {
        for (const Vec3& p : points) {
            // One call gives the fields of unit magnetisation along x, y and z; each must match a
            // separate kernel call with that axis as the magnetisation.
            const auto unit = seam::unitMagnetisedFields(m, e, p);
            for (int d = 0; d < 3; ++d) {
                const Vec3 ref = MagnetFieldOfElement(m, e, p, axes[d]);
                // Relative bound with a floor: a field of norm 100 allows about 1e-10, a vanishing
                // field 1e-12.
                const double tol = 1e-12 * (1.0 + norm(ref));
                EXPECT_NEAR(unit[d].x, ref.x, tol) << "element " << e << " axis " << d;
                EXPECT_NEAR(unit[d].y, ref.y, tol) << "element " << e << " axis " << d;
                EXPECT_NEAR(unit[d].z, ref.z, tol) << "element " << e << " axis " << d;
            }
        }
    }
}

TEST(BuildMatrix, ConstantColumnsAreMinusTheKernelFieldIncludingTheOwnBlock)
{
    const ComModul m = everyShapeModel(false);
    MomentSystem sys = allocate(m);
    RunControl run;
    BuildMatrix(m, sys, run);
    const int elements[] = {1, 2, 4, 5};
    for (int i : elements) {
        // Element i's three rows start at its first unknown; rows r, r + 1 and r + 2 hold the x, y
        // and z balance at its centroid.
        const int r = sys.layout.firstUnknownOf[i];
        const Vec3 p = m.elements.element[i].centroid;
        for (int j : elements) {
            const int c = sys.layout.firstUnknownOf[j];
            for (int d = 0; d < 3; ++d) {
                Vec3 unit;
                (d == 0 ? unit.x : d == 1 ? unit.y : unit.z) = 1.0;
                // Column c + d is element j magnetised with unit strength along axis d; each row
                // holds minus the matching component of that field at element i's centroid.
                const Vec3 h = MagnetFieldOfElement(m, j, p, unit);
                EXPECT_NEAR(sys.at(r, c + d), -h.x, 1e-12);
                EXPECT_NEAR(sys.at(r + 1, c + d), -h.y, 1e-12);
                EXPECT_NEAR(sys.at(r + 2, c + d), -h.z, 1e-12);
            }
        }
    }
    // The own block of a cube is the field inside it: +1/3 on the diagonal (−(−M/3)).
    EXPECT_NEAR(sys.at(0, 0), 1.0 / 3.0, 1e-12);
}

TEST(BuildMatrix, FaceUnknownsHaveZeroOwnTermAndNormalComponentsElsewhere)
{
    const ComModul m = everyShapeModel(true);
    MomentSystem sys = allocate(m);
    RunControl run;
    BuildMatrix(m, sys, run);
    // In compound form no unknown acts on its own equation, so every diagonal entry is exactly 0.
    for (int q = 0; q < sys.n; ++q)
        EXPECT_EQ(sys.at(q, q), 0.0) << q;
    // Row of face 2 of the prism against face 3 of the tetrahedron.
    const Element& prism = m.elements.element[2];
    // Faces count from 1 and unknowns from the element's first one, so + 1 is face 2 of the prism
    // (element 2) and + 2 below is face 3 of the tetrahedron (element 4).
    const int r = sys.layout.firstUnknownOf[2] + 1;
    const int c = sys.layout.firstUnknownOf[4] + 2;
    // Type 7 is the compound tetrahedron (3 + 4); the field is that of unit charge on its face 3,
    // taken at the prism's face point 2.
    const Vec3 h = CompoundFaceField(7, 3, ElementCorners(m, 4), m.elements.element[4].triangleFrame,
                                     prism.facePoint[2], 1.0);
    EXPECT_NEAR(sys.at(r, c), -dot(prism.faceNormal[2], h), 1e-14);
    // A face of the same element other than its own is computed like any other.
    const int own = sys.layout.firstUnknownOf[1];
    EXPECT_NE(sys.at(own, own + 1), 0.0);
}

/// Corners of a brick turned by `angle` about the axis through `centre` along `axis` (unit).
Corners turnedBrick(const Vec3& lo, const Vec3& hi, const Vec3& axis, double angle)
{
    // Turns each corner about the axis through the centre by the rotation formula r·cos + (axis ×
    // r)·sin + axis·(axis·r)·(1 − cos), which assumes `axis` has unit length; an angle of 0 leaves
    // every corner in place.
    Corners k = BoxCorners(lo, hi);
    const Vec3 centre = (lo + hi) * 0.5;
    const double c = std::cos(angle), s = std::sin(angle);
    for (int i = 1; i <= 8; ++i) {
        const Vec3 r = k[i] - centre;
        k[i] = centre + r * c + cross(axis, r) * s + axis * (dot(axis, r) * (1.0 - c));
    }
    return k;
}

TEST(BuildMatrix, EveryEntryIsTheFieldOfItsSourceByTheElementRules)
{
    // Sources the fill takes as rectangles (box-shaped and turned hexahedra, boxes, the sides of
    // a right prism), faces left to triangles (a warped hexahedron, a tetrahedron, the ends of
    // the prism), in constant and compound form, side by side in one model; two of them share
    // a face, so that face points lie on a neighbour's face.
    struct Source {
        const char* what;
        int type; // constant form; the compound form is type + 4
        Corners corners;
        int cornerCount;
    };
    // A right triangle in z = 0 lifted to z = 1.5, placed at y = 3, clear of the bricks along y =
    // 0.
    Corners prism{};
    prism[1] = {0, 3, 0}; prism[2] = {1, 3, 0}; prism[3] = {0, 4, 0};
    prism[4] = {0, 3, 1.5}; prism[5] = {1, 3, 1.5}; prism[6] = {0, 4, 1.5};
    // Only corner 8 moves, by (0.2, 0.1, 0.3), so the faces that contain it stop being flat while
    // the other corners stay on the unit cube.
    Corners warped = BoxCorners({3, 3, 0}, {4, 4, 1});
    warped[8] = warped[8] + Vec3{0.2, 0.1, 0.3};
    Corners tet{};
    tet[1] = {6, 3, 0}; tet[2] = {7, 3, 0}; tet[3] = {6, 4, 0}; tet[4] = {6, 3, 1};
    // The second source shares the face x = 0 (0 ≤ y ≤ 0.5, 0 ≤ z ≤ 2) with the first, so each
    // one's face points lie on the other's face.
    const Source sources[] = {
        {"box-shaped hexahedron", 1, BoxCorners({0, 0, 0}, {1, 0.5, 2}), 8},
        {"neighbour sharing a face", 1, BoxCorners({-1, 0, 0}, {0, 0.5, 2}), 8},
        {"hexahedron turned about z", 1, turnedBrick({2, 0, 0}, {3, 1, 1}, {0, 0, 1}, 0.3), 8},
        {"hexahedron turned about a slant axis", 1,
         turnedBrick({4, 0, 0}, {5, 0.6, 1.2}, Vec3{1, 2, 2} * (1.0 / 3.0), 0.7), 8},
        {"box", 4, BoxCorners({6, 0, 0}, {7.5, 1, 1}), 8},
        {"turned box", 4, turnedBrick({8, 0, 0}, {9, 1, 0.5}, {0, 1, 0}, 0.5), 8},
        {"right prism", 2, prism, 6},
        {"warped hexahedron", 1, warped, 8},
        {"tetrahedron", 3, tet, 4},
    };
    FieldModelBuilder b;
    addMaterials(b);
    struct Placed {
        const char* what;
        // Element number returned by the builder, used both to look up the geometry and to index
        // firstUnknownOf.
        int element;
        bool compound;
    };
    std::vector<Placed> placed;
    // Every source is added twice, the compound copy shifted by 6 in y and given type + 4, so that
    // constant and compound sources act on each other in one fill.
    for (bool compound : {false, true})
        for (const Source& s : sources) {
            Corners k = s.corners;
            for (int i = 1; i <= s.cornerCount; ++i)
                k[i] = k[i] + Vec3{0, compound ? 6.0 : 0.0, 0};
            placed.push_back({s.what, b.element(s.type + (compound ? 4 : 0), 1, kIron, k, s.cornerCount), compound});
        }
    // An air element without unknowns, added after all sources and left out of `placed`, so none
    // of its entries is compared below.
    b.box(1, 2, kAir, {0, -3, 0}, {1, -2, 1});
    const ComModul m = b.build();
    MomentSystem sys = allocate(m);
    RunControl run;
    BuildMatrix(m, sys, run);

    // The unit-source fields of element j at p, by the element rules, one per unknown.
    auto sourceFields = [&](const Placed& j, const Vec3& p) {
        const Element& el = m.elements.element[j.element];
        std::vector<Vec3> h;
        if (!j.compound) {
            for (Vec3 axis : {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}})
                h.push_back(MagnetFieldOfElement(m, j.element, p, axis));
        } else {
            for (int f = 1; f <= faceCountOf(el.type); ++f)
                h.push_back(CompoundFaceField(el.type, f, ElementCorners(m, j.element), el.triangleFrame, p, 1.0));
        }
        return h;
    };
    auto expectEntry = [&](int r, int c, double want, const Placed& i, const Placed& j) {
        // Relative bound with a floor at magnitude 1e-3: want = 5 allows 5e-10, want = 0 allows
        // 1e-13.
        EXPECT_LE(std::fabs(sys.at(r, c) - want), 1e-10 * std::max(std::fabs(want), 1e-3))
            << "row of " << (i.compound ? "compound " : "") << i.what << ", column of "
            << (j.compound ? "compound " : "") << j.what << " (" << r << ", " << c << ")";
    };
    for (const Placed& i : placed) {
        const Element& el = m.elements.element[i.element];
        const int first = sys.layout.firstUnknownOf[i.element];
        for (const Placed& j : placed) {
            const int col = sys.layout.firstUnknownOf[j.element];
            // A constant element's three rows are the field components at its centroid; a compound
            // element has one row per face at that face's point, holding minus the normal
            // component, except the diagonal, which is 0.
            if (!i.compound) {
                const std::vector<Vec3> h = sourceFields(j, el.centroid);
                for (std::size_t q = 0; q < h.size(); ++q) {
                    const int c = col + static_cast<int>(q);
                    expectEntry(first, c, -h[q].x, i, j);
                    expectEntry(first + 1, c, -h[q].y, i, j);
                    expectEntry(first + 2, c, -h[q].z, i, j);
                }
            } else {
                for (int f = 1; f <= faceCountOf(el.type); ++f) {
                    const std::vector<Vec3> h = sourceFields(j, el.facePoint[f]);
                    for (std::size_t q = 0; q < h.size(); ++q) {
                        // Face f's row is first + f - 1; r == c only when i and j are the same
                        // element and q is that same face.
                        const int r = first + f - 1, c = col + static_cast<int>(q);
                        expectEntry(r, c, r == c ? 0.0 : -dot(el.faceNormal[f], h[q]), i, j);
                    }
                }
            }
        }
    }
}

TEST(BuildMatrix, ResultDoesNotDependOnTheThreadCount)
{
    for (bool compound : {false, true}) {
        const ComModul m = everyShapeModel(compound);
        RunControl run;
        // The thread count is saved here and restored before the comparisons, so a failing
        // expectation does not leave later tests on four threads.
        const int saved = omp_get_max_threads();
        omp_set_num_threads(1);
        MomentSystem one = allocate(m);
        BuildMatrix(m, one, run);
        StaticField(m, one, run);
        omp_set_num_threads(4);
        MomentSystem four = allocate(m);
        BuildMatrix(m, four, run);
        StaticField(m, four, run);
        omp_set_num_threads(saved);
        // The vectors are compared exactly, so every matrix and source entry must come out bit for
        // bit the same on one thread and on four.
        EXPECT_EQ(one.a, four.a);
        EXPECT_EQ(one.b, four.b);
    }
}

TEST(BuildMatrix, StepsTheProgressBarOncePerElementAndStopsWhenAsked)
{
    const ComModul m = everyShapeModel(false);
    MomentSystem sys = allocate(m);
    RunControl run;
    std::vector<long> steps;
    run.onProgressStep = [&](long k) { steps.push_back(k); };
    BuildMatrix(m, sys, run);
    // Five steps for five elements: the air element 3 also advances the bar, though it has no
    // rows.
    EXPECT_EQ(steps, (std::vector<long>{1, 2, 3, 4, 5}));

    // The same control is reused; with a stop requested, both stages throw StopRequested instead
    // of returning.
    run.stopRequested = 1;
    EXPECT_THROW(BuildMatrix(m, sys, run), StopRequested);
    EXPECT_THROW(StaticField(m, sys, run), StopRequested);
}

TEST(StaticField, MagneticEntriesHoldTheCurrentFieldAtTheirCollocationPoints)
{
    for (bool compound : {false, true}) {
        FieldModelBuilder b;
        addMaterials(b);
        // The second builder argument names the source record: the coil uses record 1, the air box
        // record 3, and the iron record 2, for which no current is set.
        b.box(4, 1, kCoil, {-1, -1, -1}, {1, 1, 1});          // the coil, kind 1
        b.box(4, 3, kAir, {-1, -1, 3}, {1, 1, 4});            // kind 0: no source even with J
        const int iron = b.box(compound ? 5 : 1, 2, kIron, {2, 0, 0}, {3, 1, 1});
        b.current(1, {0, 0, 1e6});
        b.current(3, {1e6, 0, 0});
        const ComModul m = b.build();
        MomentSystem sys = allocate(m);
        RunControl run;
        StaticField(m, sys, run);
        const Element& el = m.elements.element[iron];
        if (!compound) {
            const Vec3 h = CurrentFieldOfElement(m, 1, el.centroid, {0, 0, 1e6});
            // In constant form there are exactly three entries, the coil's field at the iron
            // centroid, compared exactly.
            EXPECT_EQ(sys.b, (std::vector<double>{h.x, h.y, h.z}));
        } else {
            for (int f = 1; f <= 6; ++f) {
                const Vec3 h = CurrentFieldOfElement(m, 1, el.facePoint[f], {0, 0, 1e6});
                const Vec3& n = el.faceNormal[f];
                // The comparison is exact, so the order of the terms in the normal component
                // matters to the last bit.
                EXPECT_EQ(sys.b[f - 1], n.y * h.y + n.x * h.x + n.z * h.z);
            }
        }
    }
}

TEST(AddExternalField, AddsMu0TimesTheRecordToMagneticElementsWithinItsCount)
{
    FieldModelBuilder b;
    addMaterials(b);
    b.box(1, 1, kIron, {0, 0, 0}, {1, 1, 1});
    b.box(1, 1, kAir, {2, 0, 0}, {3, 1, 1});
    b.box(5, 1, kIron, {4, 0, 0}, {5, 1, 1});
    // Element 4 has no entry in the record and lies beyond externalFieldCount = 3, so nothing is
    // added to its rows.
    b.box(1, 1, kIron, {6, 0, 0}, {7, 1, 1}); // beyond the record
    ComModul m = b.build();
    m.sources.externalFieldCount = 3;
    // Records are indexed by element from 1: element 1 gets (100, −200, 300), the air element 2's
    // (5, 5, 5) is ignored, and compound element 3 gets (0, 0, 1000).
    m.sources.externalField = {{0, 0, 0}, {100, -200, 300}, {5, 5, 5}, {0, 0, 1000}};
    MomentSystem sys = allocate(m);
    RunControl run;
    StaticField(m, sys, run); // no sources: all zero
    AddExternalField(m, sys, run);
    // Twelve entries in all: three for element 1, six face rows for element 3 (μ0 times the
    // record's normal component), then three zeros for element 4.
    std::vector<double> expected{kMu0 * 100, kMu0 * -200, kMu0 * 300};
    const Element& c = m.elements.element[3];
    for (int f = 1; f <= 6; ++f) {
        const Vec3& n = c.faceNormal[f];
        expected.push_back(kMu0 * (n.y * 0 + n.x * 0 + n.z * 1000));
    }
    expected.insert(expected.end(), {0, 0, 0});
    ASSERT_EQ(sys.b.size(), expected.size());
    for (std::size_t q = 0; q < expected.size(); ++q)
        EXPECT_DOUBLE_EQ(sys.b[q], expected[q]) << q;
}

} // namespace
} // namespace kv::solver

namespace kv::solver {
namespace {

TEST(AddImageMatrix, RestartsTheBarPerImageAndFillsTheMirroredOwnFace)
{
    for (int planes : {1, 2}) {
        FieldModelBuilder b;
        addMaterials(b);
        b.box(5, 1, kIron, {0.5, 0.5, 0.5}, {1.5, 1.5, 1.5});
        b.box(1, 1, kAir, {3, 0, 0}, {4, 1, 1});
        // A type 0 plane through the origin with normal z; the second case adds one with normal x,
        // giving 2^planes − 1 images: 1 or 3.
        b.plane(0, {0, 0, 1}, {0, 0, 0});
        if (planes == 2)
            b.plane(1, {1, 0, 0}, {0, 0, 0});
        ComModul m = b.build();
        // Fills the per-image face points and transforms that AddImageMatrix and the expectations
        // below read, so it runs before the fill.
        SetUpSymmetry(m);
        MomentSystem sys = allocate(m);
        RunControl run;
        std::vector<std::string> events;
        run.onStageProgress = [&](int index, long total) {
            events.push_back("bar " + std::to_string(index) + "/" + std::to_string(total));
        };
        run.onProgressStep = [&](long k) { events.push_back("step " + std::to_string(k)); };
        BuildMatrix(m, sys, run);
        // Events from BuildMatrix are dropped, so only the image fill is compared.
        events.clear();
        AddImageMatrix(m, sys, run);
        std::vector<std::string> expected;
        // For each image the bar restarts as "bar 3/2" (stage index 3, two elements) and then
        // steps once per element: 3 events for one plane, 9 for two.
        for (int image = 1; image < (1 << planes); ++image)
            expected.insert(expected.end(), {"bar 3/2", "step 1", "step 2"});
        EXPECT_EQ(events, expected);

        // One plane: the own face's diagonal is the mirrored face's normal field, not 0.
        if (planes == 1) {
            const Element& el = m.elements.element[1];
            for (int f = 1; f <= 6; ++f) {
                // Indexed as [image][element][face]: the point of face f of element 1 in image 1.
                const Vec3 p = m.symmetry.imageFacePoint[1][1][f];
                const Vec3 h = CompoundFaceField(5, f, ElementCorners(m, 1), el.triangleFrame, p, 1.0);
                // The field of the face's own charge at the mirrored point is turned by the
                // image's transform before its normal component is taken.
                const Vec3 g = Apply(m.symmetry.imageTransform[1], h);
                EXPECT_NEAR(sys.at(f - 1, f - 1), -dot(el.faceNormal[f], g), 1e-15);
                EXPECT_NE(sys.at(f - 1, f - 1), 0.0);
            }
        }
    }
}

TEST(StaticFieldImages, AddsTheTurnedFieldOfTheRealSourcesAtTheMirroredPoints)
{
    FieldModelBuilder b;
    addMaterials(b);
    b.material(4, 7); // a fixed magnet that also carries a current
    // The magnet is element 1 and names source record 2, which both the current and the direction
    // below use.
    b.box(4, 2, 4, {-1, -1, 1}, {1, 1, 2});
    const int iron = b.box(1, 1, kIron, {2, 0, 0.5}, {3, 1, 1.5});
    b.current(2, {0, 3e5, 0});
    ComModul m = b.build();
    // Direction record 2 with material value 0.8 gives the magnet the magnetisation (0, 0, 0.8)
    // used in the expected fields.
    m.sources.magnet[2] = {0, 0, 1};
    m.sources.magnetCount = 2;
    m.materials.entry[4].value = 0.8;
    // The plane is added after `m` was built; only the symmetry of the rebuilt model is copied, so
    // the magnet record and material value set on `m` stay in `mirrored` as well.
    b.plane(1, {0, 0, 1}, {0, 0, 0});
    ComModul mirrored = m;
    mirrored.symmetry = b.build().symmetry;
    SetUpSymmetry(mirrored);
    MomentSystem direct = allocate(m), images = allocate(mirrored);
    RunControl run;
    // `direct` gets only the real sources; `images` gets them plus StaticFieldImages, so the
    // difference between them is the image part.
    StaticField(m, direct, run);
    StaticField(mirrored, images, run);
    StaticFieldImages(mirrored, images, run);
    const Vec3 c = m.elements.element[iron].centroid;
    // Both source kinds of the magnet at the centroid, then once more at the mirrored point.
    const Vec3 h = MagnetFieldOfElement(m, 1, c, {0, 0, 0.8}) + CurrentFieldOfElement(m, 1, c, {0, 3e5, 0});
    EXPECT_NEAR(direct.b[0], h.x, 1e-15);
    EXPECT_NEAR(direct.b[2], h.z, 1e-15);
    // The centroid mirrored in z = 0.
    const Vec3 q{c.x, c.y, -c.z};
    const Vec3 hq = MagnetFieldOfElement(m, 1, q, {0, 0, 0.8}) + CurrentFieldOfElement(m, 1, q, {0, 3e5, 0});
    const Vec3 turned{-hq.x, -hq.y, hq.z}; // antisymmetric plane z = 0
    EXPECT_NEAR(images.b[0], h.x + turned.x, 1e-14);
    EXPECT_NEAR(images.b[1], h.y + turned.y, 1e-14);
    EXPECT_NEAR(images.b[2], h.z + turned.z, 1e-14);
}

TEST(StaticField, AMagnetWithoutDirectionStillActsThroughItsCurrent)
{
    for (int kind : {7, 9}) {
        FieldModelBuilder b;
        addMaterials(b);
        b.material(4, kind);
        b.box(4, 2, 4, {-1, -1, -1}, {1, 1, 1}); // magnet, group 2 without a direction
        b.box(1, 1, kIron, {2, 0, 0}, {3, 1, 1});
        b.current(2, {0, 0, 5e5});
        ComModul m = b.build();
        // The value is set, but group 2 has no direction record, so the right side must be the
        // current's field alone.
        m.materials.entry[4].value = 1.3;
        MomentSystem sys = allocate(m);
        RunControl run;
        StaticField(m, sys, run);
        const Vec3 c = m.elements.element[2].centroid;
        const int own = kind == 9 ? 3 : 0; // a kind 9 magnet owns unknowns first
        const Vec3 h = CurrentFieldOfElement(m, 1, c, {0, 0, 5e5});
        // Exact equality with the current's field shows the magnet adds nothing without a
        // direction.
        EXPECT_EQ(sys.b[own], h.x) << "kind " << kind;
        EXPECT_EQ(sys.b[own + 1], h.y);
        EXPECT_EQ(sys.b[own + 2], h.z);
    }
}

} // namespace
} // namespace kv::solver
