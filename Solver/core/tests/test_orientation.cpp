// Orientation of elements, the face and triangle tables, and the surface-triangle frames.
#include "Solver/core/Geometry.h"
#include "Solver/core/Orientation.h"
#include "testsupport/MemoryModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kv::solver {
namespace {

using testing::addElement;
using testing::addNode;
using testing::boxCorners;
using testing::finishGeometry;

// Nodes 1-8: the unit cube in right-handed corner order (1 (0,0,0), 2 (1,0,0), 3 (0,1,0),
// 4 (1,1,0), 5-8 the same at z = 1). Prisms and tetrahedra use nodes of the same cube.
ComModul cubeNodes()
{
    ComModul m;
    const auto c = boxCorners({0, 0, 0}, {1, 1, 1});
    for (int k = 0; k < 8; ++k)
        addNode(m, k + 1, c[static_cast<std::size_t>(k)]);
    return m;
}

std::array<int, 8> slotsOf(const Element& el)
{
    std::array<int, 8> s{};
    for (int k = 1; k <= 8; ++k)
        s[static_cast<std::size_t>(k) - 1] = el.nodes[static_cast<std::size_t>(k)];
    return s;
}

TEST(OrientElements, reordersLeftHandedElementsOfEveryShape)
{
    struct Case {
        const char* name;
        int type;
        std::array<int, 8> in, out;
    };
    const Case cases[] = {
        {"hexahedron right-handed", 1, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"hexahedron left-handed", 1, {5, 6, 7, 8, 1, 2, 3, 4}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"box left-handed", 4, {5, 6, 7, 8, 1, 2, 3, 4}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"compound hexahedron left-handed", 5, {5, 6, 7, 8, 1, 2, 3, 4}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"compound box left-handed", 8, {5, 6, 7, 8, 1, 2, 3, 4}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"prism left-handed", 2, {5, 6, 7, 1, 2, 3, 0, 0}, {1, 2, 3, 5, 6, 7, 0, 0}},
        {"compound prism left-handed", 6, {5, 6, 7, 1, 2, 3, 0, 0}, {1, 2, 3, 5, 6, 7, 0, 0}},
        {"prism right-handed with filled spare slots", 2, {1, 2, 3, 5, 6, 7, 8, 4}, {1, 2, 3, 5, 6, 7, 0, 0}},
        {"tetrahedron left-handed", 3, {1, 2, 5, 3, 0, 0, 0, 0}, {1, 2, 3, 5, 0, 0, 0, 0}},
        {"compound tetrahedron left-handed", 7, {1, 2, 5, 3, 0, 0, 0, 0}, {1, 2, 3, 5, 0, 0, 0, 0}},
        {"tetrahedron right-handed with filled spare slots", 3, {1, 2, 3, 5, 6, 7, 8, 4}, {1, 2, 3, 5, 0, 0, 0, 0}},
        // Corners 1, 2, 3 collinear: the product is exactly 0 and the order stays.
        {"degenerate tetrahedron", 3, {1, 2, 2, 5, 0, 0, 0, 0}, {1, 2, 2, 5, 0, 0, 0, 0}},
        {"surface type untouched", 101, {5, 6, 7, 8, 1, 2, 3, 4}, {5, 6, 7, 8, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComModul m = cubeNodes();
        addElement(m, c.type, c.in);
        OrientElements(m);
        const Element& el = m.elements.element[1];
        EXPECT_EQ(slotsOf(el), c.out);
        if (c.type <= 8 && c.in[2] != c.in[1]) {
            EXPECT_GT(OrientationProduct(c.type, ElementCorners(m.nodes, el)), 0.0);
        }
    }
}

// Every face normal and every triangle frame's third row must point out of the element,
// which is what the orientation is for; checked on left-handed input of each shape.
TEST(OrientElements, makesEveryFaceAndTriangleFaceOutwards)
{
    struct Case { const char* name; int type; std::array<int, 8> in; };
    const Case cases[] = {{"hexahedron", 1, {5, 6, 7, 8, 1, 2, 3, 4}},
                          {"compound box", 8, {5, 6, 7, 8, 1, 2, 3, 4}},
                          {"prism", 6, {5, 6, 7, 1, 2, 3, 0, 0}},
                          {"tetrahedron", 3, {1, 2, 5, 3, 0, 0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComModul m = cubeNodes();
        addElement(m, c.type, c.in);
        finishGeometry(m);
        ASSERT_TRUE(BuildTriangleFrames(m, 1));
        const Element& el = m.elements.element[1];
        const CornerPoints p = ElementCorners(m.nodes, el);
        for (int f = 1; f <= faceCount(c.type); ++f) {
            SCOPED_TRACE(f);
            const Vec3 n = el.faceNormal[static_cast<std::size_t>(f)];
            EXPECT_NEAR(norm(n), 1.0, 1e-15);
            EXPECT_GT(dot(n, el.facePoint[static_cast<std::size_t>(f)] - el.centroid), 0.0);
        }
        for (int t = 1; t <= triangleCount(c.type); ++t) {
            SCOPED_TRACE(t);
            const SurfaceTriangle& tri = SurfaceTriangleTable(c.type, t);
            const Vec3 mid = (p[tri.corner[0]] + p[tri.corner[1]] + p[tri.corner[2]]) * (1.0 / 3);
            const Frame3& f = el.triangleFrame[static_cast<std::size_t>(t)];
            EXPECT_GT(dot(f[2], mid - el.centroid), 0.0);
            // The triangle lies in its face: its normal is the face's normal.
            const Vec3 faceN = el.faceNormal[static_cast<std::size_t>(tri.face)];
            EXPECT_NEAR(dot(f[2], faceN), 1.0, 1e-12);
        }
    }
}

TEST(SurfaceTriangleTable, splitsEachQuadrilateralFaceIntoABDandCDB)
{
    for (int type : {1, 2}) {
        for (int t = 1; t <= triangleCount(type); ++t) {
            const SurfaceTriangle& tri = SurfaceTriangleTable(type, t);
            const FaceCorners& face = ElementFaceTable(type, tri.face);
            if (face.cornerCount == 3) {
                EXPECT_EQ(tri.corner, (std::array<int, 3>{face.corner[0], face.corner[1], face.corner[2]}));
                continue;
            }
            const auto& [a, b, c, d] = face.corner;
            const bool first = SurfaceTriangleTable(type, t - 1).face != tri.face;
            const std::array<int, 3> want = first ? std::array<int, 3>{a, b, d} : std::array<int, 3>{c, d, b};
            EXPECT_EQ(tri.corner, want) << "type " << type << " triangle " << t;
        }
    }
    EXPECT_EQ(triangleCount(1), 12);
    EXPECT_EQ(triangleCount(6), 8);
    EXPECT_EQ(triangleCount(7), 4);
    EXPECT_EQ(faceCount(103), 0);
}

TEST(TriangleFrame, referenceCubeTriangleOne)
{
    ComModul m = cubeNodes();
    addElement(m, 1, {1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_TRUE(BuildTriangleFrames(m, 1));
    const Frame3& f = m.elements.element[1].triangleFrame[1];
    EXPECT_EQ(f[0], (Vec3{0, 1, 0}));
    EXPECT_EQ(f[1], (Vec3{1, 0, 0}));
    EXPECT_EQ(f[2], (Vec3{0, 0, -1}));
}

TEST(TriangleFrame, isOrthonormalRightHandedAndNormalToTheTriangle)
{
    const Vec3 tris[][3] = {{{0.3, -1, 2}, {1.7, 0.2, 2.5}, {-0.4, 0.9, 1.1}},
                            {{1e-3, 0, 0}, {0, 2e-3, 0}, {0, 0, 5e-4}},
                            {{10, 10, 10}, {10, 10, 11}, {10, 12, 10}}};
    for (const auto& t : tris) {
        Frame3 f;
        ASSERT_TRUE(TriangleFrame(t[0], t[1], t[2], f));
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(norm(f[static_cast<std::size_t>(r)]), 1.0, 1e-14);
        EXPECT_NEAR(dot(f[0], f[1]), 0.0, 1e-14);
        EXPECT_NEAR(TripleProduct(f[0], f[1], f[2]), 1.0, 1e-14);
        const Vec3 n = cross(t[1] - t[0], t[2] - t[0]);
        EXPECT_NEAR(dot(f[2], n * (1 / norm(n))), 1.0, 1e-14);
        EXPECT_GT(dot(f[1], t[2] - t[0]), 0.0); // u2 on the side of the third corner
    }
}

TEST(TriangleFrame, degenerateTrianglesAreReportedNotDividedBy)
{
    Frame3 f{{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}};
    EXPECT_FALSE(TriangleFrame({1, 2, 3}, {1, 2, 3}, {0, 0, 0}, f)); // coincident corners
    EXPECT_EQ(f[0], Vec3{});
    EXPECT_FALSE(TriangleFrame({0, 0, 0}, {1, 1, 1}, {3, 3, 3}, f)); // collinear corners
    EXPECT_EQ(f[2], Vec3{});

    ComModul m = cubeNodes();
    addElement(m, 3, {1, 2, 2, 5, 0, 0, 0, 0});
    EXPECT_FALSE(BuildTriangleFrames(m, 1));
}

TEST(BuildTriangleFrames, leavesSlotsBeyondTheShapeAlone)
{
    ComModul m = cubeNodes();
    addElement(m, 3, {1, 2, 3, 5, 0, 0, 0, 0});
    const Frame3 sentinel{{{9, 9, 9}, {9, 9, 9}, {9, 9, 9}}};
    for (auto& f : m.elements.element[1].triangleFrame)
        f = sentinel;
    ASSERT_TRUE(BuildTriangleFrames(m, 1));
    for (int t = 5; t <= 12; ++t)
        EXPECT_EQ(m.elements.element[1].triangleFrame[static_cast<std::size_t>(t)], sentinel);
    EXPECT_NE(m.elements.element[1].triangleFrame[4], sentinel);
}

} // namespace
} // namespace kv::solver
