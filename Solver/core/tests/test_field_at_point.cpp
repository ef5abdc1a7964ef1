// The field at a point over a model and its symmetry images. The strongest check: a part
// model with symmetry planes gives the same field as the whole model built out explicitly,
// with every source mirrored by hand.
#include "Solver/core/FieldAtPoint.h"
#include "Solver/core/CurrentField.h"
#include "Solver/core/Geometry.h"
#include "Solver/core/MagnetField.h"
#include "Solver/core/Symmetry.h"
#include "testsupport/FieldModels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace kv::solver {
namespace {

using testing::BoxCorners;
using testing::FieldModelBuilder;

// Materials are registered by addMaterials with these numbers as ids and the kinds in the
// comments; the eachElement test shows kinds 0 gives no field, kinds 1 and 2 give current field
// only, and kind 3 gives current and magnetisation fields.
constexpr int kConductor = 1;  // material of kind 1: carries current, not magnetic
constexpr int kMagnetic = 2;   // material of kind 3
constexpr int kAir = 3;        // material of kind 0

/// One source element of a test scene.
struct Source {
    // Element type as the builder takes it; the tests pair shape t (1 to 4) with t + 4 as the
    // compound element of the same shape, as the stored-magnetisation test builds them.
    int type;
    // Currents are attached per group through kCurrents, so every element of a group carries the
    // same current density; groups without an entry carry none.
    int group;
    int material;
    // Indexed from 1 up to cornerCount, as skewHex and corners fill them; slot 0 stays zero.
    Corners corners;
    // 8 for hexahedra and boxes, 6 for prisms, 4 for tetrahedra.
    int cornerCount;
    Vec3 moment;                  // μ0·M of a constant element
    // Slot 0 is unused and left zero so that face f reads sigma[f].
    std::array<double, 7> sigma;  // μ0·σ of faces 1..6 of a compound element
};

struct Plane {
    // 0 is a symmetric plane and any other value an antisymmetric one; fullModel turns this into a
    // factor of +1 or -1 on the reflection.
    int type;
    Vec3 normal;  // unit
    Vec3 point;
};

/// An affine image of the unit cube: planar faces, skew edges.
Corners skewHex(const Vec3& origin, const Vec3& a, const Vec3& b, const Vec3& c)
{
    // Corner numbering is k[1 + x + 2y + 4z]: 1 is origin, 2 is origin + a, 3 is origin + b, 4 is
    // origin + a + b, and 5 to 8 repeat these shifted by c.
    Corners k{};
    for (int z = 0; z < 2; ++z)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                k[1 + x + 2 * y + 4 * z] = origin + a * x + b * y + c * z;
    return k;
}

Corners corners(std::initializer_list<Vec3> list)
{
    Corners k{};
    // Starts at 1 so the list lands in the same 1-based slots the element code reads.
    int i = 1;
    for (const Vec3& p : list)
        k[i++] = p;
    return k;
}

/// A scene with every kind of source: current boxes and hexahedra, magnetised constant
/// elements of all four shapes, and compound elements of all four shapes with unequal face
/// charges, one of them carrying a current as well.
std::vector<Source> scene()
{
    // Slot 0 of each charge table is padding; s2 leaves face 6 uncharged.
    const std::array<double, 7> s1{0, 0.3, -0.2, 0.5, 0.1, -0.4, 0.25};
    const std::array<double, 7> s2{0, -0.6, 0.2, 0.15, 0.35, 0.05, 0};
    // Groups 1, 2 and 4 appear in kCurrents, so the two conductors and the compound box carry
    // current; the group 3 magnets and group 5 compounds do not.
    return {
        {4, 1, kConductor, BoxCorners({0.2, 0.1, -0.1}, {0.5, 0.3, 0.2}), 8, {}, {}},
        {1, 2, kConductor, skewHex({0.6, 0.5, 0.0}, {0.2, 0.05, 0}, {0, 0.25, 0.03}, {0.02, 0, 0.3}), 8, {}, {}},
        {1, 3, kMagnetic, skewHex({0.1, 0.6, 0.1}, {0.3, 0, 0.05}, {0.04, 0.2, 0}, {0, 0.03, 0.25}), 8, {0.3, -0.5, 0.8}, {}},
        {4, 3, kMagnetic, BoxCorners({0.7, 0.1, -0.3}, {0.9, 0.4, -0.1}), 8, {-0.2, 0.6, 0.1}, {}},
        {2, 3, kMagnetic, corners({{0.3, 0.9, 0}, {0.6, 0.9, 0}, {0.35, 1.2, 0}, {0.3, 0.9, 0.3}, {0.6, 0.9, 0.3}, {0.35, 1.2, 0.3}}), 6, {0.4, 0.1, -0.7}, {}},
        {3, 3, kMagnetic, corners({{1.0, 0.2, 0.2}, {1.3, 0.25, 0.2}, {1.1, 0.5, 0.25}, {1.1, 0.3, 0.5}}), 4, {0, 0.9, 0.2}, {}},
        {5, 5, kMagnetic, skewHex({0.2, 0.2, 0.5}, {0.25, 0, 0}, {0.03, 0.3, 0}, {0, 0.02, 0.2}), 8, {}, s1},
        {8, 4, kMagnetic, BoxCorners({0.6, 0.7, 0.4}, {0.9, 0.95, 0.6}), 8, {}, s2},
        {6, 5, kAir, corners({{0.1, 0.1, 0.9}, {0.4, 0.1, 0.9}, {0.1, 0.4, 0.9}, {0.1, 0.1, 1.1}, {0.4, 0.1, 1.1}, {0.1, 0.4, 1.1}}), 6, {}, s1},
        {7, 5, kMagnetic, corners({{0.8, 0.2, 0.8}, {1.0, 0.2, 0.8}, {0.8, 0.45, 0.8}, {0.8, 0.2, 1.05}}), 4, {}, s2},
    };
}

// Current density per group; entries for groups no element uses would have no effect.
const std::map<int, Vec3> kCurrents = {{1, {1e6, -3e5, 2e5}}, {2, {-2e5, 4e5, 6e5}}, {4, {3e5, 1e5, -5e5}}};

void addMaterials(FieldModelBuilder& b)
{
    b.material(kConductor, 1);
    b.material(kMagnetic, 3);
    b.material(kAir, 0);
}

/// The part model: the scene with its planes.
ComModul partModel(const std::vector<Source>& sources, const std::vector<Plane>& planes)
{
    FieldModelBuilder b;
    addMaterials(b);
    for (const Source& s : sources) {
        // Elements are numbered in insertion order from 1, which fullModel relies on when it maps
        // a source back to its element.
        const int e = b.element(s.type, s.group, s.material, s.corners, s.cornerCount);
        // Every source gets a moment and six face charges; the zero-filled ones simply add zeros.
        b.moment(e, s.moment);
        for (int f = 1; f <= 6; ++f)
            b.faceCharge(e, f, s.sigma[f]);
    }
    for (const auto& [g, j] : kCurrents)
        b.current(g, j);
    for (const Plane& p : planes)
        b.plane(p.type, p.normal, p.point);
    // Normals are made unit before SetUpSymmetry builds the images from them; the many-planes test
    // passes normals that are not unit.
    ComModul m = b.build();
    NormalisePlaneNormals(m.symmetry);
    SetUpSymmetry(m);
    return m;
}

// Householder reflection, valid only for a unit normal. Example: plane normal z through the origin
// maps (0.3, -0.2, 0.7) to (0.3, -0.2, -0.7).
Vec3 mirror(const Plane& p, const Vec3& x) { return x - p.normal * (2.0 * dot(x - p.point, p.normal)); }

Vec3 times(const Mat3& t, const Vec3& v) { return Apply(t, v); }

/// The whole model: for the identity and every image, the scene's elements with mirrored
/// corners and the sources that produce the image's field (vector fields of magnetisation
/// and charge turn with T; a current, whose field is axial, takes the determinant's sign).
ComModul fullModel(const std::vector<Source>& sources, const std::vector<Plane>& planes)
{
    // Image m applies plane k exactly when bit k of m is set, so m = 0 is the untouched scene and
    // three planes give 8 copies.
    const int images = 1 << planes.size();
    FieldModelBuilder b;
    addMaterials(b);
    struct Placed { int element; const Source* source; int image; };
    std::vector<Placed> placed;
    for (int m = 0; m < images; ++m) {
        // t accumulates s·(I - 2nnᵀ) for each applied plane; det tracks the determinant of the
        // pure reflections, -1 per plane.
        Mat3 t{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        double sign = 1.0, det = 1.0;
        for (std::size_t k = 0; k < planes.size(); ++k) {
            if (!(m & (1 << k)))
                continue;
            const Vec3& n = planes[k].normal;
            const double nn[3] = {n.x, n.y, n.z};
            const double s = planes[k].type == 0 ? 1.0 : -1.0;
            Mat3 r{};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    r[i][j] = s * ((i == j ? 1.0 : 0.0) - 2.0 * nn[i] * nn[j]);
            Mat3 w{};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    for (int q = 0; q < 3; ++q)
                        w[i][j] += t[i][q] * r[q][j];
            t = w;
            sign *= s;
            det = -det;
        }
        for (const Source& s : sources) {
            // The corners are mirrored through each applied plane in ascending k.
            Corners c = s.corners;
            for (int i = 1; i <= s.cornerCount; ++i)
                for (std::size_t k = 0; k < planes.size(); ++k)
                    if (m & (1 << k))
                        c[i] = mirror(planes[k], c[i]);
            // Each image needs its own group so it can carry its own turned current. Groups stay
            // below 10, so group 2 in image 3 becomes 32 without clashing.
            const int group = s.group + 10 * m;
            const int e = b.element(s.type, group, s.material, c, s.cornerCount);
            // Magnetisation turns with the full signed transform t.
            b.moment(e, times(t, s.moment));
            if (auto j = kCurrents.find(s.group); j != kCurrents.end())
                b.current(group, times(t, j->second) * det);
            // The pointer is into the caller's sources vector, which outlives this function's use
            // of it.
            placed.push_back({e, &s, m});
        }
    }
    ComModul full = b.build();
    // Face charges after orientation: a mirrored element's faces are renumbered, so each
    // charge goes to the face whose collocation point is the mirrored point of its face.
    const ComModul part = partModel(sources, {});
    for (const Placed& p : placed) {
        if (!isCompoundType(p.source->type))
            continue;
        // Position in sources plus 1, matching the insertion-order numbering of partModel's
        // elements.
        const int original = static_cast<int>(&*p.source - &sources.front()) + 1;
        // A face charge is a scalar, so it takes only the product of the plane signs: kept by
        // symmetric planes and negated by antisymmetric ones.
        double sign = 1.0;
        for (std::size_t k = 0; k < planes.size(); ++k)
            if (p.image & (1 << k))
                sign *= planes[k].type == 0 ? 1.0 : -1.0;
        const Element& from = part.elements.element[original];
        const Element& to = full.elements.element[p.element];
        for (int f = 1; f <= faceCount(from.type); ++f) {
            Vec3 q = from.facePoint[f];
            for (std::size_t k = 0; k < planes.size(); ++k)
                if (p.image & (1 << k))
                    q = mirror(planes[k], q);
            // 0 means no face of the mirrored element matched; EXPECT_NE then reports it. If
            // several matched, the last would win.
            int match = 0;
            for (int g = 1; g <= faceCount(to.type); ++g)
                if (norm(to.facePoint[g] - q) < 1e-6)  // face points carry a 1 + 1.5e-8 factor
                    match = g;
            EXPECT_NE(match, 0);
            // Written straight into the results because this builder received no face charges for
            // the copies.
            full.results.faceCharge[p.element][match] = sign * p.source->sigma[f];
        }
    }
    return full;
}

// The points lie on both sides of the planes used below, some with negative coordinates inside
// mirrored regions.
const Vec3 kPoints[] = {{0.45, 0.42, 0.33}, {-0.7, 0.25, -0.45}, {-0.3, -0.85, 0.6}, {1.4, -0.6, 0.05}, {0.05, 0.07, 0.35}};

TEST(FieldAtPoint, partModelWithImagesEqualsTheWholeModelBuiltOut)
{
    const Vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    const Vec3 oblique = Vec3{1, 1, 0} * (1.0 / std::sqrt(2.0));
    struct Case { const char* name; std::vector<Plane> planes; };
    const Case cases[] = {
        {"half, symmetric", {{0, x, {0, 0, 0}}}},
        {"half, antisymmetric", {{1, z, {0, 0, -0.4}}}},
        {"quarter, symmetric and antisymmetric", {{0, x, {0, 0, 0}}, {1, y, {0, 0, 0}}}},
        {"quarter, antisymmetric twice", {{1, x, {0, 0, 0}}, {1, y, {0, 0, 0}}}},
        {"eighth, mixed", {{1, x, {0, 0, 0}}, {0, y, {0, 0, 0}}, {1, z, {0, 0, -0.2}}}},
        {"half, oblique plane", {{1, oblique, {-0.1, 0, 0}}}},
    };
    const std::vector<Source> sources = scene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ComModul part = partModel(sources, c.planes);
        const ComModul full = fullModel(sources, c.planes);
        for (const Vec3& p : kPoints) {
            SCOPED_TRACE(std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z));
            const Vec3 want = FieldAtPoint(full, p);
            const Vec3 got = FieldAtPoint(part, p);
            // Relative tolerance: one part in 1e9 of the reference field's magnitude.
            const double tol = 1e-9 * norm(want);
            EXPECT_NEAR(got.x, want.x, tol);
            EXPECT_NEAR(got.y, want.y, tol);
            EXPECT_NEAR(got.z, want.z, tol);
        }
    }
}

