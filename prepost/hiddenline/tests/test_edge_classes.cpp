// Edge classes: which edges may show for the view and which lie behind the model.
#include "HiddenLineFixtures.h"
#include "PictureModels.h"
#include "prepost/hiddenline/EdgeClasses.h"
#include "prepost/hiddenline/EdgeList.h"
#include "prepost/hiddenline/PolygonList.h"

using namespace kv::prepost;
using namespace kv::prepost::test;

namespace {
void classify(ModelStore& s, bool boundary = false)
{
    const ViewTransform v = viewTransformOf(s);
    boundary ? buildBoundaryEdgeList(s) : buildEdgeList(s);
    buildPolygonList(s);
    boundary ? classifyBoundaryEdges(s, v) : classifyEdges(s, v);
}
bool isFrontEdge(const ModelStore& s, std::int32_t a, std::int32_t b)
{
    for (const ClassifiedEdge& e : s.drawing.classes.front.entries)
        if ((e.node1 == a && e.node2 == b) || (e.node1 == b && e.node2 == a))
            return true;
    return false;
}
} // namespace

TEST(EdgeClasses, obliqueCubeHasNineFrontCandidatesAndThreeBackEdges)
{
    ModelStore s;
    Lattice lat{s};
    lat.hex(0, 0, 0);
    obliqueView(s);
    classify(s);
    EXPECT_EQ(s.drawing.classes.front.ownCount, 9);
    EXPECT_EQ(s.drawing.classes.back.ownCount, 3);
    // The back edges meet at the corner farthest from the viewer, (0, 0, 0).
    for (const ClassifiedEdge& e : s.drawing.classes.back.entries)
        EXPECT_TRUE(e.node1 == lat.node(0, 0, 0) || e.node2 == lat.node(0, 0, 0));
    EXPECT_EQ(s.drawing.classes.builtFor, CacheSet::Mesh);
}

TEST(EdgeClasses, cubeSeenAlongAnAxisHasEveryEdgeFrontBecauseEdgeOnFacesCount)
{
    ModelStore s;
    Lattice lat{s};
    lat.hex(0, 0, 0);
    setView(s, 0, 0, 0);
    classify(s);
    EXPECT_EQ(s.drawing.classes.front.ownCount, 12);
    EXPECT_EQ(s.drawing.classes.back.ownCount, 0);
}

TEST(EdgeClasses, edgeInsideABlockIsAlwaysBack)
{
    ModelStore s;
    Lattice lat{s};
    lat.block(2, 2, 2);
    obliqueView(s);
    classify(s);
    // The centre vertical of the block, shared by four cubes.
    EXPECT_FALSE(isFrontEdge(s, lat.node(1, 1, 0), lat.node(1, 1, 1)));
    EXPECT_FALSE(isFrontEdge(s, lat.node(1, 1, 1), lat.node(1, 1, 2)));
    EXPECT_EQ(s.drawing.classes.front.ownCount + s.drawing.classes.back.ownCount, s.drawing.edges.ownCount);
}

// The re-entrant edge of an L of three cubes: the mesh list keeps it as an edge of the corner
// cube, whose two faces there are both inner; it is still a front candidate when the faces of
// the other two cubes at it face the viewer.
TEST(EdgeClasses, reentrantEdgeOfAnLIsAFrontCandidateWhenItsFoldFacesTheViewer)
{
    ModelStore s;
    Lattice lat{s};
    lat.hex(0, 0, 0);
    lat.hex(1, 0, 0);
    lat.hex(0, 1, 0);
    obliqueView(s);
    for (bool boundary : {false, true}) {
        SCOPED_TRACE(boundary ? "boundary" : "mesh");
        classify(s, boundary);
        EXPECT_TRUE(isFrontEdge(s, lat.node(1, 1, 0), lat.node(1, 1, 1)));
        // Listed under the corner cube, it belongs to the first cube whose front face holds
        // it (the second, by its +y face), which the hidden-line test then does not use.
        int seen = 0;
        for (const ClassifiedEdge& e : s.drawing.classes.front.entries)
            if (e.node1 == lat.node(1, 1, 0) && e.node2 == lat.node(1, 1, 1)) {
                EXPECT_EQ(e.owner, 2);
                ++seen;
            }
        EXPECT_EQ(seen, 1);
    }
    // Seen from behind (-x, -y) the fold turns away: a back edge.
    setView(s, -30, 35, 20);
    classify(s);
    EXPECT_FALSE(isFrontEdge(s, lat.node(1, 1, 0), lat.node(1, 1, 1)));
}

