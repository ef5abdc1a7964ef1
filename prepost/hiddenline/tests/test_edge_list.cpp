// Edge lists: the mesh rule (first copy per material) and the boundary rule (edges of one
// element alone, and features of the outer surface), each checked against a plain quadratic
// search on random models.
#include "HiddenLineFixtures.h"
#include "PictureModels.h"
#include "prepost/hiddenline/EdgeList.h"
#include "prepost/hiddenline/ShapeTables.h"

#include <random>

using namespace kv::prepost;
using namespace kv::prepost::test;

namespace {

// The copy search exactly as the rules read: compare every candidate with every later one.
std::vector<EdgeEntry> referenceList(const ModelStore& s, bool boundary)
{
    struct C {
        EdgeEntry e;
        std::int32_t material;
        bool marked = false;
    };
    std::vector<C> c;
    for (std::int32_t m = 1; m <= s.elements.count; ++m) {
        const auto k = std::size_t(m);
        if (s.elements.live[k] != 1 || s.elements.displayed[k] != 1)
            continue;
        const auto rows = shape::edges(s.elements.type[k]);
        for (std::size_t r = 0; r < rows.size(); ++r)
            c.push_back({{s.elements.nodes[k][std::size_t(rows[r][0])], s.elements.nodes[k][std::size_t(rows[r][1])],
                          groupColour(s.colours, s.elements.group[k]), m, std::int32_t(r + 1)},
                         s.elements.material[k]});
    }
    const auto copy = [](const C& a, const C& b) {
        return a.material == b.material && ((a.e.node1 == b.e.node1 && a.e.node2 == b.e.node2) ||
                                            (a.e.node1 == b.e.node2 && a.e.node2 == b.e.node1));
    };
    for (std::size_t h = 0; h < c.size(); ++h) {
        if (c[h].marked)
            continue;
        bool any = false;
        for (std::size_t o = h + 1; o < c.size(); ++o)
            if (!c[o].marked && copy(c[h], c[o])) {
                c[o].marked = true;
                any = true;
            }
        if (boundary && any)
            c[h].marked = true;
    }
    std::vector<EdgeEntry> out;
    for (const C& x : c)
        if (!x.marked)
            out.push_back(x.e);
    return out;
}

} // namespace

TEST(EdgeList, oneHexahedronGivesItsTwelveEdgesInTableOrder)
{
    ModelStore s;
    usePalettes(s);
    Lattice lat{s};
    lat.hex(0, 0, 0, 3);
    for (bool boundary : {false, true}) {
        SCOPED_TRACE(boundary ? "boundary" : "mesh");
        boundary ? buildBoundaryEdgeList(s) : buildEdgeList(s);
        const EdgeList& l = s.drawing.edges;
        ASSERT_EQ(l.ownCount, 12);
        EXPECT_EQ(l.imageCount, 0);
        for (int r = 0; r < 12; ++r) {
            EXPECT_EQ(l.entries[std::size_t(r)].localEdge, r + 1);
            EXPECT_EQ(l.entries[std::size_t(r)].owner, 1);
            EXPECT_EQ(l.entries[std::size_t(r)].colour, rgb(0, 128, 128));
            EXPECT_EQ(l.entries[std::size_t(r)].node1, s.elements.nodes[1][std::size_t(shape::hexEdges[r][0])]);
        }
        EXPECT_EQ(l.builtFor, boundary ? CacheSet::Boundary : CacheSet::Mesh);
    }
}

