// Element geometry and vector routines against hand-computed values.
#include "Solver/core/Geometry.h"
#include "testsupport/MemoryModel.h"
#include "testsupport/VecExpect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kv::solver {
namespace {

using testing::addBox;
using testing::addElement;
using testing::addNode;
using testing::expectVecNear;
using testing::finishGeometry;

TEST(VectorRoutines, matchTheirFormulas)
{
    const Vec3 a{1, 2, 3}, b{-4, 5, 0.5}, c{2, -1, 7};
    const Vec3 axb = CrossProduct(a, b);
    EXPECT_EQ(axb, (Vec3{2 * 0.5 - 3 * 5, 3 * -4 - 1 * 0.5, 1 * 5 - 2 * -4}));
    EXPECT_DOUBLE_EQ(PointDistance({1, 1, 1}, {4, 5, 1}), 5.0);
    // The triple product is the determinant with rows a, b, c, i.e. a · (b × c).
    EXPECT_NEAR(TripleProduct(a, b, c), dot(a, cross(b, c)), 1e-12);
    EXPECT_DOUBLE_EQ(TripleProduct(1, 0, 0, 0, 1, 0, 0, 0, 1), 1.0);
    EXPECT_DOUBLE_EQ(TripleProduct(0, 1, 0, 1, 0, 0, 0, 0, 1), -1.0);
}

TEST(VectorRoutines, matMul3FormsTheWholeProductFirst)
{
    const Mat3 t{{{1, 2, 0}, {0, 1, 0}, {0, 0, 1}}};
    const Mat3 mirrorX{{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    Mat3 m = t;
    m = MatMul3(m, mirrorX);
    EXPECT_EQ(m, (Mat3{{{-1, 2, 0}, {0, 1, 0}, {0, 0, 1}}}));
}

TEST(TetraVolume, isPositiveWhateverTheNodeOrder)
{
    const Vec3 p[4] = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {0, 0, 4}};
    const double want = 24.0 * kSixth; // |det| = 24
    const int orders[][4] = {{0, 1, 2, 3}, {1, 0, 2, 3}, {3, 2, 1, 0}, {2, 0, 3, 1}};
    for (const auto& o : orders)
        EXPECT_DOUBLE_EQ(TetraVolume(p[o[0]], p[o[1]], p[o[2]], p[o[3]]), want);
}

TEST(ElementCentroid, usesTheCornersAndFactorOfEachShape)
{
    CornerPoints p{};
    for (int s = 1; s <= 8; ++s)
        p[static_cast<std::size_t>(s)] = {double(s), 0, 0};
    struct Case { int type; double x; };
    const Case cases[] = {
        {1, 36 * 0.125}, {4, 36 * 0.125}, {5, 36 * 0.125}, {8, 36 * 0.125},
        {2, 21 * 0.16666666667}, {6, 21 * 0.16666666667}, // first six corners only
        {3, 10 * 0.25}, {7, 10 * 0.25}};                   // first four corners only
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Vec3 out{-1, -1, -1};
        ElementCentroid(c.type, p, out);
        EXPECT_EQ(out.x, c.x);
    }
    Vec3 untouched{7, 8, 9};
    ElementCentroid(101, p, untouched);
    EXPECT_EQ(untouched, (Vec3{7, 8, 9}));
}

TEST(FacePoints, useTheSinglePrecisionFifth)
{
    const Vec3 one{1, 1, 1};
    const Vec3 q = FacePyramidPoint(one, one, one, one, one);
    EXPECT_EQ(q.x, 1.0000000149011612);
    EXPECT_EQ(FaceTetraPoint(one, one, one, one), one);
}

TEST(FaceNormals, degenerateFacesGiveTheZeroVector)
{
    EXPECT_EQ(TriNormal({0, 0, 0}, {1, 1, 1}, {2, 2, 2}), Vec3{});
    EXPECT_EQ(QuadNormal({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}), Vec3{});
    expectVecNear(QuadNormal({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}), {0, 0, 1}, 1e-15);
}

// A 2 x 3 x 4 box: every value below follows by hand from its corners.
TEST(DerivedGeometry, boxMatchesHandValues)
{
    ComModul m;
    addBox(m, {0, 0, 0}, {2, 3, 4});
    finishGeometry(m);
    const Element& el = m.elements.element[1];
    EXPECT_EQ(el.centroid, (Vec3{1, 1.5, 2}));
    EXPECT_NEAR(el.volume, 24.0 * 6 * kSixth, 1e-13); // six tetrahedra of |det| 24 each
    const Vec3 normals[7] = {{}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}};
    for (int f = 1; f <= 6; ++f) {
        SCOPED_TRACE(f);
        expectVecNear(el.faceNormal[static_cast<std::size_t>(f)], normals[f], 1e-15);
    }
    // Face 1 (z = 0): corners sum to (4, 6, 0), with the centroid (5, 7.5, 2).
    EXPECT_EQ(el.facePoint[1], (Vec3{5 * kFifthSingle, 7.5 * kFifthSingle, 2 * kFifthSingle}));
}