TEST(EdgeClasses, boundaryClassesTakeImageEdgesWheneverTheListHasThem)
{
    ModelStore s;
    Lattice lat{s};
    lat.hex(0, 0, 0);
    useModelAsItsImage(s);
    obliqueView(s);
    const ViewTransform v = viewTransformOf(s);
    buildBoundaryEdgeList(s);
    buildPolygonList(s);
    s.draw.wholeSymmetricModel = 0; // switched off after the build: the boundary classes still take them
    classifyBoundaryEdges(s, v);
    EXPECT_EQ(s.drawing.classes.front.imageCount + s.drawing.classes.back.imageCount, 12);
    classifyEdges(s, v);
    EXPECT_EQ(s.drawing.classes.front.imageCount + s.drawing.classes.back.imageCount, 0);
}

// A ring of 24 seen obliquely: its walls turn away at the sides, where a seam between a facet
// facing the viewer and one facing away closes the outline; the other seams are no part of
// the boundary picture, neither drawn nor dotted.
TEST(EdgeClasses, boundaryClassesTakeTheSeamsOnTheOutlineAsFrontCandidates)
{
    ModelStore s;
    Lattice lat{s};
    ring(lat, 24);
    setView(s, 35, -25, 10);
    const ViewTransform v = viewTransformOf(s);
    buildBoundaryEdgeList(s);
    buildPolygonList(s);
    classifyBoundaryEdges(s, v);
    const EdgeClasses& c = s.drawing.classes;
    EXPECT_EQ(c.front.ownCount + c.back.ownCount, s.drawing.edges.ownCount + 4); // two per wall
    int onOutline = 0;
    for (const SeamEntry& seam : s.drawing.edges.seams) {
        const int side = seamOnOutline(seam, DepthOfView(v));
        const auto facing = [&](int k) {
            const auto& n = seam.normals[std::size_t(k)];
            return v.project(n[0], n[1], n[2]).w >= 0;
        };
        EXPECT_EQ(side != 0, facing(0) != facing(1));
        if (side == 0)
            continue;
        ++onOutline;
        EXPECT_TRUE(facing(side - 1));
        EXPECT_NE(std::find_if(c.front.entries.begin(), c.front.entries.end(),
                               [&](const ClassifiedEdge& e) {
                                   return e.node1 == seam.edge.node1 && e.node2 == seam.edge.node2 &&
                                          e.owner == seam.owners[std::size_t(side - 1)];
                               }),
                  c.front.entries.end());
    }
    EXPECT_EQ(onOutline, 4);
}

TEST(EdgeClasses, faceTestsFollowTheNormalsDepth)
{
    ModelStore s;
    Lattice lat{s};
    lat.hex(0, 0, 0);
    obliqueView(s);
    buildPolygonList(s);
    const ViewTransform v = viewTransformOf(s);
    const PolygonSet& p = s.drawing.polygons.own;
    EXPECT_EQ(elementFaceIsFront(p, 1, 2, v), 1); // +z
    EXPECT_EQ(elementFaceIsFront(p, 1, 1, v), 0); // -z
    EXPECT_EQ(isBackEdge(p, 1, 1, 1, v), 1);      // edge 1-2 between faces -z and -y
    EXPECT_EQ(isBackEdge(p, 1, 101, 1, v), 0);    // no face table: front candidate
    s.drawing.polygons.own.polygons[0].nx = s.drawing.polygons.own.polygons[0].ny =
        s.drawing.polygons.own.polygons[0].nz = 0;
    EXPECT_EQ(polygonFacesViewer(s.drawing.polygons.own, 1, v), 1); // a zero normal counts as facing
}
