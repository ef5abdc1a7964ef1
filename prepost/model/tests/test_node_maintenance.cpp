/*
 * Tests node lookup by position, merging of coincident nodes and compaction of deleted nodes on
 * small stores built by hand. The helpers fill 1-based node and element tables in which index 0
 * holds no entry. Each case checks the renumbered count, the rewritten element slots and the
 * selection and label state that the routines reset.
 */
#include "prepost/model/NodeMaintenance.h"

#include <gtest/gtest.h>

namespace kv::prepost {
namespace {

// Each table gets points.size() + 1 entries so that node k sits at index k. The numbers listed in
// `deleted` are marked not live, so they keep their coordinates but count as gaps.
ModelStore withNodes(const std::vector<Point3>& points, const std::vector<int>& deleted = {})
{
    ModelStore s;
    auto& n = s.nodes;
    n.count = static_cast<std::int32_t>(points.size());
    n.x.assign(points.size() + 1, 0);
    n.y = n.x;
    n.z = n.x;
    n.live.assign(points.size() + 1, 1);
    n.used.assign(points.size() + 1, 0);
    n.live[0] = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        n.x[i + 1] = points[i].x;
        n.y[i + 1] = points[i].y;
        n.z[i + 1] = points[i].z;
    }
    for (int d : deleted)
        n.live[static_cast<std::size_t>(d)] = 0;
    return s;
}

void addElement(ModelStore& s, ElementSlots slots, std::int16_t live = 1)
{
    // The pre-increment makes the new count both the element's number and the index its slots,
    // live flag and type are written at.
    s.elements.resize(++s.elements.count);
    s.elements.nodes[static_cast<std::size_t>(s.elements.count)] = slots;
    s.elements.live[static_cast<std::size_t>(s.elements.count)] = live;
    s.elements.type[static_cast<std::size_t>(s.elements.count)] = 3;
}

TEST(FindNodeAt, ToleranceIsASquaredDistanceAndInclusive)
{
    struct Case {
        double offset;
        double tolerance;
        std::int32_t found;
    };
    // The offset is squared before it is compared. 0.9e-6 gives 0.81e-12 ≤ 1e-12 and is found, and
    // 0.5 gives exactly 0.25, which is found. 1e-100 gives 1e-200, which still exceeds a zero
    // tolerance.
    const Case cases[] = {{0.9e-6, 1e-12, 1}, {1.1e-6, 1e-12, 0}, {0.5, 0.25, 1},
                          {0.0, 0.0, 1},      {1e-100, 0.0, 0}};
    for (const auto& c : cases) {
        ModelStore s = withNodes({{0, 0, 0}});
        s.selection.nodeTolerance = c.tolerance;
        EXPECT_EQ(findNodeAt(s, c.offset, 0, 0), c.found) << c.offset << " " << c.tolerance;
    }
}

TEST(FindNodeAt, LowestLiveNumberWins)
{
    // Nodes 2 to 4 share (1,1,1), but node 2 is deleted, so node 3 is the lowest live one.
    ModelStore s = withNodes({{5, 5, 5}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {2});
    EXPECT_EQ(findNodeAt(s, 1, 1, 1), 3);
    EXPECT_EQ(findNodeAt(s, 2, 2, 2), 0);
}

TEST(MergeCoincidentNodes, JoinsAndRenumbersAndRewritesSlots)
{
    ModelStore s = withNodes({{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}});
    // Node 3 coincides with node 1, so slots 3,2,4,1 become 1,2,3,1 once old node 4 is renumbered
    // to 3.
    addElement(s, {0, 3, 2, 4, 1, 0, 0, 0, 0});
    s.selection.pickedNodeCount = 2;
    mergeCoincidentNodes(s);
    EXPECT_EQ(s.nodes.count, 3);
    EXPECT_EQ(s.elements.nodes[1], (ElementSlots{0, 1, 2, 3, 1, 0, 0, 0, 0}));
    EXPECT_EQ(s.nodes.x[2], 1.0);
    EXPECT_EQ(s.nodes.y[3], 1.0);
    EXPECT_EQ(s.nodes.used[1], 1);
    EXPECT_EQ(s.selection.pickedNodeCount, 0);
    EXPECT_EQ(s.window.lblNodenum, "3");
}

TEST(MergeCoincidentNodes, ANodeNearTwoGoesToTheHigherAndJoiningIsNotTransitive)
{
    ModelStore s = withNodes({{0, 0, 0}, {0, 0, 0.8}, {5, 0, 0}, {9, 9, 9}, {0, 0, 1.6}, {7, 7, 7}, {0, 0, 0.8}});
    s.selection.nodeTolerance = 0.7; // 0.8² = 0.64 within, 1.6² not
    addElement(s, {0, 7, 5, 1, 2, 0, 0, 0, 0});
    mergeCoincidentNodes(s);
    // Node 2 joins 1, node 5 stays (1.6 from 1, but 2 was already mapped away), node 7
    // coincides with 1 and 5 and ends with 5.
    EXPECT_EQ(s.nodes.count, 5);
    // Removing node 2 shifts the later numbers down by one: old 5 becomes 4, and old 7 follows it
    // there.
    const auto& slots = s.elements.nodes[1];
    EXPECT_EQ(slots[1], 4);
    EXPECT_EQ(slots[2], 4);
    EXPECT_EQ(slots[3], 1);
    EXPECT_EQ(slots[4], 1);
}

TEST(CompactNodes, ClosesGapsAndZeroesSlotsOfDeletedNodes)
{
    ModelStore s = withNodes({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}}, {2, 4});
    // The element is dead, yet its slots are still rewritten: 1,3,5 become 1,2,3 and the deleted
    // node 4 becomes 0.
    addElement(s, {0, 1, 3, 5, 4, 0, 0, 0, 0}, 0);
    compactNodes(s);
    EXPECT_EQ(s.nodes.count, 3);
    EXPECT_EQ(s.nodes.x[3], 5.0);
    EXPECT_EQ(s.elements.nodes[1], (ElementSlots{0, 1, 2, 3, 0, 0, 0, 0, 0}));
    EXPECT_EQ(s.selection.pickedNodeCount, 0);
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(s.nodes.live[k], 1);
}

TEST(NodeRoutines, ServeTablesBeyondSixteenBits)
{
    std::vector<Point3> points(40000);
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = {static_cast<double>(i % 200), static_cast<double>(i / 200), 0};
    // Node 40000 duplicates node 1, but compaction only closes gaps, so the count stays 40000.
    points.back() = points.front();
    ModelStore s = withNodes(points);
    addElement(s, {0, 40000, 39999, 1, 2, 0, 0, 0, 0});
    // Row 198 and column 199 of the 200-wide grid give index 198 × 200 + 199, and the node number
    // is that index plus one.
    EXPECT_EQ(findNodeAt(s, 199, 198, 0), 198 * 200 + 199 + 1);
    compactNodes(s);
    EXPECT_EQ(s.nodes.count, 40000);
}

} // namespace
} // namespace kv::prepost
