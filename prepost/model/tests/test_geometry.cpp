/*
 * Checks that fixElementOrientation puts a solid element's node slots in an order whose faces
 * point outward, and that computeElementGeometry then fills the element centre, the face centres
 * and the unit face normals and marks the corner nodes used. Each test builds a one-element
 * ModelStore with withElement, runs the orientation step first and the geometry step second, and
 * compares the store's arrays. The cases are a cube that is kept, inverted hexahedra, tetrahedra
 * and prisms, a tetrahedron's slanted fourth face, a surface type that gets no geometry, and a
 * flat element whose zero-area side face throws DegenerateFace.
 */
#include "prepost/model/ElementGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kv::prepost {
namespace {

/// A store with the given node coordinates and one element of `type` over nodes 1..n.
ModelStore withElement(int type, const std::vector<Point3>& corners)
{
    // All store arrays are 1-based with an unused entry 0, so each per-node array gets size + 1
    // entries; nodes start live but not used, so the geometry step's marking shows.
    ModelStore s;
    auto& n = s.nodes;
    n.count = static_cast<std::int32_t>(corners.size());
    n.x.assign(corners.size() + 1, 0);
    // y and z copy the zero-filled x vector before the loop below writes the coordinates.
    n.y = n.x;
    n.z = n.x;
    n.live.assign(corners.size() + 1, 1);
    n.used.assign(corners.size() + 1, 0);
    for (std::size_t i = 0; i < corners.size(); ++i) {
        n.x[i + 1] = corners[i].x;
        n.y[i + 1] = corners[i].y;
        n.z[i + 1] = corners[i].z;
    }
    s.elements.count = 1;
    s.elements.resize(1);
    s.elements.type[1] = static_cast<std::int16_t>(type);
    s.elements.live[1] = 1;
    // Node k sits in slot k; slots beyond the corner count get 0, so a 4-corner tetrahedron fills
    // slots 1..4 and leaves 5..8 empty.
    for (std::size_t k = 1; k <= 8; ++k)
        s.elements.nodes[1][k] = k <= corners.size() ? static_cast<std::int32_t>(k) : 0;
    return s;
}

// x varies fastest, then y, then z, so slots 1..4 are the face z = 0 and slots 5..8 the face z =
// 1.
const std::vector<Point3> kCube{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};

// Compares component by component within 1e-12.
void expectPoint(const Point3& p, double x, double y, double z)
{
    EXPECT_NEAR(p.x, x, 1e-12);
    EXPECT_NEAR(p.y, y, 1e-12);
    EXPECT_NEAR(p.z, z, 1e-12);
}

TEST(Orientation, UnitCubeIsKeptAndGetsOutwardFaces)
{
    ModelStore s = withElement(1, kCube);
    fixElementOrientation(s, 1);
    // The cube is already outward, so the slots stay 1..8; entry 0 is the unused leading slot.
    EXPECT_EQ(s.elements.nodes[1], (ElementSlots{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    computeElementGeometry(s, 1);
    expectPoint(s.elements.centre[1], 0.5, 0.5, 0.5);
    // Outward normal by face number: 1 is z = 0, 2 is z = 1, 3 is y = 1, 4 is y = 0, 5 is x = 0
    // and 6 is x = 1; row 0 pads the 1-based index.
    const double expected[7][3] = {{}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}};
    for (int f = 1; f <= 6; ++f)
        expectPoint(s.elements.faceNormal[1][f], expected[f][0], expected[f][1], expected[f][2]);
    // A face centre lies 0.1 inside its face rather than on it: face 1 (z = 0) is expected at z =
    // 0.1 and face 6 (x = 1) at x = 0.9.
    expectPoint(s.elements.faceCentre[1][1], 0.5, 0.5, 0.1);
    expectPoint(s.elements.faceCentre[1][6], 0.9, 0.5, 0.5);
    // The geometry step marks every corner of this solid element used.
    for (int k = 1; k <= 8; ++k)
        EXPECT_EQ(s.nodes.used[k], 1);
}

TEST(Orientation, InvertedShapesAreReorderedOnceAndForAll)
{
    struct Case {
        int type;
        std::vector<Point3> corners;
        ElementSlots fixed;
    };
    // Each case gives corners in inverted order and the slot order the fix must produce from them.
    const Case cases[] = {
        // Cube with its two faces swapped: slots 1..4 at z = 1.
        {4, {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
         {0, 5, 6, 7, 8, 1, 2, 3, 4}},
        // Tetrahedron with corners 2 and 3 exchanged.
        {3, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 3, 2, 4, 0, 0, 0, 0}},
        // Prism whose first triangle runs clockwise seen from the second.
        {6, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 1}, {1, 0, 1}}, {0, 4, 5, 6, 1, 2, 3, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ModelStore s = withElement(c.type, c.corners);
        fixElementOrientation(s, 1);
        EXPECT_EQ(s.elements.nodes[1], c.fixed);
        // A second call must leave the fixed order unchanged.
        fixElementOrientation(s, 1);
        EXPECT_EQ(s.elements.nodes[1], c.fixed);
        computeElementGeometry(s, 1);
        // Every face normal points away from the centre.
        for (int f = 1; f <= faceCount(c.type); ++f) {
            const Point3 n = s.elements.faceNormal[1][f], fc = s.elements.faceCentre[1][f], m = s.elements.centre[1];
            // The dot product of the normal with the vector from the element centre to the face
            // centre; positive means the normal points outward.
            EXPECT_GT(n.x * (fc.x - m.x) + n.y * (fc.y - m.y) + n.z * (fc.z - m.z), 0.0) << "face " << f;
        }
    }
}

TEST(Orientation, TetrahedronFaceFourAndUnusedFaces)
{
    // Face 5 is preloaded with a marker to show that faces beyond this shape's face count are left
    // untouched.
    ModelStore s = withElement(7, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    s.elements.faceNormal[1][5] = {9, 9, 9};
    fixElementOrientation(s, 1);
    computeElementGeometry(s, 1);
    // Face 4 is the slanted face x + y + z = 1, whose unit outward normal is (1, 1, 1)/√3; the
    // centre is the corner average, 0.25 on each axis.
    const double r = 1 / std::sqrt(3.0);
    expectPoint(s.elements.faceNormal[1][4], r, r, r);
    expectPoint(s.elements.centre[1], 0.25, 0.25, 0.25);
    expectPoint(s.elements.faceNormal[1][5], 9, 9, 9);
}

TEST(Orientation, SurfaceTypesHaveNoGeometry)
{
    ModelStore s = withElement(101, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    fixElementOrientation(s, 1);
    computeElementGeometry(s, 1);
    // Type 101 gets neither use marks nor a centre, so the centre stays the default Point3{}.
    EXPECT_EQ(s.nodes.used[1], 0);
    EXPECT_EQ(s.elements.centre[1], Point3{});
}

TEST(Orientation, FlatElementIsKeptAndItsZeroFaceFails)
{
    // All corners in one plane: volume sign 0, not reordered; face 1 is fine, a side face is
    // a zero-length quadrilateral.
    ModelStore s = withElement(1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    fixElementOrientation(s, 1);
    EXPECT_EQ(s.elements.nodes[1][1], 1);
    // Face 1 gets its normal before a zero-length side face throws, so face 1's normal is written
    // while its face centre is not.
    EXPECT_THROW(computeElementGeometry(s, 1), DegenerateFace);
    expectPoint(s.elements.faceNormal[1][1], 0, 0, -1);
    EXPECT_EQ(s.elements.faceCentre[1][1], Point3{}); // no sub-solid centre of this call yet
}

} // namespace
} // namespace kv::prepost
