// The surface polygon list: faces, outward normals, the face map and the removal of shared
// faces, checked against a plain quadratic search on random models.
#include "HiddenLineFixtures.h"
#include "prepost/hiddenline/PolygonList.h"
#include "prepost/hiddenline/ShapeTables.h"

#include <random>

using namespace kv::prepost;
using namespace kv::prepost::test;

// A unit cube gives six polygons in face-table order: bottom, top, then the +y, −y, −x and +x
// sides. Each normal points outward and has length four.
TEST(PolygonList, cubeHasSixOutwardQuadrilateralsOfLengthFour)
{
    ModelStore s;
    Lattice lat{s};
    lat.hex(0, 0, 0);
    buildPolygonList(s);
    const PolygonSet& p = s.drawing.polygons.own;
    ASSERT_EQ(p.count(), 6);
    const double expected[6][3] = {{0, 0, -4}, {0, 0, 4}, {0, 4, 0}, {0, -4, 0}, {-4, 0, 0}, {4, 0, 0}};
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE(f + 1);
        // The face map is indexed by element and then face. It holds the 1-based number of the
        // polygon a face became, so face f of the only element maps to f.
        EXPECT_EQ(p.faceMap[1][std::size_t(f + 1)], f + 1);
        EXPECT_DOUBLE_EQ(p.polygons[std::size_t(f)].nx, expected[f][0]);
        EXPECT_DOUBLE_EQ(p.polygons[std::size_t(f)].ny, expected[f][1]);
        EXPECT_DOUBLE_EQ(p.polygons[std::size_t(f)].nz, expected[f][2]);
        EXPECT_EQ(p.polygons[std::size_t(f)].vertexCount, 4);
        EXPECT_EQ(p.polygons[std::size_t(f)].owner, 1);
    }
    // Corners in face-table order: face 1 is slots 1, 3, 4, 2.
    EXPECT_EQ(p.polygons[0].nodes, (std::array<std::int32_t, 4>{1, 3, 4, 2}));
}

TEST(PolygonList, tetrahedronNormalIsSixTimesTheArea)
{
    ModelStore s;
    Lattice lat{s};
    // Type 3 takes four corner nodes after the unused slot 0. The remaining slots stay 0.
    lat.element(3, {0, lat.node(0, 0, 0), lat.node(1, 0, 0), lat.node(0, 1, 0), lat.node(0, 0, 1), 0, 0, 0, 0});
    buildPolygonList(s);
    const PolygonSet& p = s.drawing.polygons.own;
    ASSERT_EQ(p.count(), 4);
    // The tetrahedron's triangle of area 1/2 gives a normal of length 3, where the cube's unit
    // square gave 4.
    EXPECT_DOUBLE_EQ(p.polygons[0].nz, -3.0); // face 1-3-2 in the plane z = 0, area 1/2
    // A triangle leaves its fourth corner slot at 0.
    EXPECT_EQ(p.polygons[0].nodes[3], 0);
}

TEST(PolygonList, sharedFacesGoFromBothElementsAndTheFaceMapHoldsZero)
{
    ModelStore s;
    Lattice lat{s};
    lat.hex(0, 0, 0);
    lat.hex(1, 0, 0);
    buildPolygonList(s);
    const PolygonSet& p = s.drawing.polygons.own;
    // Twelve faces of two cubes, less the one face they share, which both cubes drop: 12 − 2 = 10.
    EXPECT_EQ(p.count(), 10);
    EXPECT_EQ(p.faceMap[1][6], 0); // +x face of the first
    EXPECT_EQ(p.faceMap[2][5], 0); // -x face of the second
}

TEST(PolygonList, prismQuadAgainstHexFaceIsSharedButTrianglesNeverMatchQuads)
{
    ModelStore s;
    Lattice lat{s};
    lat.hex(0, 0, 0);
    // Beside the cube: the prism's face 3 (slots 1, 2, 5, 4) is the cube's +x face.
    lat.element(2, {0, lat.node(1, 0, 0), lat.node(1, 1, 0), lat.node(2, 0, 0), lat.node(1, 0, 1),
                    lat.node(1, 1, 1), lat.node(2, 0, 1), 0, 0});
    // On top: the prism's triangle 1-3-2 lies on the cube's top face but never matches it.
    lat.element(2, {0, lat.node(0, 0, 1), lat.node(1, 0, 1), lat.node(1, 1, 1), lat.node(0, 0, 2),
                    lat.node(1, 0, 2), lat.node(1, 1, 2), 0, 0});
    buildPolygonList(s);
    const PolygonSet& p = s.drawing.polygons.own;
    // The cube loses its +x face (5), the side prism loses face 3 (4), and the top prism keeps all
    // five. Its triangle does not match the cube's square top.
    EXPECT_EQ(p.count(), 5 + 4 + 5);
    EXPECT_EQ(p.faceMap[1][6], 0);
    EXPECT_EQ(p.faceMap[2][3], 0);
    // The cube's top stays in the list, because only a quad can match it.
    EXPECT_NE(p.faceMap[1][2], 0);
    // The second corner order holds the same four nodes as the first but is crossed, and it still
    // matches.
    EXPECT_EQ(sameQuad(1, 2, 3, 4, 1, 3, 2, 4), 1); // crossed order: the same face
    EXPECT_EQ(sameQuad(1, 2, 3, 4, 1, 2, 3, 5), 0);
    EXPECT_EQ(sameTriangle(5, 6, 7, 7, 5, 6), 1);
}

