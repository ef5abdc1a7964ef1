// Symmetry set-up: plane bases and reflection matrices, the images and their plane lists,
// image transforms, and mirrored points, centroids and face points.
#include "Solver/core/Geometry.h"
#include "Solver/core/Symmetry.h"
#include "testsupport/FieldModels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace kv::solver {
namespace {

using testing::FieldModelBuilder;

void expectMat(const Mat3& got, const Mat3& want, double tol = 1e-15)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(got[i][j], want[i][j], tol) << "(" << i << "," << j << ")";
}

void expectVec(const Vec3& got, const Vec3& want, double tol = 1e-15)
{
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

Vec3 row(const Mat3& m, int i) { return {m[i][0], m[i][1], m[i][2]}; }

Mat3 diag(double a, double b, double c) { return {{{a, 0, 0}, {0, b, 0}, {0, 0, c}}}; }

Mat3 product(const Mat3& a, const Mat3& b)
{
    Mat3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                r[i][j] += a[i][k] * b[k][j];
    return r;
}

SymmetryData planes(std::initializer_list<std::tuple<int, Vec3, Vec3>> list)
{
    FieldModelBuilder b;
    for (const auto& [type, n, p] : list)
        b.plane(type, n, p);
    ComModul m = b.build();
    NormalisePlaneNormals(m.symmetry);
    SetUpSymmetry(m);
    return m.symmetry;
}

TEST(Symmetry, axisPlanesGiveTheirBasesAndReflections)
{
    struct Case { const char* name; int type; Vec3 normal; Mat3 basis, reflection; };
    const Case cases[] = {
        {"+z symmetric", 0, {0, 0, 1}, {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}, diag(1, 1, -1)},
        {"+z antisymmetric", 1, {0, 0, 1}, {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}, diag(-1, -1, 1)},
        {"-z symmetric", 0, {0, 0, -1}, {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}}, diag(1, 1, -1)},
        {"+x symmetric", 0, {1, 0, 0}, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, diag(-1, 1, 1)},
        {"type 2 is antisymmetric", 2, {0, 0, 1}, {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}, diag(-1, -1, 1)},
        {"type -1 is antisymmetric", -1, {0, 1, 0}, {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}}, diag(-1, 1, -1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SymmetryData s = planes({{c.type, c.normal, {0, 0, 0}}});
        expectMat(s.planeBasis[1], c.basis);
        expectMat(s.planeReflection[1], c.reflection);
        EXPECT_EQ(s.imageCount, 1);
        expectMat(s.imageTransform[1], c.reflection);
    }
}

TEST(Symmetry, obliquePlaneReflectsByTheHouseholderMatrix)
{
    const Vec3 n = Vec3{1, -2, 2} * (1.0 / 3.0);
    for (int type : {0, 1}) {
        const SymmetryData s = planes({{type, Vec3{1, -2, 2} * 7.0, {0.5, 0, 0}}});
        const Mat3& b = s.planeBasis[1];
        // Orthonormal, right-handed, first row the normal.
        expectVec(row(b, 0), n);
        EXPECT_NEAR(dot(row(b, 0), row(b, 1)), 0.0, 1e-15);
        expectVec(cross(row(b, 0), row(b, 1)), row(b, 2));
        // Symmetric: I − 2nnᵀ; antisymmetric: 2nnᵀ − I.
        const double sign = type == 0 ? 1.0 : -1.0;
        Mat3 want{};
        const double nn[3] = {n.x, n.y, n.z};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                want[i][j] = sign * ((i == j ? 1.0 : 0.0) - 2.0 * nn[i] * nn[j]);
        expectMat(s.planeReflection[1], want);
        // The point reflection keeps points of the plane and mirrors across it.
        expectVec(ReflectPoint(s, 1, {0.5, 0, 0}), {0.5, 0, 0});
        expectVec(ReflectPoint(s, 1, Vec3{0.5, 0, 0} + n * 2.0), Vec3{0.5, 0, 0} - n * 2.0);
    }
}

TEST(Symmetry, imagesCombinePlanesInBitOrderLowestPlaneFirst)
{
    const SymmetryData s = planes({{0, {1, 0, 0}, {0.1, 0, 0}},
                                   {1, {0, 1, 1}, {0, 0.2, 0}},
                                   {0, {0, 0, 1}, {0, 0, -0.3}}});
    ASSERT_EQ(s.imageCount, 7);
    const std::vector<std::vector<int>> lists = {{}, {1}, {2}, {1, 2}, {3}, {1, 3}, {2, 3}, {1, 2, 3}};
    std::vector<Vec3> points(8);
    const Vec3 x{0.7, -0.4, 1.1};
    ImagePoints(s, x, points);
    for (int m = 1; m <= 7; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(s.imagePlanes[m], lists[m]);
        Mat3 t = s.planeReflection[lists[m][0]];
        Vec3 q = ReflectPoint(s, lists[m][0], x);
        for (std::size_t l = 1; l < lists[m].size(); ++l) {
            t = product(t, s.planeReflection[lists[m][l]]);
            q = ReflectPoint(s, lists[m][l], q);
        }
        expectMat(s.imageTransform[m], t, 1e-15);
        expectVec(points[m], q, 1e-15);
    }
}

TEST(Symmetry, mirrorsPointsCentroidsAndCompoundFacePoints)
{
    FieldModelBuilder b;
    b.box(1, 1, 1, {0, 0, 0}, {1, 1, 1});  // constant: centroid only
    Corners tet{};
    tet[1] = {0, 0, 1}; tet[2] = {1, 0, 1}; tet[3] = {0, 1, 1}; tet[4] = {0, 0, 2};
    b.element(7, 1, 1, tet, 4);            // compound tetrahedron: faces 1 to 4
    b.plane(0, {0, 0, 1}, {0, 0, 1});
    ComModul m = b.build();
    NormalisePlaneNormals(m.symmetry);
    SetUpSymmetry(m);
    const SymmetryData& s = m.symmetry;

    std::vector<Vec3> points(2);
    ImagePoints(s, {0, 0, 3}, points);
    expectVec(points[1], {0, 0, -1});

    const Element& box = m.elements.element[1];
    expectVec(s.imageCentre[1][1], {box.centroid.x, box.centroid.y, 2.0 - box.centroid.z});
    for (int f = 1; f <= 6; ++f)
        expectVec(s.imageFacePoint[1][1][f], {});
    const Element& t = m.elements.element[2];
    for (int f = 1; f <= 4; ++f)
        expectVec(s.imageFacePoint[1][2][f], {t.facePoint[f].x, t.facePoint[f].y, 2.0 - t.facePoint[f].z});
    for (int f = 5; f <= 6; ++f)
        expectVec(s.imageFacePoint[1][2][f], {});
}

TEST(Symmetry, zeroNormalPlanesAreDroppedBeforeTheImages)
{
    const SymmetryData s = planes({{0, {0, 0, 2}, {0, 0, 0}}, {1, {0, 0, 0}, {5, 5, 5}}, {1, {3, 4, 0}, {0, 0, 0}}});
    ASSERT_EQ(s.planeCount, 2);
    EXPECT_EQ(s.imageCount, 3);
    expectVec(s.planeNormal[2], {0.6, 0.8, 0});
    EXPECT_EQ(s.planeType[2], 1);
}

TEST(Symmetry, noPlanesMeansNoImagesAndTooManyAreRefused)
{
    const SymmetryData none = planes({});
    EXPECT_EQ(none.imageCount, 0);
    EXPECT_TRUE(none.imageTransform.empty());

    FieldModelBuilder b;
    for (int k = 0; k <= kMaxSymmetryPlanes; ++k)
        b.plane(0, {std::cos(k * 0.3), std::sin(k * 0.3), 0}, {});
    ComModul m = b.build();
    EXPECT_THROW(SetUpSymmetry(m), SymmetryLimitError);
}

} // namespace
} // namespace kv::solver