TEST(DerivedGeometry, prismAndTetrahedronMatchHandValues)
{
    ComModul m;
    addNode(m, 1, {0, 0, 0});
    addNode(m, 2, {1, 0, 0});
    addNode(m, 3, {0, 1, 0});
    addNode(m, 4, {0, 0, 1});
    addNode(m, 5, {1, 0, 1});
    addNode(m, 6, {0, 1, 1});
    addElement(m, 2, {1, 2, 3, 4, 5, 6, 0, 0});
    addElement(m, 7, {1, 2, 3, 4, 0, 0, 0, 0});
    finishGeometry(m);

    const Element& prism = m.elements.element[1];
    EXPECT_EQ(prism.centroid, (Vec3{2 * kSixth, 2 * kSixth, 3 * kSixth}));
    EXPECT_NEAR(prism.volume, 3 * kSixth, 1e-15); // three tetrahedra of |det| 1
    expectVecNear(prism.faceNormal[1], {0, 0, -1}, 1e-15);
    expectVecNear(prism.faceNormal[2], {0, 0, 1}, 1e-15);
    expectVecNear(prism.faceNormal[3], {0, -1, 0}, 1e-15);
    expectVecNear(prism.faceNormal[4], {std::sqrt(0.5), std::sqrt(0.5), 0}, 1e-15);
    expectVecNear(prism.faceNormal[5], {-1, 0, 0}, 1e-15);
    EXPECT_EQ(prism.faceNormal[6], Vec3{}); // a prism has five faces

    const Element& tet = m.elements.element[2];
    EXPECT_EQ(tet.centroid, (Vec3{0.25, 0.25, 0.25}));
    EXPECT_DOUBLE_EQ(tet.volume, kSixth);
    expectVecNear(tet.faceNormal[4], Vec3{1, 1, 1} * (1 / std::sqrt(3.0)), 1e-15);
    // Face 2 (1, 4, 3) lies in x = 0: point (C + corners) / 4.
    EXPECT_EQ(tet.facePoint[2], (Vec3{0.25 * 0.25, (0.25 + 1) * 0.25, (0.25 + 1) * 0.25}));
}

TEST(DerivedGeometry, otherTypesAreLeftAlone)
{
    ComModul m;
    addBox(m, {0, 0, 0}, {1, 1, 1}, 1);
    m.elements.element[1].type = 101;
    m.elements.element[1].volume = -7;
    finishGeometry(m);
    EXPECT_EQ(m.elements.element[1].volume, -7);
    EXPECT_EQ(m.elements.element[1].centroid, Vec3{});
}

TEST(NormalisePlaneNormals, dropsZeroNormalsAndKeepsTheRestInOrder)
{
    SymmetryData s;
    s.planeCount = 3;
    s.planeOrdinal = {0, 1, 2, 3};
    s.planeType = {0, 0, 1, 0};
    s.planeNormal = {{}, {0, 0, 2}, {0, 0, 0}, {3, 4, 0}};
    s.planePoint = {{}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
    NormalisePlaneNormals(s);
    ASSERT_EQ(s.planeCount, 2);
    EXPECT_EQ(s.planeNormal[1], (Vec3{0, 0, 1}));
    // Multiplied by 1/sqrt(25) = 0.2, so 3 becomes 0.6000000000000001.
    EXPECT_EQ(s.planeNormal[2].x, 3 * 0.2);
    EXPECT_EQ(s.planeNormal[2].y, 4 * 0.2);
    EXPECT_EQ(s.planeOrdinal[2], 3);
    EXPECT_EQ(s.planeType[2], 0);
    EXPECT_EQ(s.planePoint[2], (Vec3{3, 3, 3}));

    SymmetryData allZero;
    allZero.planeCount = 2;
    allZero.planeOrdinal = {0, 1, 2};
    allZero.planeType = {0, 0, 0};
    allZero.planeNormal = {{}, {}, {-0.0, 0, 0}};
    allZero.planePoint = {{}, {}, {}};
    NormalisePlaneNormals(allZero);
    EXPECT_EQ(allZero.planeCount, 0);
}

} // namespace
} // namespace kv::solver