TEST(FieldAtPoint, onePlaneAddsTheTurnedFieldAtTheMirroredPoint)
{
    const std::vector<Source> sources = scene();
    const ComModul none = partModel(sources, {});
    for (int type : {0, 1}) {
        const ComModul one = partModel(sources, {{type, {0, 0, 1}, {0, 0, 0}}});
        const Vec3 p{0.3, -0.2, 0.7};
        const Vec3 direct = FieldAtPoint(none, p);
        const Vec3 image = FieldAtPoint(none, {p.x, p.y, -p.z});
        // For a plane normal z the reflection is diag(1, 1, -1); the antisymmetric case negates it
        // to diag(-1, -1, 1).
        const Vec3 turned = type == 0 ? Vec3{image.x, image.y, -image.z} : Vec3{-image.x, -image.y, image.z};
        const Vec3 got = FieldAtPoint(one, p);
        EXPECT_NEAR(got.x, direct.x + turned.x, 1e-12 * norm(got));
        EXPECT_NEAR(got.y, direct.y + turned.y, 1e-12 * norm(got));
        EXPECT_NEAR(got.z, direct.z + turned.z, 1e-12 * norm(got));
    }
}

TEST(FieldAtPoint, manyPlanesSumEveryImageInOrder)
{
    // Six planes: 63 images, more than the mirrored points kept on the stack.
    FieldModelBuilder b;
    b.material(1, 3);
    // Material 1 is registered as kind 3 (magnetic), and the returned element receives the moment.
    b.moment(b.box(4, 1, 1, {0.1, 0.2, 0.3}, {0.3, 0.3, 0.5}), {0.4, -0.3, 0.2});
    for (int k = 0; k < 6; ++k)
        b.plane(k % 2, {std::cos(0.5 * k), std::sin(0.5 * k), 0.3 * k}, {0.01 * k, 0, -0.02 * k});
    ComModul model = b.build();
    NormalisePlaneNormals(model.symmetry);
    SetUpSymmetry(model);
    // 2^6 - 1 images besides the direct field.
    ASSERT_EQ(model.symmetry.imageCount, 63);
    const Vec3 p{0.7, -0.4, 0.9};
    // Sized so that index 63 exists; each images[m] pairs with imageTransform[m].
    std::vector<Vec3> images(64);
    ImagePoints(model.symmetry, p, images);
    Vec3 want = ElementFieldAtPoint(model, 1, p);
    // Summed in ascending image order so the 1e-13 tolerance can stay tight.
    for (int m = 1; m <= 63; ++m)
        want += Apply(model.symmetry.imageTransform[m], ElementFieldAtPoint(model, 1, images[m]));
    const Vec3 got = FieldAtPoint(model, p);
    EXPECT_NEAR(got.x, want.x, 1e-13 * norm(want));
    EXPECT_NEAR(got.y, want.y, 1e-13 * norm(want));
    EXPECT_NEAR(got.z, want.z, 1e-13 * norm(want));
}