TEST(EdgeList, sharedFaceIsKeptOncePerMaterialInTheMeshAndDroppedFromTheBoundary)
{
    struct Case {
        const char* name;
        std::int32_t secondMaterial;
        std::int32_t mesh, boundary;
    };
    const Case cases[] = {{"one material", 1, 20, 16}, {"two materials", 2, 24, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelStore s;
        usePalettes(s);
        Lattice lat{s};
        lat.hex(0, 0, 0, 1, 1);
        lat.hex(1, 0, 0, 1, c.secondMaterial);
        buildEdgeList(s);
        EXPECT_EQ(s.drawing.edges.ownCount, c.mesh);
        buildBoundaryEdgeList(s);
        EXPECT_EQ(s.drawing.edges.ownCount, c.boundary);
    }
}

TEST(EdgeList, reversedCopyKeepsTheFirstElementsEndOrder)
{
    ModelStore s;
    usePalettes(s);
    Lattice lat{s};
    lat.hex(0, 0, 0);
    lat.hex(1, 0, 0);
    buildEdgeList(s);
    // Edge 2-6 of element 1 (x = 1, y = 0) is 1-5 of element 2: kept once, as element 1 has it.
    const std::int32_t a = lat.node(1, 0, 0), b = lat.node(1, 0, 1);
    int seen = 0;
    for (const EdgeEntry& e : s.drawing.edges.entries)
        if ((e.node1 == a && e.node2 == b) || (e.node1 == b && e.node2 == a)) {
            ++seen;
            EXPECT_EQ(e.owner, 1);
            EXPECT_EQ(e.node1, a);
        }
    EXPECT_EQ(seen, 1);
}

TEST(EdgeList, hiddenDeletedAndSurfaceElementsGiveNoEdgesAndEmptyModelsGiveEmptyLists)
{
    ModelStore s;
    usePalettes(s);
    buildEdgeList(s);
    EXPECT_EQ(s.drawing.edges.ownCount, 0);
    EXPECT_TRUE(s.drawing.edges.entries.empty());
    Lattice lat{s};
    lat.hex(0, 0, 0);
    lat.hex(2, 0, 0);
    lat.hex(4, 0, 0);
    s.elements.live[1] = 0;
    s.elements.displayed[2] = 0;
    s.elements.type[3] = 101;
    buildEdgeList(s);
    EXPECT_EQ(s.drawing.edges.ownCount, 0);
    buildBoundaryEdgeList(s);
    EXPECT_EQ(s.drawing.edges.ownCount, 0);
}

TEST(EdgeList, imageEdgesFollowOnlyWhenTheWholeModelIsShown)
{
    ModelStore s;
    usePalettes(s);
    Lattice lat{s};
    lat.hex(0, 0, 0);
    // The image: the same cube, its nodes numbered alike in the image node table.
    useModelAsItsImage(s);
    buildEdgeList(s);
    EXPECT_EQ(s.drawing.edges.ownCount, 12);
    EXPECT_EQ(s.drawing.edges.imageCount, 12); // same node numbers, other set: both kept
    EXPECT_EQ(s.drawing.edges.entries[12].owner, -1);
    s.draw.wholeSymmetricModel = 0;
    buildEdgeList(s);
    EXPECT_EQ(s.drawing.edges.imageCount, 0);
}

TEST(EdgeList, groupColoursWrapRoundTheTenColourPalette)
{
    ModelStore s;
    usePalettes(s);
    Lattice lat{s};
    lat.hex(0, 0, 0, 10);
    lat.hex(2, 0, 0, 11);
    buildEdgeList(s);
    EXPECT_EQ(s.drawing.edges.entries[0].colour, s.colours.groupPalette[10]);
    EXPECT_EQ(s.drawing.edges.entries[12].colour, s.colours.groupPalette[1]);
}

// An L of three cubes: the re-entrant edge, shared by all three, is where the outer surface
// folds; the boundary picture keeps it (once), the flat seams between the cubes go.
TEST(EdgeList, boundaryKeepsTheReentrantEdgeOfAnLAndDropsFlatSeams)
{
    ModelStore s;
    usePalettes(s);
    Lattice lat{s};
    lat.hex(0, 0, 0);
    lat.hex(1, 0, 0);
    lat.hex(0, 1, 0);
    buildBoundaryEdgeList(s);
    const auto has = [&](std::int32_t a, std::int32_t b) {
        int n = 0;
        for (const EdgeEntry& e : s.drawing.edges.entries)
            n += (e.node1 == a && e.node2 == b) || (e.node1 == b && e.node2 == a);
        return n;
    };
    EXPECT_EQ(has(lat.node(1, 1, 0), lat.node(1, 1, 1)), 1); // re-entrant edge
    EXPECT_EQ(has(lat.node(1, 0, 1), lat.node(1, 1, 1)), 0); // seam on the top face
    EXPECT_EQ(has(lat.node(1, 0, 0), lat.node(1, 0, 1)), 0); // seam on the front face
    // The L's outline: 8 unit edges on top, 8 below, and the verticals at its 6 corners.
    EXPECT_EQ(s.drawing.edges.ownCount, 22);
}

// A ring of n hexahedra: its outline is the four rims of n edges each. The seams between
// neighbours (two verticals and two radials each) lie where two facets meet at 360/n
// degrees, or inside a flat top or bottom: kept at 45 degrees (an octagon's corners are a
// shape), gone at 15 and 5 (a round part drawn by facets) and at exactly 30, where rounding
// must not keep some and drop others. What goes is kept as a seam, for the outline.
TEST(EdgeList, boundaryOfAFacetedRingKeepsOnlySeamsSharperThanTheFeatureAngle)
{
    struct Case {
        int n;
        std::int32_t boundary, seams;
    };
    for (const Case c : {Case{8, 4 * 8 + 2 * 8, 2 * 8}, Case{12, 4 * 12, 4 * 12}, Case{24, 4 * 24, 4 * 24},
                         Case{72, 4 * 72, 4 * 72}}) {
        SCOPED_TRACE(c.n);
        ModelStore s;
        usePalettes(s);
        Lattice lat{s};
        ring(lat, c.n);
        buildBoundaryEdgeList(s);
        EXPECT_EQ(s.drawing.edges.ownCount, c.boundary);
        EXPECT_EQ(s.drawing.edges.ownSeamCount, c.seams);
        EXPECT_EQ(s.drawing.edges.seams.size(), std::size_t(c.seams));
        buildEdgeList(s);
        EXPECT_EQ(s.drawing.edges.ownCount, 8 * c.n);
        EXPECT_TRUE(s.drawing.edges.seams.empty());
    }
}

// Hashing must keep exactly what the quadratic search keeps, in the same order.
TEST(EdgeList, hashedListsEqualTheQuadraticSearchOnRandomModels)
{
    std::mt19937 rng(7);
    for (int trial = 0; trial < 20; ++trial) {
        SCOPED_TRACE(trial);
        ModelStore s;
        usePalettes(s);
        Lattice lat{s};
        std::uniform_int_distribution<int> pos(0, 3), mat(1, 2), grp(1, 12);
        for (int n = 0; n < 25; ++n)
            lat.hex(pos(rng), pos(rng), pos(rng), grp(rng), mat(rng)); // repeats make 3+ copies
        // A few tetrahedra and prisms on the same nodes, and a hidden element.
        lat.element(3, {0, lat.node(0, 0, 0), lat.node(1, 0, 0), lat.node(0, 1, 0), lat.node(0, 0, 1), 0, 0, 0, 0});
        lat.element(2, {0, lat.node(1, 1, 1), lat.node(2, 1, 1), lat.node(1, 2, 1), lat.node(1, 1, 2),
                        lat.node(2, 1, 2), lat.node(1, 2, 2), 0, 0});
        s.elements.displayed[3] = 0;
        buildEdgeList(s);
        EXPECT_EQ(s.drawing.edges.entries, referenceList(s, false));
        // Without folds (no three-element edges), the boundary rule equals the plain one; on a
        // random pile it differs only by the edges kept where the surface folds.
        buildBoundaryEdgeList(s);
        const std::vector<EdgeEntry> ref = referenceList(s, true);
        std::size_t k = 0;
        for (const EdgeEntry& e : ref) {
            while (k < s.drawing.edges.entries.size() && !(s.drawing.edges.entries[k] == e))
                ++k;
            EXPECT_LT(k, s.drawing.edges.entries.size()) << "reference edge missing";
        }
    }
}