// Three coinciding cubes: every face matches a copy in each of the others, so all 18 faces go.
TEST(PolygonList, faceOfThreeElementsGoesInAllCopiesAndHiddenElementsHaveNoFaces)
{
    ModelStore s;
    Lattice lat{s};
    lat.hex(0, 0, 0);
    lat.hex(0, 0, 0);
    lat.hex(0, 0, 0);
    buildPolygonList(s);
    EXPECT_EQ(s.drawing.polygons.own.count(), 0);
    // Hiding one copy and marking another not live leaves one element, whose six faces then have
    // no partner.
    s.elements.displayed[2] = 0;
    s.elements.live[3] = 0;
    buildPolygonList(s);
    EXPECT_EQ(s.drawing.polygons.own.count(), 6);
    EXPECT_EQ(s.drawing.polygons.own.faceMap[2][1], 0);
}

TEST(PolygonList, imageSetHasNegativeOwnersAndItsOwnFaceMap)
{
    ModelStore s;
    Lattice lat{s};
    lat.hex(0, 0, 0);
    // Image polygons carry the negated element number as owner and are numbered in their own face
    // map.
    useModelAsItsImage(s);
    buildPolygonList(s);
    ASSERT_EQ(s.drawing.polygons.image.count(), 6); // never dropped against own faces
    EXPECT_EQ(s.drawing.polygons.image.polygons[0].owner, -1);
    EXPECT_EQ(s.drawing.polygons.image.faceMap[1][3], 3);
    // With the whole symmetric model switched off, no image faces are built.
    s.draw.wholeSymmetricModel = 0;
    buildPolygonList(s);
    EXPECT_EQ(s.drawing.polygons.image.count(), 0);
}

// Hashing must mark exactly the candidates the pairwise search marks.
TEST(PolygonList, hashedListEqualsTheQuadraticSearchOnRandomModels)
{
    // Thirty cubes on a 4×4×4 grid give many coinciding and shared faces. The prism adds triangles
    // and faces that do not match.
    std::mt19937 rng(11);
    for (int trial = 0; trial < 20; ++trial) {
        SCOPED_TRACE(trial);
        ModelStore s;
        Lattice lat{s};
        std::uniform_int_distribution<int> pos(0, 3);
        for (int n = 0; n < 30; ++n)
            lat.hex(pos(rng), pos(rng), pos(rng));
        lat.element(2, {0, lat.node(0, 0, 1), lat.node(1, 0, 1), lat.node(1, 1, 1), lat.node(0, 0, 2),
                        lat.node(1, 0, 2), lat.node(1, 1, 2), 0, 0});
        struct C {
            std::int32_t owner;
            std::array<std::int32_t, 4> n;
            int count;
            bool marked = false;
        };
        std::vector<C> c;
        // The reference lists every face of every element in element order and then face order,
        // with its nodes taken through the face's slots.
        for (std::int32_t e = 1; e <= s.elements.count; ++e)
            for (const shape::Face& f : shape::faces(s.elements.type[std::size_t(e)])) {
                C x{e, {0, 0, 0, 0}, f.count};
                for (int k = 0; k < f.count; ++k)
                    x.n[std::size_t(k)] = s.elements.nodes[std::size_t(e)][std::size_t(f.slots[std::size_t(k)])];
                c.push_back(x);
            }
        for (std::size_t i = 0; i + 1 < c.size(); ++i)
            for (std::size_t j = i + 1; j < c.size(); ++j) {
                // Faces of one element are never compared, and triangles are compared only with
                // triangles.
                if (c[i].owner == c[j].owner || c[i].count != c[j].count)
                    continue;
                const bool same = c[i].count == 3 ? sameTriangle(c[i].n[0], c[i].n[1], c[i].n[2], c[j].n[0],
                                                                 c[j].n[1], c[j].n[2])
                                                  : sameQuad(c[i].n[0], c[i].n[1], c[i].n[2], c[i].n[3], c[j].n[0],
                                                             c[j].n[1], c[j].n[2], c[j].n[3]);
                // Both faces of a matching pair are marked, so a face with any match is dropped in
                // every copy.
                if (same)
                    c[i].marked = c[j].marked = true;
            }
        buildPolygonList(s);
        std::vector<std::pair<std::int32_t, std::array<std::int32_t, 4>>> expected, got;
        for (const C& x : c)
            if (!x.marked)
                expected.push_back({x.owner, x.n});
        for (const SurfacePolygon& p : s.drawing.polygons.own.polygons)
            got.push_back({p.owner, p.nodes});
        // Vectors are compared whole, so the built list must also keep the reference's order.
        EXPECT_EQ(got, expected);
    }
}