TEST(FieldAtPoint, eachElementContributesByItsKindAndType)
{
    // One element per row, alone in its model; the field is compared with the kernels.
    const Corners cube = BoxCorners({0, 0, 0}, {0.3, 0.2, 0.4});
    const Vec3 j{2e5, -1e5, 3e5}, m{0.2, 0.5, -0.3}, p{0.6, 0.5, 0.9};
    const std::array<double, 7> sigma{0, 0.3, -0.2, 0.5, 0.1, -0.4, 0.25};
    struct Case { const char* name; int type; int kind; bool current; bool moment; bool charges; bool wantCurrent; bool wantMagnet; };
    // Flags read: type, material kind, and whether J, M or charges are set, followed by which
    // kernel fields the element is expected to produce.
    const Case cases[] = {
        {"air hexahedron with M and J", 1, 0, true, true, false, false, false},
        {"conductor hexahedron: current only", 1, 1, true, true, false, true, false},
        {"conductor kind 2: current only", 4, 2, true, true, false, true, false},
        {"magnetic hexahedron without M or J", 1, 3, false, false, false, false, false},
        {"magnetic box with M and J", 4, 3, true, true, false, true, true},
        {"air compound with charges", 5, 0, true, false, true, false, true},
        {"magnetic compound box with current", 8, 4, true, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldModelBuilder b;
        b.material(1, c.kind);
        const int e = b.element(c.type, 1, 1, cube, 8);
        if (c.current)
            b.current(1, j);
        if (c.moment)
            b.moment(e, m);
        if (c.charges)
            for (int f = 1; f <= 6; ++f)
                b.faceCharge(e, f, sigma[f]);
        const ComModul model = b.build();
        const Element& el = model.elements.element[1];
        const Corners k = ElementCorners(model, 1);
        Vec3 want;
        if (c.wantCurrent)
            want += CurrentFieldOfShape(c.type, k, el.centroid, el.volume, p, j);
        if (c.wantMagnet) {
            // Compound elements sum one kernel per charged face; constant elements use the moment.
            if (isCompoundType(c.type))
                for (int f = 1; f <= 6; ++f)
                    want += CompoundFaceField(c.type, f, k, el.triangleFrame, p, sigma[f]);
            else
                want += MagnetFieldOfShape(c.type, k, el.triangleFrame, p, m);
        }
        const Vec3 got = FieldAtPoint(model, p);
        EXPECT_NEAR(got.x, want.x, 1e-15);
        EXPECT_NEAR(got.y, want.y, 1e-15);
        EXPECT_NEAR(got.z, want.z, 1e-15);
        // Cases that expect no contribution must give exactly zero, not just a small field.
        if (!c.wantCurrent && !c.wantMagnet) {
            EXPECT_EQ(norm(got), 0.0);
        }
    }
}

TEST(FieldAtPoint, compoundElementWithoutSolvedChargesUsesItsStoredMagnetisation)
{
    // Moments read from the file with the calculation skipped: no face charges exist.
    const Vec3 m{0.2, 0.5, -0.3}, p{0.6, 0.5, 0.9};
    for (int shape = 1; shape <= 4; ++shape) {
        SCOPED_TRACE(shape);
        // Shape 2 is a prism (6 corners), shape 3 a tetrahedron (4), and shapes 1 and 4 boxes (8).
        const Corners k = shape == 2   ? corners({{0, 0, 0}, {0.3, 0, 0}, {0, 0.2, 0}, {0, 0, 0.4}, {0.3, 0, 0.4}, {0, 0.2, 0.4}})
                          : shape == 3 ? corners({{0, 0, 0}, {0.3, 0, 0}, {0, 0.2, 0}, {0, 0, 0.4}})
                                       : BoxCorners({0, 0, 0}, {0.3, 0.2, 0.4});
        const int count = shape == 2 ? 6 : (shape == 3 ? 4 : 8);
        ComModul models[2];
        for (int compound = 0; compound < 2; ++compound) {
            FieldModelBuilder b;
            b.material(1, 3);
            b.moment(b.element(shape + 4 * compound, 1, 1, k, count), m);
            models[compound] = b.build();
            // Emptying the charges makes the compound element fall back to its moment, which must
            // then match the constant element of the same shape.
            models[compound].results.chargeCount = 0;
            models[compound].results.faceCharge.clear();
        }
        const Vec3 constant = FieldAtPoint(models[0], p), compound = FieldAtPoint(models[1], p);
        // Guards against both fields being zero, which would pass the comparisons trivially.
        EXPECT_GT(norm(constant), 0.0);
        EXPECT_NEAR(compound.x, constant.x, 1e-12 * norm(constant));
        EXPECT_NEAR(compound.y, constant.y, 1e-12 * norm(constant));
        EXPECT_NEAR(compound.z, constant.z, 1e-12 * norm(constant));
    }
}

TEST(SourceFieldAtPoint, sumsOnlyTheMaskedElementsDirectlyAndInEveryImage)
{
    const std::vector<Source> sources = scene();
    ComModul model = partModel(sources, {{0, {1, 0, 0}, {0, 0, 0}}, {1, {0, 1, 0}, {0, 0, 0}}});
    const Vec3 p{0.45, 0.42, 0.33};
    const Vec3 all = FieldAtPoint(model, p);
    const Vec3 masked = SourceFieldAtPoint(model, p);
    EXPECT_EQ(all, masked);  // every byte 1: the same sum in the same order

    // The mask is indexed by element number from 1; all zeros leaves no contribution.
    std::fill(model.sourceMask.begin(), model.sourceMask.end(), 0);
    EXPECT_EQ(SourceFieldAtPoint(model, p), Vec3{});

    // Half the elements as sources equals the model that holds only those elements.
    std::vector<Source> chosen;
    // Keeps sources 0, 2, 4, 6 and 8, i.e. elements 1, 3, 5, 7 and 9; their groups' currents
    // follow them into the smaller model.
    for (std::size_t i = 0; i < sources.size(); i += 2) {
        model.sourceMask[i + 1] = 1;
        chosen.push_back(sources[i]);
    }
    const ComModul only = partModel(chosen, {{0, {1, 0, 0}, {0, 0, 0}}, {1, {0, 1, 0}, {0, 0, 0}}});
    const Vec3 want = FieldAtPoint(only, p), got = SourceFieldAtPoint(model, p);
    EXPECT_NEAR(got.x, want.x, 1e-12 * norm(want));
    EXPECT_NEAR(got.y, want.y, 1e-12 * norm(want));
    EXPECT_NEAR(got.z, want.z, 1e-12 * norm(want));
}

TEST(FieldAtPoint, manyPointsInParallelEqualOneByOneAndLeaveThePointsAlone)
{
    const ComModul model = partModel(scene(), {{0, {1, 0, 0}, {0, 0, 0}}});
    std::vector<Vec3> points(std::begin(kPoints), std::end(kPoints));
    const std::vector<Vec3> copy = points;
    std::vector<Vec3> out(points.size());
    FieldAtPoints(model, points, out);
    // The points must come back unchanged, even though their images are computed during the
    // evaluation.
    EXPECT_EQ(points, copy);
    for (std::size_t k = 0; k < points.size(); ++k)
        EXPECT_EQ(out[k], FieldAtPoint(model, points[k]));  // bit for bit: same order of sums
}

TEST(FieldAtPoint, twoModelsEvaluatedOneAfterAnotherDoNotInterfere)
{
    const ComModul a = partModel(scene(), {{0, {1, 0, 0}, {0, 0, 0}}});
    const ComModul b = partModel(scene(), {});
    const Vec3 p{0.45, 0.42, 0.33};
    const Vec3 a1 = FieldAtPoint(a, p), b1 = FieldAtPoint(b, p), a2 = FieldAtPoint(a, p);
    EXPECT_EQ(a1, a2);
    // The two models must differ at p, otherwise the a1 == a2 check could not detect leakage
    // between them.
    EXPECT_NE(a1, b1);
}

} // namespace
} // namespace kv::solver
