// The editing operations on the store: nodes, element creation, deletion, subdivision
// (the worked example to the last bit), the indexed node merge against the plain one, copy
// and move numbering, the refusals that leave the model as it was, and the rotation angle.
#include "platform/draw/RecordingSurface.h"
#include "prepost/edit/NodeIndex.h"
#include "prepost/edit/tests/EditTestSupport.h"
#include "prepost/model/ElementGeometry.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

using namespace kv::prepost;
using namespace kv::prepost::testing;

namespace {

// Returns the scalar triple product of the edges from slot 1 to slots 2, 3 and 5 of element e.
// That is six times the signed volume of the corner tetrahedron at slot 1, and it is positive when
// the slots run right-handed. For the unit box the edges are (1,0,0), (0,1,0) and (0,0,1), giving
// 1. Slot arrays are read from index 1, and at() throws if e is past the table.
double volumeAtFirstCorner(const ModelStore& s, std::int32_t e)
{
    const auto& sl = s.elements.nodes.at(static_cast<std::size_t>(e));
    // Maps slot k to its node number, then returns that node's coordinates from the three
    // coordinate columns.
    const auto p = [&](int k) {
        const auto n = static_cast<std::size_t>(sl[static_cast<std::size_t>(k)]);
        return Point3{s.nodes.x[n], s.nodes.y[n], s.nodes.z[n]};
    };
    // Slots 2, 3 and 5 are the corners joined to slot 1 by an edge in the box slot order, where x
    // changes first, then y, then z.
    const Point3 a = p(1), b = p(2), c = p(3), d = p(5);
    const Point3 u{b.x - a.x, b.y - a.y, b.z - a.z}, v{c.x - a.x, c.y - a.y, c.z - a.z},
        w{d.x - a.x, d.y - a.y, d.z - a.z};
    // u · (v × w), written out component by component.
    return u.x * (v.y * w.z - v.z * w.y) + u.y * (v.z * w.x - v.x * w.z) + u.z * (v.x * w.y - v.y * w.x);
}

/// The tables an edit may touch, for "the model is as it was" checks.
struct Tables {
    NodeTable nodes;
    ElementTable elements;
    // Both tables are copied at construction, so a later expectSame compares against the state
    // before the edit.
    explicit Tables(const ModelStore& s) : nodes(s.nodes), elements(s.elements) {}
    // Compares the node count, coordinates and live and used flags, and the element count, slots,
    // live flags and types; other columns such as group, centre or face geometry are not checked
    // here.
    void expectSame(const ModelStore& s) const
    {
        EXPECT_EQ(s.nodes.count, nodes.count);
        EXPECT_EQ(s.nodes.x, nodes.x);
        EXPECT_EQ(s.nodes.y, nodes.y);
        EXPECT_EQ(s.nodes.z, nodes.z);
        EXPECT_EQ(s.nodes.live, nodes.live);
        EXPECT_EQ(s.nodes.used, nodes.used);
        EXPECT_EQ(s.elements.count, elements.count);
        EXPECT_EQ(s.elements.nodes, elements.nodes);
        EXPECT_EQ(s.elements.live, elements.live);
        EXPECT_EQ(s.elements.type, elements.type);
    }
};

} // namespace

// ---- nodes ------------------------------------------------------------------------------------

TEST_F(EditTest, aNodeOnALiveNodeIsRefusedButOneOnADeletedNodeIsTaken)
{
    // The first node in an empty store is numbered 1. It starts unused because no element refers
    // to it, and adding it marks the model modified and updates the node label.
    EXPECT_EQ(addNode(store, env, {0.5, 0, 0}), 1);
    EXPECT_EQ(store.window.lblNodenum, "1");
    EXPECT_EQ(store.nodes.used[1], 0);
    EXPECT_EQ(store.file.modelModified, 1);
    // A return of 0 means refused: the point coincides with live node 1.
    EXPECT_EQ(addNode(store, env, {0.5, 0, 0}), 0);
    EXPECT_EQ(addNode(store, env, {0.5 + 0.9e-6, 0, 0}), 0);  // within the default 1e-6 m
    // An offset of 1.1e-5 lies beyond the tolerance, so node 2 is made.
    EXPECT_EQ(addNode(store, env, {0.5 + 1.1e-5, 0, 0}), 2);
    // With node 1 dead, the same point no longer matches. The new node takes the next number, 3,
    // rather than reusing number 1.
    store.nodes.live[1] = 0;
    EXPECT_EQ(addNode(store, env, {0.5, 0, 0}), 3);
    // pickedNodes is indexed from 1, so three nodes give a size of 4.
    EXPECT_EQ(store.selection.pickedNodes.size(), 4u);  // the pick list grows with the table
}

// ---- element creation --------------------------------------------------------------------------

TEST_F(EditTest, aHexahedronTakesItsPicksInOrderAndMarksItsNodesUsed)
{
    // box adds the eight corners and a hexahedron over them, and returns the element number.
    const std::int32_t e = box({0, 0, 0}, {1, 1, 1});
    ASSERT_EQ(e, 1);
    // slotList gives slots 1 to 8 as a vector. The picks keep their order because the box corners
    // already run right-handed.
    EXPECT_EQ(slotList(1), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(store.elements.live[1], 1);
    // The centre is the mean of the eight corners.
    EXPECT_EQ(store.elements.centre[1], (Point3{0.5, 0.5, 0.5}));
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(store.nodes.used[static_cast<std::size_t>(n)], 1);
    // Making the element consumes the picks.
    EXPECT_EQ(store.selection.pickedNodeCount, 0);
    EXPECT_EQ(store.window.lblElemnum, "1");
    EXPECT_TRUE(store.window.enabled("mnuCurrentedit"));
    EXPECT_FALSE(store.window.enabled("mnuBCal"));
    EXPECT_GT(volumeAtFirstCorner(store, 1), 0);
}

TEST_F(EditTest, anInsideOutHexahedronIsReordered)
{
    // The top face picked first: negative volume, slots 1-4 exchanged with 5-8.
    const auto n = [&](double x, double y, double z) { return node(x, y, z); };
    // In this pick order slots 1 to 3 sit at z = 1 and slot 5 at (0,0,0). The edges are then
    // (1,0,0), (0,1,0) and (0,0,-1), and the triple product is -1; after the faces are exchanged
    // it is +1.
    const std::int32_t e = element(1, {n(0, 0, 1), n(1, 0, 1), n(0, 1, 1), n(1, 1, 1), n(0, 0, 0), n(1, 0, 0),
                                       n(0, 1, 0), n(1, 1, 0)});
    ASSERT_EQ(e, 1);
    // Node numbers follow the pick order, so the exchange shows as 5 to 8 followed by 1 to 4.
    EXPECT_EQ(slotList(1), (std::vector<std::int32_t>{5, 6, 7, 8, 1, 2, 3, 4}));
}

TEST_F(EditTest, prismAndTetrahedronLeaveTheirUnusedSlotsZero)
{
    const auto a = node(0, 0, 0), b = node(1, 0, 0), c = node(0, 1, 0), d = node(0, 0, 1), e = node(1, 0, 1),
               f = node(0, 1, 1);
    // Type 2 uses six slots and type 3 four; slots past the type's count stay 0. The tetrahedron
    // reuses nodes a to d of the prism.
    ASSERT_EQ(element(2, {a, b, c, d, e, f}), 1);
    EXPECT_EQ(slots(1)[7], 0);
    EXPECT_EQ(slots(1)[8], 0);
    ASSERT_EQ(element(3, {a, b, c, d}), 2);
    for (int k = 5; k <= 8; ++k)
        EXPECT_EQ(slots(2)[static_cast<std::size_t>(k)], 0);
}

TEST_F(EditTest, refusedElementsChangeNothingAndDropThePicks)
{
    // c lies on the line through a and b, and all five points have z = 0.
    const auto a = node(0, 0, 0), b = node(1, 0, 0), c = node(2, 0, 0), d = node(0, 1, 0), e = node(1, 1, 0);
    struct Case {
        int type;
        std::initializer_list<std::int32_t> picks;
        const char* code;
    };
    const Case cases[] = {
        {3, {a, b, a, d}, "UK160"},  // a node picked twice
        {3, {a, b, c, d}, "UK146"},  // three corners on one line: a face of no area
        {3, {a, b, d, e}, "UK146"},  // four corners in one plane: no volume
    };
    for (const Case& k : cases) {
        // Cleared each round so that sink.codes() holds only this attempt's messages.
        sink.messages.clear();
        // A refusal must leave nodes and elements identical to this snapshot.
        const Tables before(store);
        EXPECT_EQ(element(k.type, k.picks), 0);
        before.expectSame(store);
        EXPECT_EQ(sink.codes(), std::vector<std::string>{k.code});
        // The picks are dropped even when the element is refused.
        EXPECT_EQ(store.selection.pickedNodeCount, 0);
    }
}

// A refused shape says why, after the code's own sentence, and names the order the slots
// expect where the order is what went wrong.
TEST_F(EditTest, refusedShapesSayWhyAndWhichOrderTheSlotsExpect)
{
    const auto n = [&](double x, double y, double z) { return node(x, y, z); };
    struct Case {
        const char* name;
        int type;
        std::vector<Point3> corners;  // in pick order
        ShapeFault fault;
        const char* says;             // a piece of the reason
    };
    const Case cases[] = {
        // Round each face, as one walks a square: the cube's bottom is 1, 2, 4, 3 in slot order.
        {"cube picked round its faces", 1,
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
         ShapeFault::SlotOrder, "1→2→4→3"},
        // The same on faces that are no parallelograms: no face normal vanishes, yet the faces cross.
        {"trapezoids picked round their faces", 1,
         {{0, 0, 0}, {2, 0, 0}, {1.5, 1, 0}, {0.5, 1, 0}, {0, 0, 1}, {2, 0, 1}, {1.5, 1, 1}, {0.5, 1, 1}},
         ShapeFault::SlotOrder, "1 の対角に 4"},
        {"top turned against the bottom", 1,
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}, {1, 0, 1}, {0, 0, 1}},
         ShapeFault::SlotOrder, "5〜8 は 1〜4"},
        // One top corner below the bottom face: no order of the corners makes a hexahedron.
        {"a corner through the bottom face", 1,
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {0.5, 0.5, -0.5}},
         ShapeFault::Twisted, "ねじれて"},
        {"all corners in one plane", 1,
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 0, 0}, {3, 0, 0}, {2, 1, 0}, {3, 1, 0}},
         ShapeFault::Flat, "体積がありません"},
        {"prism with its second triangle in another order", 2,
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 1}},
         ShapeFault::SlotOrder, "4, 5, 6 は 1, 2, 3"},
        {"tetrahedron in one plane", 3, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, ShapeFault::Flat,
         "体積がありません"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A fresh store per case, so the corners are nodes 1 to n and no earlier element
        // interferes.
        store = ModelStore{};
        std::vector<std::int32_t> picks;
        for (const Point3& p : k.corners)
            picks.push_back(n(p.x, p.y, p.z));
        // ElementSlots is indexed from 1. Slot 0 stays 0 and the picks fill slot 1 onward, the
        // same layout createElement builds from the pick list.
        ElementSlots slots{};
        std::copy(picks.begin(), picks.end(), slots.begin() + 1);
        // The shape check is asserted directly first; the same picks then go through createElement
        // to check the message.
        EXPECT_EQ(slotsShapeFault(store.nodes, k.type, slots), k.fault);
        sink.messages.clear();
        store.newElement.type = static_cast<std::int16_t>(k.type);
        auto& sel = store.selection;
        // Same layout as the slots: index 0 unused, picks from index 1, and the count set
        // separately.
        sel.pickedNodes.assign(picks.size() + 1, 0);
        std::copy(picks.begin(), picks.end(), sel.pickedNodes.begin() + 1);
        sel.pickedNodeCount = static_cast<std::int32_t>(picks.size());
        EXPECT_EQ(createElement(store, env), 0);
        // Exactly one message: the reason is appended to the code's own sentence, not sent as a
        // second message.
        ASSERT_EQ(sink.messages.size(), 1u);
        const CodedMessage& m = sink.messages.front();
        EXPECT_EQ(m.code, "UK146");
        // rfind at position 0 only matches at the start, so this checks that the text begins with
        // the fixed first line.
        EXPECT_EQ(m.text.rfind("要素の形状が正しくありません\n", 0), 0u) << m.text;
        // The reason fragment may appear anywhere after that first line.
        EXPECT_NE(m.text.find(k.says), std::string::npos) << m.text;
    }
    // The same corners in slot order make the element.
    store = ModelStore{};
    // The trapezoid corners given in slot order (bottom 1 and 2 along x, then 3 and 4 across) are
    // accepted. This shows the refusal above came from the order alone.
    const std::int32_t good = element(1, {n(0, 0, 0), n(2, 0, 0), n(0.5, 1, 0), n(1.5, 1, 0), n(0, 0, 1), n(2, 0, 1),
                                          n(0.5, 1, 1), n(1.5, 1, 1)});
    EXPECT_EQ(good, 1);
}

// A refused element takes its picks' marks off the window with them.
TEST_F(EditTest, aRefusedElementErasesTheMarksOfItsPicks)
{
    // The recording surface keeps every primitive drawn, so the test can count the erasing
    // circles.
    kv::draw::RecordingSurface window(600, 600);
    env.window = &window;
    store.view.zoom = 1000;
    // The four points lie on one line along x, so the tetrahedron has no volume.
    const auto a = node(0, 0, 0), b = node(1, 0, 0), c = node(2, 0, 0), d = node(3, 0, 0);
    // Drops what the node creation drew, leaving only what the refused element draws.
    window.forget();
    EXPECT_EQ(element(3, {a, b, c, d}), 0);
    EXPECT_EQ(sink.codes(), std::vector<std::string>{"UK146"});
    std::size_t erased = 0;
    // A circle in the background colour counts as an erased pick mark. One per pick gives four.
    for (const auto& p : window.primitives())
        if (p.kind == kv::draw::Primitive::Kind::Circle && p.pen.color == window.backColor)
            ++erased;
    EXPECT_EQ(erased, 4u);
}

TEST_F(EditTest, changeModeKeepsTypesOutsideTheChosenFamily)
{
    box({0, 0, 0}, {1, 1, 1});
    const auto a = node(5, 0, 0), b = node(6, 0, 0), c = node(5, 1, 0), d = node(5, 0, 1), e = node(6, 0, 1),
               f = node(5, 1, 1);
    element(2, {a, b, c, d, e, f});
    pickElements({1, 2});
    store.newElement.type = 5;
    store.newElement.group = 4;
    // The first flag selects the type; elsewhere in this file the designated initializer names it
    // type. The group is applied to both picked elements.
    changePickedElements(store, env, {true, false, true});
    // Type 5 has eight nodes like type 1, so the hexahedron takes it. The prism's type 2 has six,
    // so the prism keeps its type while still taking group 4.
    EXPECT_EQ(store.elements.type[1], 5);
    EXPECT_EQ(store.elements.type[2], 2);
    EXPECT_EQ(store.elements.group[1], 4);
    EXPECT_EQ(store.elements.group[2], 4);
    // The picks are cleared, and the delete item is disabled with them.
    EXPECT_EQ(store.selection.pickedElementCount, 0);
    EXPECT_FALSE(store.window.enabled("mnuDelete"));
}

// ---- deletion ----------------------------------------------------------------------------------

TEST_F(EditTest, deletingOneOfTwoHexahedraFreesOnlyItsOwnCorners)
{
    // The second box reuses the four corners on x = 1, giving 12 nodes with nodes 2, 4, 6 and 8
    // shared.
    box({0, 0, 0}, {1, 1, 1});
    box({1, 0, 0}, {2, 1, 1});
    ASSERT_EQ(store.nodes.count, 12);
    pickElements({1});
    // Deletion marks element 1 dead but keeps its entry, so the count stays 2.
    deleteSelection(store, env);
    EXPECT_EQ(store.elements.live[1], 0);
    EXPECT_EQ(store.elements.count, 2);
    // Only the corners at x = 0 lose their used flag; the shared ones are still used by element 2.
    for (std::int32_t n : {1, 3, 5, 7})
        EXPECT_EQ(store.nodes.used[static_cast<std::size_t>(n)], 0) << n;
    for (std::int32_t n : {2, 4, 6, 8})
        EXPECT_EQ(store.nodes.used[static_cast<std::size_t>(n)], 1) << n;

    // Picking every node then deletes the four free ones only.
    store.file.modelModified = 0;
    // Nodes still used by element 2 are skipped, and only the four unused ones at x = 0 are marked
    // dead.
    pickNodes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    deleteSelection(store, env);
    for (std::int32_t n = 1; n <= 12; ++n)
        EXPECT_EQ(store.nodes.live[static_cast<std::size_t>(n)], (n == 1 || n == 3 || n == 5 || n == 7) ? 0 : 1) << n;
    // The node count is unchanged: dead nodes keep their numbers.
    EXPECT_EQ(store.nodes.count, 12);
    // The flag was reset beforehand, so this shows the second deletion set it again.
    EXPECT_EQ(store.file.modelModified, 1);
    EXPECT_EQ(store.selection.pickedNodeCount, 0);
}

TEST_F(EditTest, anElementPickedWithItsNodesGoesWithThemAndTheLastElementDisablesSources)
{
    box({0, 0, 0}, {1, 1, 1});
    pickElements({1});
    pickNodes({1, 2, 3, 4, 5, 6, 7, 8});
    // Within one call the element goes first, so all eight corners become free and are then
    // deleted with the picked nodes.
    deleteSelection(store, env);
    for (std::int32_t n = 1; n <= 8; ++n)
        EXPECT_EQ(store.nodes.live[static_cast<std::size_t>(n)], 0);
    // With no live element left, these items are disabled.
    EXPECT_FALSE(store.window.enabled("mnuCurrentedit"));
    EXPECT_FALSE(store.window.enabled("mnuMagedit"));
}

TEST_F(EditTest, theUnusedSlotsOfAPrismDoNotKeepAFreeNodeAlive)
{
    // A model file fills the unused slots of a prism with node 1; node 1 is used only by the
    // hexahedron that is deleted, so it must become free and deletable.
    box({0, 0, 0}, {1, 1, 1});
    const auto a = node(5, 0, 0), b = node(6, 0, 0), c = node(5, 1, 0), d = node(5, 0, 1), e = node(6, 0, 1),
               f = node(5, 1, 1);
    ASSERT_EQ(element(2, {a, b, c, d, e, f}), 2);
    // Slots 7 and 8 lie beyond a prism's six. For node 1 to end unused, the used flags must be
    // rebuilt from the type's own slots only.
    store.elements.nodes[2][7] = store.elements.nodes[2][8] = 1;
    pickElements({1});
    pickNodes({1});
    deleteSelection(store, env);
    EXPECT_EQ(store.nodes.used[1], 0);
    EXPECT_EQ(store.nodes.live[1], 0);
}

// ---- subdivision -------------------------------------------------------------------------------

TEST_F(EditTest, theWorkedSubdivisionExampleNodeByNodeAndSlotBySlot)
{
    box({0, 0, 0}, {1, 1, 1});
    // Divisions 2, 1, 1 split the unit box once along x.
    ASSERT_TRUE(subdivideElement(store, env, 1, 2, 1, 1));
    // The 8 corners plus 4 new nodes on the plane x = 0.5.
    ASSERT_EQ(store.nodes.count, 12);
    // The divided element stays as dead element 1; the halves are elements 2 and 3.
    ASSERT_EQ(store.elements.count, 3);
    EXPECT_EQ(store.elements.live[1], 0);
    // The dead element keeps its slots.
    EXPECT_EQ(slotList(1), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    // Element 2 spans x from 0 to 0.5, so its slots 2, 4, 6 and 8 are the new mid-plane nodes 9 to
    // 12.
    EXPECT_EQ(slotList(2), (std::vector<std::int32_t>{1, 9, 3, 10, 5, 11, 7, 12}));
    EXPECT_EQ(slotList(3), (std::vector<std::int32_t>{9, 2, 10, 4, 11, 6, 12, 8}));
    // The new nodes are numbered y first, then z: (0.5,0,0), (0.5,1,0), (0.5,0,1), (0.5,1,1).
    const Point3 expected[] = {{0.5, 0, 0}, {0.5, 1, 0}, {0.5, 0, 1}, {0.5, 1, 1}};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(at(9 + k), expected[k]) << 9 + k;  // to the last bit
    EXPECT_EQ(store.window.lblNodenum, "12");
    EXPECT_EQ(store.window.lblElemnum, "3");  // the status bar counts the new elements too
    EXPECT_EQ(store.elements.live[2], 1);
    EXPECT_EQ(store.elements.live[3], 1);
}

TEST_F(EditTest, aDistortedHexahedronIsCutAlongItsOwnEdgesByTheTrilinearMap)
{
    // p[0] is unused, so p[s] matches slot s.
    const Point3 p[9] = {{}, {0, 0, 0}, {3, 0.3, 0}, {0.2, 2, 0.1}, {2.5, 2.6, 0.4},
                         {0.1, 0.2, 1.5}, {3.3, 0.1, 1.2}, {0.3, 2.2, 1.9}, {2.9, 3, 2}};
    std::vector<std::int32_t> n;
    for (int k = 1; k <= 8; ++k)
        n.push_back(node(p[k].x, p[k].y, p[k].z));
    ASSERT_EQ(element(1, {n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7]}), 1);
    // Divisions 3, 2, 4 give 24 elements after the dead one. They need (3+1)(2+1)(4+1) = 60 grid
    // nodes, and the eight corners are among them.
    ASSERT_TRUE(subdivideElement(store, env, 1, 3, 2, 4));
    EXPECT_EQ(store.elements.count, 1 + 24);
    EXPECT_EQ(store.nodes.count, 4 * 3 * 5);
    // Every grid point (i/3, j/2, k/4) of the trilinear map is a node, corners included.
    for (int k = 0; k <= 4; ++k)
        for (int j = 0; j <= 2; ++j)
            for (int i = 0; i <= 3; ++i) {
                // a, b and c are the grid parameters along the slot 1→2, 1→3 and 1→5 directions.
                const double a = i / 3.0, b = j / 2.0, c = k / 4.0;
                Point3 q{};
                for (int s = 1; s <= 8; ++s) {
                    // The bits of s-1 say which end of each direction slot s sits at: slot 2 sets
                    // bit 0, slot 3 bit 1 and slot 5 bit 2. At (a,b,c) = (1,1,1) only slot 8 has
                    // weight 1, so q is p[8].
                    const int sa = (s - 1) & 1, sb = ((s - 1) >> 1) & 1, sc = ((s - 1) >> 2) & 1;
                    const double w = (sa ? a : 1 - a) * (sb ? b : 1 - b) * (sc ? c : 1 - c);
                    q.x += w * p[s].x;
                    q.y += w * p[s].y;
                    q.z += w * p[s].z;
                }
                // findNodeAt gives 0 when no node is within the tolerance, so every grid point
                // must carry a node.
                EXPECT_NE(findNodeAt(store, q.x, q.y, q.z), 0) << i << " " << j << " " << k;
            }
    // Every new element must come out positively oriented.
    for (std::int32_t e = 2; e <= store.elements.count; ++e)
        EXPECT_GT(volumeAtFirstCorner(store, e), 0) << e;
}

TEST_F(EditTest, oneByOneByOneKeepsTheNodesAndTwoDividedNeighboursShareTheirFace)
{
    box({0, 0, 0}, {1, 1, 1});
    ASSERT_TRUE(subdivideElement(store, env, 1, 1, 1, 1));
    // One division each way adds no node, and element 2 reuses the eight corners in the same
    // slots.
    EXPECT_EQ(store.nodes.count, 8);
    EXPECT_EQ(slotList(2), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));

    // The new box reuses the four nodes on x = 1.
    box({1, 0, 0}, {2, 1, 1});  // element 3 shares the face x = 1
    ASSERT_TRUE(subdivideElement(store, env, 2, 2, 2, 2));
    // Element 2 is the undivided copy and element 3 the new box. The second division must find the
    // nine nodes on the shared face made by the first, not add its own.
    ASSERT_TRUE(subdivideElement(store, env, 3, 2, 2, 2));
    // 5 x 3 x 3 grid points, each once.
    EXPECT_EQ(store.nodes.count, 45);
}

TEST_F(EditTest, subdivisionRefusalsLeaveTheModelAsItWas)
{
    box({0, 0, 0}, {1, 1, 1});
    {
        const Tables before(store);
        // 300 cubed elements are refused with UK155 before any node or element is added.
        EXPECT_FALSE(subdivideElement(store, env, 1, 300, 300, 300));  // 27 million elements
        before.expectSame(store);
        EXPECT_EQ(sink.codes(), std::vector<std::string>{"UK155"});
    }
    // has_value means a refusal message; 32768 divisions along one direction alone are refused.
    EXPECT_TRUE(checkSubdivision(store, 32768, 1, 1).has_value());
    // 0 and -2 are taken as 1, giving 1 × 1 × 40 = 40 elements, which pass.
    EXPECT_FALSE(checkSubdivision(store, 0, -2, 40).has_value());  // counts below 1 count as 1

    // A corner collapsed onto another position (two nodes, one place): no proper shape.
    sink.messages.clear();
    // Node 8 at (1,1,1) moves to x = 0, onto node 7 at (0,1,1).
    store.nodes.x[8] = store.nodes.x[7];
    const Tables before(store);
    EXPECT_FALSE(subdivideElement(store, env, 1, 2, 2, 2));
    before.expectSame(store);
    EXPECT_EQ(sink.codes(), std::vector<std::string>{"UK146"});
}

// ---- the indexed merge equals the plain one ----------------------------------------------------

TEST(NodeMerge, theIndexedMergeJoinsAndNumbersExactlyAsThePlainOne)
{
    // A fixed seed, so every run draws the same model.
    std::mt19937 rng(7);
    // As in the ordered reference further down, nodeTolerance is compared with squared distances.
    // These values are distances of 1e-6, 0, 0.1 and 2: 0 joins only exact coincidences, while 2
    // joins much of the 3-unit box.
    for (double tol : {1e-12, 0.0, 0.01, 4.0}) {
        ModelStore a;
        a.selection.nodeTolerance = tol;
        std::uniform_real_distribution<double> pos(0, 3), jitter(-0.06, 0.06);
        std::uniform_int_distribution<int> coin(0, 9);
        a.nodes.resize(400);
        a.nodes.count = 400;
        for (std::int32_t i = 1; i <= 400; ++i) {
            const auto k = static_cast<std::size_t>(i);
            // About four nodes in ten copy an earlier node. Half of those copy it exactly; the
            // rest move up to 0.06 in x and y.
            if (i > 1 && coin(rng) < 4) {  // near (or on) an earlier node
                const auto j = static_cast<std::size_t>(std::uniform_int_distribution<int>(1, i - 1)(rng));
                const bool exact = coin(rng) < 5;
                a.nodes.x[k] = a.nodes.x[j] + (exact ? 0 : jitter(rng));
                a.nodes.y[k] = a.nodes.y[j] + (exact ? 0 : jitter(rng));
                // z is copied exactly, so near pairs differ only in x and y.
                a.nodes.z[k] = a.nodes.z[j];
            } else {
                // x is rounded to tenths, so many nodes share an x value and ties in any ordering
                // by x are common.
                a.nodes.x[k] = std::round(pos(rng) * 10) / 10;
                a.nodes.y[k] = pos(rng);
                a.nodes.z[k] = pos(rng);
            }
            // About one node in ten is dead, and both merges see the same dead nodes.
            a.nodes.live[k] = coin(rng) == 0 ? 0 : 1;
        }
        a.elements.resize(60);
        a.elements.count = 60;
        // Slots are drawn from 0 to 400, so they include 0 and dead nodes and need not form shaped
        // elements.
        for (std::int32_t e = 1; e <= 60; ++e)
            for (int s = 1; s <= 8; ++s)
                a.elements.nodes[static_cast<std::size_t>(e)][static_cast<std::size_t>(s)] =
                    std::uniform_int_distribution<int>(0, 400)(rng);
        // The inputs are identical. The plain and indexed merges must then agree on count, x, y,
        // used flags, every slot and the label.
        ModelStore b = a;
        mergeCoincidentNodes(a);
        mergeCoincidentNodesIndexed(b);
        EXPECT_EQ(a.nodes.count, b.nodes.count) << tol;
        EXPECT_EQ(a.nodes.x, b.nodes.x) << tol;
        EXPECT_EQ(a.nodes.y, b.nodes.y) << tol;
        EXPECT_EQ(a.nodes.used, b.nodes.used) << tol;
        EXPECT_EQ(a.elements.nodes, b.elements.nodes) << tol;
        EXPECT_EQ(a.window.lblNodenum, b.window.lblNodenum);
    }
}

TEST(NodeMerge, theIndexFindsWhatTheScanFinds)
{
    ModelStore s;
    s.nodes.resize(5);
    s.nodes.count = 5;
    // xs[0] is never read: nodes 1 to 5 take 1e20, -1e20, 5e-7, 1e300 and NaN.
    const double xs[] = {0, 1e20, -1e20, 5e-7, 1e300, std::nan("")};
    for (std::int32_t i = 1; i <= 5; ++i) {
        s.nodes.x[static_cast<std::size_t>(i)] = xs[i];
        s.nodes.live[static_cast<std::size_t>(i)] = 1;
    }
    // The index is built over the table as it stands, with the store's tolerance.
    NodeIndex index(s.nodes, s.selection.nodeTolerance);
    // 0 and 1e-6 lie within 1e-6 of node 3 at 5e-7, while 2e-6 does not. The huge values and NaN
    // check that extreme or NaN coordinates still give the scan's answer.
    for (double x : {0.0, 1e-6, 2e-6, 1e20, -1e20, 1e300, 5e-7, std::nan("")})
        EXPECT_EQ(index.find(x, 0, 0), findNodeAt(s, x, 0, 0)) << x;
}

// Nodes around the cell borders, whatever the grid: a point within the tolerance on the
// other side of a border is still found, one just beyond it is not.
TEST(NodeMerge, theIndexFindsAcrossCellBorders)
{
    ModelStore s;
    const double d = 1e-6; // the default tolerance distance
    const double xs[] = {0, 8e-6, 1.6e-5, 2.5e-3, 0.1, 0.1 - 3.0556e-6, -8e-6, 0.30901699e-5};
    const std::int32_t count = static_cast<std::int32_t>(std::size(xs));
    s.nodes.resize(count);
    s.nodes.count = count;
    for (std::int32_t i = 1; i <= count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // x runs through the list, y through it backwards and z through its negation, so each axis
        // sees the values paired differently.
        s.nodes.x[k] = xs[k - 1];
        s.nodes.y[k] = xs[count - i];
        s.nodes.z[k] = -xs[k - 1];
        s.nodes.live[k] = 1;
    }
    NodeIndex index(s.nodes, s.selection.nodeTolerance);
    for (std::int32_t i = 1; i <= count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // ±0.9999 d lands just inside the tolerance and ±1.0001 d just outside. One axis is offset
        // at a time.
        for (double f : {-1.0001, -0.9999, -0.5, 0.0, 0.5, 0.9999, 1.0001})
            for (int axis = 0; axis < 3; ++axis) {
                double p[3] = {s.nodes.x[k], s.nodes.y[k], s.nodes.z[k]};
                p[axis] += f * d;
                // Each query is compared with the plain scan rather than with a fixed answer.
                EXPECT_EQ(index.find(p[0], p[1], p[2]), findNodeAt(s, p[0], p[1], p[2]))
                    << "node " << i << " axis " << axis << " offset " << f;
            }
    }
}

// Random nodes, many in near-coincident pairs straddling cell borders, added one by one to an
// index that starts with no room and has to grow; after every few additions each search
// must give what a plain search over the nodes ordered by x gives (the lowest node within
// the tolerance), and forEachNear exactly the nodes within it.
TEST(NodeMerge, theIndexAgreesWithAnOrderedReferenceWhileItGrows)
{
    // A fixed seed, so the same nodes and queries come every run.
    std::mt19937 rng(20261214);
    const double d = 1e-6; // the default tolerance distance; cells are 8 d wide
    std::uniform_int_distribution<int> cellOf(-6, 6);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    ModelStore s;
    const double tol = s.selection.nodeTolerance;
    // The index starts on an empty table; its slot count is recorded so growth can be checked at
    // the end.
    NodeIndex index(s.nodes, tol);
    const std::size_t slotsAtStart = index.slotCount();
    // Nodes keyed by x. The reference searches an x window of ±2d around the query, wider than the
    // tolerance distance d, then filters by squared distance against tol.
    std::multimap<double, std::int32_t> byX;
    const auto reference = [&](double x, double y, double z) {
        std::vector<std::int32_t> near;
        for (auto it = byX.lower_bound(x - 2 * d); it != byX.end() && it->first <= x + 2 * d; ++it) {
            const auto k = static_cast<std::size_t>(it->second);
            const double dx = x - s.nodes.x[k], dy = y - s.nodes.y[k], dz = z - s.nodes.z[k];
            if (dx * dx + dy * dy + dz * dz <= tol)
                near.push_back(it->second);
        }
        // Sorted so that front() is the lowest node number, which find must return.
        std::sort(near.begin(), near.end());
        return near;
    };
    std::vector<Point3> queries;
    for (std::int32_t n = 1; n <= 3000; ++n) {
        Point3 p;
        // After the first node, two of every three nodes are twins of earlier ones; every third is
        // placed at a border.
        if (n > 1 && n % 3 != 0) {
            // A twin of an earlier node, a little inside or outside the tolerance.
            const auto k = static_cast<std::size_t>(std::uniform_int_distribution<std::int32_t>(1, n - 1)(rng));
            // A twin lies up to 1.2 d off in x and 0.6 d off in y, so it may fall just inside or
            // just outside d.
            p = {s.nodes.x[k] + unit(rng) * 1.2 * d, s.nodes.y[k] + unit(rng) * 0.6 * d, s.nodes.z[k]};
        } else {
            // On or next to a cell border (borders lie 0.382 cells off the multiples of 8 d).
            const auto border = [&] { return (cellOf(rng) + 0.6180339887498949) * 8 * d + unit(rng) * 1.5 * d; };
            p = {border(), border(), border()};
        }
        // The table grows by one before index.add, so the index reads the node's coordinates when
        // it files it.
        s.nodes.resize(n);
        s.nodes.count = n;
        const auto k = static_cast<std::size_t>(n);
        s.nodes.x[k] = p.x;
        s.nodes.y[k] = p.y;
        s.nodes.z[k] = p.z;
        s.nodes.live[k] = 1;
        index.add(n);
        byX.emplace(p.x, n);
        // One query per node, up to d off in x and y, kept until the next check.
        queries.push_back({p.x + unit(rng) * d, p.y + unit(rng) * d, p.z});
        // Checks run after every 50th node, over the queries gathered since the last check.
        if (n % 50 != 0)
            continue;
        for (const Point3& q : queries) {
            const std::vector<std::int32_t> want = reference(q.x, q.y, q.z);
            std::vector<std::int32_t> got;
            // forEachNear must report exactly the reference set, in any order, hence the sort.
            index.forEachNear(q.x, q.y, q.z, [&](std::int32_t m) { got.push_back(m); });
            std::sort(got.begin(), got.end());
            ASSERT_EQ(got, want) << "after " << n << " nodes, at " << q.x << " " << q.y << " " << q.z;
            // find gives 0 when nothing is near, otherwise the lowest number.
            ASSERT_EQ(index.find(q.x, q.y, q.z), want.empty() ? 0 : want.front());
        }
        queries.clear();
    }
    // 3000 nodes added to an index that started with no room must have grown the slot array.
    EXPECT_GT(index.slotCount(), slotsAtStart);
    // After growth, the slots number at least twice the occupied cells.
    EXPECT_LE(index.cellCount() * 2, index.slotCount());
}

// ---- copy -------------------------------------------------------------------------------------

TEST_F(EditTest, copiesAreNumberedCopyByCopyInPickOrder)
{
    // Ten separate boxes, with element i+1 spanning x from 2i to 2i+1.
    for (int i = 0; i < 10; ++i)
        box({2.0 * i, 0, 0}, {2.0 * i + 1, 1, 1});
    // Picked 7 then 3: element 7 spans x 12 to 13 and element 3 spans x 4 to 5.
    pickElements({7, 3});
    store.transform.translation = {0, 0, 5};
    store.transform.repeatCount = 2;
    // Copies are made copy by copy, each in pick order. Elements 11 and 12 are the first copies of
    // 7 and 3 at z + 5; elements 13 and 14 are the second copies at z + 10.
    ASSERT_TRUE(runCopy(store, env, TransformKind::Translation));
    ASSERT_EQ(store.elements.count, 14);
    const auto centre = [&](std::int32_t e) { return store.elements.centre[static_cast<std::size_t>(e)]; };
    EXPECT_EQ(centre(11), (Point3{12.5, 0.5, 5.5}));
    EXPECT_EQ(centre(12), (Point3{4.5, 0.5, 5.5}));
    EXPECT_EQ(centre(13), (Point3{12.5, 0.5, 10.5}));
    EXPECT_EQ(centre(14), (Point3{4.5, 0.5, 10.5}));
    // A translation leaves face normals unchanged and shifts face centres by 5 in z.
    EXPECT_EQ(store.elements.faceNormal[11], store.elements.faceNormal[7]);
    EXPECT_EQ(store.elements.faceCentre[11][2].z, store.elements.faceCentre[7][2].z + 5);
    EXPECT_EQ(store.window.lblElemnum, "14");
    EXPECT_EQ(store.selection.pickedElementCount, 0);
    // A copy clears resultsValid.
    EXPECT_EQ(store.resultsValid, 0);
    EXPECT_FALSE(store.window.enabled("mnuCrossFlux"));
}

TEST_F(EditTest, nodeCopiesAreNumberedByCopyForTranslationAndByNodeForRotation)
{
    // Two free nodes, numbered 1 and 2.
    const auto p = node(1, 0, 0), q = node(2, 0, 0);
    store.transform.repeatCount = 3;
    store.transform.translation = {0, 0, 1};
    pickNodes({p, q});
    // Translation numbers by copy: nodes 3 and 4 are p and q at z = 1, 5 and 6 at z = 2, and 7 and
    // 8 at z = 3.
    ASSERT_TRUE(runCopy(store, env, TransformKind::Translation));
    ASSERT_EQ(store.nodes.count, 8);
    EXPECT_EQ(at(3), (Point3{1, 0, 1}));
    EXPECT_EQ(at(4), (Point3{2, 0, 1}));
    EXPECT_EQ(at(5), (Point3{1, 0, 2}));
    // Copied free nodes stay unused.
    EXPECT_EQ(store.nodes.used[3], 0);

    // The axis runs along z through (0,0,-10), so only the x and y of the copies turn.
    store.transform.rotationAxisPoint = {0, 0, -10};
    store.transform.rotationAxisDirection = {0, 0, 1};
    store.transform.rotationAngle = 90;
    pickNodes({p, q});
    // Rotation numbers by node: 9 to 11 are p turned by 90, 180 and 270 degrees, and 12 to 14 are
    // q's.
    ASSERT_TRUE(runCopy(store, env, TransformKind::Rotation));
    ASSERT_EQ(store.nodes.count, 14);
    // p1, p2, p3 then q1, q2, q3; a quarter turn right-handed about +z.
    EXPECT_NEAR(at(9).y, 1, 1e-6);
    EXPECT_NEAR(at(10).x, -1, 1e-6);
    EXPECT_NEAR(at(11).y, -1, 1e-6);
    EXPECT_NEAR(at(12).y, 2, 1e-6);
}

TEST_F(EditTest, copiesLandingOnNodesUseThem)
{
    const auto a = node(0, 0, 0);
    const auto b = node(1, 0, 0);
    store.transform.translation = {1, 0, 0};
    store.transform.repeatCount = 2;
    pickNodes({a, b});
    // a + T lands on b, which is reused. b + T and a + 2T both land on (2,0,0), which is made
    // once. b + 2T at (3,0,0) is new, so two nodes are added.
    ASSERT_TRUE(runCopy(store, env, TransformKind::Translation));
    EXPECT_EQ(store.nodes.count, 4);  // a + 2T and a + 3T only

    // A node picked with an element that uses it is not made twice.
    box({0, 5, 0}, {1, 6, 1});
    const std::int32_t before = store.nodes.count;
    pickElements({1});
    // The picked node is the element's corner at (0,5,0).
    pickNodes({findNodeAt(store, 0, 5, 0)});
    store.transform.translation = {0, 0, 3};
    store.transform.repeatCount = 1;
    ASSERT_TRUE(runCopy(store, env, TransformKind::Translation));
    // Eight new nodes, not nine: the picked node's image is the same node as the image of that
    // element corner.
    EXPECT_EQ(store.nodes.count, before + 8);
}

// Corners shared by several picked elements are searched for once per copy; each copied
// slot must still be the lowest node at the image of its source corner, copy by copy.
TEST_F(EditTest, copiesOfElementsSharingCornersShareTheirImages)
{
    // Three boxes in a row share faces, giving 4 × 4 = 16 nodes.
    for (int i = 0; i < 3; ++i)
        box({1.0 * i, 0, 0}, {1.0 * i + 1, 1, 1});
    ASSERT_EQ(store.nodes.count, 16);
    pickElements({2, 1, 3});
    store.transform.translation = {0, 1, 0}; // the first copy touches the row on y = 1
    store.transform.repeatCount = 2;
    // Copy 1 spans y 1 to 2: it reuses the eight nodes on y = 1 and adds eight at y = 2. Copy 2
    // reuses those and adds eight at y = 3.
    ASSERT_TRUE(runCopy(store, env, TransformKind::Translation));
    ASSERT_EQ(store.elements.count, 9);
    EXPECT_EQ(store.nodes.count, 16 + 8 + 8);
    const std::int32_t sources[] = {2, 1, 3};
    for (std::int32_t c = 1; c <= 2; ++c)
        for (int k = 0; k < 3; ++k) {
            // Copy c of the k-th pick is element 4 + 3(c - 1) + k, following pick order 2, 1, 3.
            const std::int32_t e = 4 + 3 * (c - 1) + k;
            for (int slot = 1; slot <= 8; ++slot) {
                const Point3 p = at(slots(sources[k])[static_cast<std::size_t>(slot)]);
                // Each copied slot must be the lowest node at the image of its source corner,
                // which is what findNodeAt gives.
                EXPECT_EQ(slots(e)[static_cast<std::size_t>(slot)], findNodeAt(store, p.x, p.y + c, p.z))
                    << "copy " << c << " of element " << sources[k] << " slot " << slot;
                EXPECT_EQ(store.nodes.used[static_cast<std::size_t>(slots(e)[static_cast<std::size_t>(slot)])], 1);
            }
        }
    // The first copy's new nodes come in the order its elements first reach them: element 2's
    // top corners at y = 2 first.
    EXPECT_EQ(at(17), (Point3{1, 2, 0}));
    EXPECT_EQ(at(18), (Point3{2, 2, 0}));
}

TEST_F(EditTest, aNegativeToleranceGivesEveryCopiedCornerItsOwnNode)
{
    box({0, 0, 0}, {1, 1, 1});
    box({1, 0, 0}, {2, 1, 1});
    ASSERT_EQ(store.nodes.count, 12);
    store.selection.nodeTolerance = -1; // nothing is ever within it
    pickElements({1, 2});
    store.transform.translation = {0, 0, 5};
    store.transform.repeatCount = 1;
    ASSERT_TRUE(runCopy(store, env, TransformKind::Translation));
    // Sixteen corner images and none joined. Even the four shared corners get two images each, one
    // per element.
    EXPECT_EQ(store.nodes.count, 12 + 16);
    // Nodes 13 to 20 go to element 3, the copy of element 1, so element 4's first slot is node 21.
    EXPECT_EQ(slotList(4)[0], 21);
}

TEST_F(EditTest, aMirroredCopyIsReorderedAndSharesTheNodesOnThePlane)
{
    box({0, 0, 0}, {1, 1, 1});
    pickElements({1});
    // The mirror plane is x = 1, the box's right face.
    store.transform.mirrorPoint = {1, 0, 0};
    store.transform.mirrorNormal = {1, 0, 0};
    store.transform.repeatCount = 3;  // a mirror copy is made once
    ASSERT_TRUE(runCopy(store, env, TransformKind::Mirror));
    ASSERT_EQ(store.elements.count, 2);
    // The four corners on the plane map onto themselves and are reused; four new ones appear at x
    // = 2.
    EXPECT_EQ(store.nodes.count, 12);
    // A mirror reverses orientation, so the copy must have been reordered to come out positive.
    EXPECT_GT(volumeAtFirstCorner(store, 2), 0);
    EXPECT_EQ(store.elements.centre[2], (Point3{1.5, 0.5, 0.5}));
}

// A copy appends to the element lists when they end at the last element and overwrites
// entries beyond it when they are longer (as a refused edit can leave them): both give the
// same model, whatever the stale entries held.
TEST_F(EditTest, aCopyGivesTheSameModelWhetherTheListsEndAtTheLastElementOrNot)
{
    box({0, 0, 0}, {1, 1, 1});
    // Elements 2 to 9 are the eight parts; element 1 stays dead.
    ASSERT_TRUE(subdivideElement(store, env, 1, 2, 2, 2));
    const auto a = node(3, 0, 0), b = node(4, 0, 0), c = node(3, 1, 0), d = node(3, 0, 1), e = node(4, 0, 1),
               f = node(3, 1, 1);
    // Element 10 is the prism.
    element(2, {a, b, c, d, e, f});
    store.transform.translation = {0, 0, 2};
    store.transform.mirrorPoint = {0, 0, 0};
    store.transform.mirrorNormal = {0, 1, 0};
    store.transform.rotationAxisPoint = {-1, 0, 0};
    store.transform.rotationAxisDirection = {0, 0, 1};
    store.transform.rotationAngle = 30;
    store.transform.repeatCount = 2;
    // Each kind starts from the same base model.
    const ModelStore base = store;
    for (TransformKind kind : {TransformKind::Translation, TransformKind::Mirror, TransformKind::Rotation}) {
        ModelStore exact = base, padded = base;
        auto& el = padded.elements;
        // Forty extra entries past the last element are filled as live type 2 elements in group 7,
        // every slot on node 3 and with fixed centres, face centres and normals. Any read of them
        // would show in the comparison.
        el.resize(el.count + 40);
        for (std::size_t k = static_cast<std::size_t>(el.count) + 1; k < el.live.size(); ++k) {
            el.live[k] = 1;
            el.type[k] = 2;
            el.group[k] = 7;
            el.nodes[k].fill(3);
            el.centre[k] = {9, 9, 9};
            el.faceCentre[k].fill({8, 8, 8});
            el.faceNormal[k].fill({0, 0, 1});
        }
        // Both variants copy every live element, from 2 onward, with the same transform.
        for (ModelStore* m : {&exact, &padded}) {
            store = *m;
            std::vector<std::int32_t> all;
            for (std::int32_t k = 2; k <= store.elements.count; ++k)
                all.push_back(k);
            pickElements(all);
            ASSERT_TRUE(runCopy(store, env, kind)) << static_cast<int>(kind);
            *m = store;
        }
        // Every element column must match, along with node x and the used flags.
        const auto& x = exact.elements;
        const auto& y = padded.elements;
        const int k = static_cast<int>(kind);
        EXPECT_EQ(x.count, y.count) << k;
        EXPECT_EQ(x.live, y.live) << k;
        EXPECT_EQ(x.type, y.type) << k;
        EXPECT_EQ(x.group, y.group) << k;
        EXPECT_EQ(x.material, y.material) << k;
        EXPECT_EQ(x.nodes, y.nodes) << k;
        EXPECT_EQ(x.centre, y.centre) << k;
        EXPECT_EQ(x.faceCentre, y.faceCentre) << k;
        EXPECT_EQ(x.faceNormal, y.faceNormal) << k;
        EXPECT_EQ(x.displayed, y.displayed) << k;
        EXPECT_EQ(exact.nodes.x, padded.nodes.x) << k;
        EXPECT_EQ(exact.nodes.used, padded.nodes.used) << k;
    }
}

TEST_F(EditTest, aCopiedPrismKeepsItsUnusedSlotsZeroAndRepeatZeroCopiesNothing)
{
    const auto a = node(0, 0, 0), b = node(1, 0, 0), c = node(0, 1, 0), d = node(0, 0, 1), e = node(1, 0, 1),
               f = node(0, 1, 1);
    element(2, {a, b, c, d, e, f});
    pickElements({1});
    store.transform.translation = {3, 0, 0};
    store.transform.repeatCount = 1;
    ASSERT_TRUE(runCopy(store, env, TransformKind::Translation));
    // The copied prism keeps slots 7 and 8 at 0 rather than taking images for them.
    EXPECT_EQ(slots(2)[7], 0);
    EXPECT_EQ(slots(2)[8], 0);

    pickElements({1});
    pickNodes({a});
    // Repeat 0 makes no copies, yet returns true and clears both pick lists.
    store.transform.repeatCount = 0;
    ASSERT_TRUE(runCopy(store, env, TransformKind::Translation));
    EXPECT_EQ(store.elements.count, 2);
    EXPECT_EQ(store.selection.pickedElementCount, 0);
    EXPECT_EQ(store.selection.pickedNodeCount, 0);
}

TEST_F(EditTest, aCopyThatWouldOverfillTheTablesIsRefusedBeforeAnythingChanges)
{
    box({0, 0, 0}, {1, 1, 1});
    // 10 × 10 × 10 divisions give elements 2 to 1001.
    ASSERT_TRUE(subdivideElement(store, env, 1, 10, 10, 10));
    std::vector<std::int32_t> all;
    for (std::int32_t e = 2; e <= store.elements.count; ++e)
        all.push_back(e);
    pickElements(all);
    store.transform.translation = {1, 0, 0};
    // 32767 copies of 1000 elements would add about 32.8 million entries. The copy is refused with
    // UK155 before any node or element is written.
    store.transform.repeatCount = 32767;
    const Tables before(store);
    EXPECT_FALSE(runCopy(store, env, TransformKind::Translation));
    before.expectSame(store);
    EXPECT_EQ(sink.codes(), std::vector<std::string>{"UK155"});
}

// ---- move -------------------------------------------------------------------------------------

TEST_F(EditTest, movedNodesTurnAndMergeAsTheyLand)
{
    const auto p = node(1, 0, 0);
    store.transform.rotationAxisDirection = {0, 0, 1};
    store.transform.rotationAngle = 45;
    // A move applies the transform repeatCount times: two 45-degree turns about +z take (1,0,0) to
    // (0,1,0).
    store.transform.repeatCount = 2;
    pickNodes({p});
    ASSERT_TRUE(runMove(store, env, TransformKind::Rotation));
    EXPECT_NEAR(at(p).x, 0, 1e-7);
    EXPECT_NEAR(at(p).y, 1, 1e-7);

    const auto q = node(5, 0, 0), r = node(6, 0, 0);
    store.transform.translation = {1, 0, 0};
    store.transform.repeatCount = 1;
    pickNodes({q});
    // q lands on r at (6,0,0) and is merged into it.
    ASSERT_TRUE(runMove(store, env, TransformKind::Translation));
    EXPECT_EQ(store.nodes.live[static_cast<std::size_t>(q)], 0);  // merged into r
    EXPECT_EQ(store.nodes.live[static_cast<std::size_t>(r)], 1);
}

TEST_F(EditTest, aMoveThatWouldCollapseAnElementIsRefused)
{
    box({0, 0, 0}, {1, 1, 1});
    pickNodes({1});
    store.transform.translation = {1, 0, 0};  // node 1 onto node 2 of the same element
    store.transform.repeatCount = 1;
    const Tables before(store);
    // Node 1 would share a place with node 2, so the element's shape is refused and nothing moves.
    EXPECT_FALSE(runMove(store, env, TransformKind::Translation));
    before.expectSame(store);
    EXPECT_EQ(sink.codes(), std::vector<std::string>{"UK146"});
}

TEST_F(EditTest, aFlatElementElsewhereDoesNotBlockANodeMove)
{
    // Element 2 lies flat in z = 5, its top face spread wider than its bottom: every face has
    // an area, so a model file may hold it, but it has no volume.
    const std::int32_t sound = box({0, 0, 0}, {1, 1, 1});
    const std::int32_t flat = box({4, 4, 5}, {5, 5, 6});
    // Slots 5 to 8 of the flat element drop to z = 5 and spread to 3 or 6 in x and y. The top face
    // is then wider than the bottom, and both lie in one plane.
    for (int k = 5; k <= 8; ++k) {
        const auto n = static_cast<std::size_t>(slots(flat)[static_cast<std::size_t>(k)]);
        store.nodes.x[n] = store.nodes.x[n] == 4 ? 3 : 6;
        store.nodes.y[n] = store.nodes.y[n] == 4 ? 3 : 6;
        store.nodes.z[n] = 5;
    }
    // Coordinates were edited directly, so the geometry is recomputed before the soundness check.
    computeElementGeometry(store, flat);
    ASSERT_FALSE(elementShapeSound(store, flat));
    store.transform.repeatCount = 1;
    store.transform.translation = {0, 0, 0.5};

    struct Case {
        const char* name;
        std::int32_t node;
        bool moves;
    };
    // Slot 8 of the sound box is its corner at (1,1,1).
    const Case cases[] = {{"a free node", node(10, 10, 10), true},
                          {"a corner of the sound element", slots(sound)[8], true},
                          {"a corner of the flat element, which stays flat", slots(flat)[1], false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.messages.clear();
        const Point3 before = at(c.node);
        pickNodes({c.node});
        // The flat element blocks a move of its own corner, but not a move elsewhere.
        EXPECT_EQ(runMove(store, env, TransformKind::Translation), c.moves);
        EXPECT_EQ(sink.codes(), c.moves ? std::vector<std::string>{} : std::vector<std::string>{"UK146"});
        EXPECT_EQ(at(c.node).z, c.moves ? before.z + 0.5 : before.z);
    }
    // Corner (1,1,1) now sits at z = 1.5. Four corners at 0, three at 1 and one at 1.5 sum to 4.5,
    // and 4.5 / 8 = 0.5 + 0.5/8, so the centre was recomputed after the move.
    EXPECT_DOUBLE_EQ(store.elements.centre[static_cast<std::size_t>(sound)].z, 0.5 + 0.5 / 8);
}

TEST_F(EditTest, movedElementsTakeNewNodesAndLeaveTheOldOnesToTheirNeighbours)
{
    box({0, 0, 0}, {1, 1, 1});
    box({1, 0, 0}, {2, 1, 1});
    pickElements({2});
    store.transform.mirrorPoint = {0, 0, 0};
    store.transform.mirrorNormal = {0, 0, 1};
    store.transform.repeatCount = 2;  // an even mirror moves nothing
    ASSERT_TRUE(runMove(store, env, TransformKind::Mirror));
    // Two reflections in z = 0 make the identity, so element 2 stays where it was.
    EXPECT_EQ(store.elements.centre[2], (Point3{1.5, 0.5, 0.5}));

    pickElements({2});
    store.transform.repeatCount = 1;
    // One reflection sends element 2 to z from -1 to 0. Its z = 0 corners map onto themselves and
    // are reused, while the images of its four z = 1 corners are new, giving 16 nodes.
    ASSERT_TRUE(runMove(store, env, TransformKind::Mirror));
    EXPECT_EQ(store.elements.centre[2].z, -0.5);
    // The reflected element is reordered to positive volume.
    EXPECT_GT(volumeAtFirstCorner(store, 2), 0);
    // Element 1 keeps its nodes; the mirrored one shares nothing with it but the plane z = 0.
    EXPECT_EQ(store.nodes.count, 12 + 4);
    // The move clears the picks.
    EXPECT_EQ(store.selection.pickedNodeCount, 0);
}

// ---- rotation angle and reflection --------------------------------------------------------------

TEST_F(EditTest, theRotationAngleFromFourPickedNodes)
{
    // The axis runs from a along +z, and c sets the zero direction at (1,0,0).
    const auto a = node(0, 0, 0), b = node(0, 0, 1), c = node(1, 0, 0);
    struct Case {
        Point3 d;
        double angle;
        const char* code;
    };
    // Angles are in degrees, measured right-handed about the axis from c's direction. The z part
    // of d is ignored, so (1,1,5) still gives 45. A point on the axis has no direction: UK158, and
    // the angle keeps its old value 7.
    const Case cases[] = {
        {{1, 1, 0}, 45, nullptr},  {{1, 1, 5}, 45, nullptr},    {{1, -1, 0}, -45, nullptr},
        {{-1, -1, 0}, -135, nullptr}, {{0, 1, 0}, 90, nullptr}, {{-1, 0, 0}, 180, nullptr},
        {{2, 0, 0}, 0, nullptr},   {{0, 0, 3}, 7, "UK158"},
    };
    for (const Case& k : cases) {
        sink.messages.clear();
        // Reset to 7 each round, so a refusal shows as the value left untouched.
        store.transform.rotationAngle = 7;
        // Four node numbers: the axis from a to b, the reference c and the target.
        store.transform.transformNodes = {a, b, c, node(k.d.x, k.d.y, k.d.z)};
        computeRotationAngle(store, env);
        EXPECT_NEAR(store.transform.rotationAngle, k.angle, 1e-9) << k.d.x << " " << k.d.y;
        EXPECT_EQ(sink.codes(), k.code ? std::vector<std::string>{k.code} : std::vector<std::string>{});
    }
    store.transform.transformNodes = {a, b, c, node(1, 1, 0)};
    computeRotationAngle(store, env);
    // The result lies within 1e-9 of 45, as above, yet strictly above it: dividing by a value of
    // pi cut short raises the degree figure.
    EXPECT_GT(store.transform.rotationAngle, 45);  // through the shortened pi
}

TEST(Reflection, aPointInAPlaneAndItsNegation)
{
    double x, y, z;
    // The arguments are the output, the input point (1,2,3), the plane point (0,0,1) and the plane
    // normal (0,0,1). z = 3 lies 2 above the plane z = 1 and reflects to -1.
    reflectPoint(x, y, z, 1, 2, 3, 0, 0, 1, 0, 0, 1);
    EXPECT_EQ((Point3{x, y, z}), (Point3{1, 2, -1}));
    // The negated form gives the reflection with every coordinate's sign flipped.
    reflectPointNegated(x, y, z, 1, 2, 3, 0, 0, 1, 0, 0, 1);
    EXPECT_EQ((Point3{x, y, z}), (Point3{-1, -2, 1}));
    x = 1, y = 2, z = 3;
    // Output and input are the same variables, and a zero normal leaves the point unchanged.
    reflectPoint(x, y, z, x, y, z, 5, 5, 5, 0, 0, 0);  // in place, zero normal: unchanged
    EXPECT_EQ((Point3{x, y, z}), (Point3{1, 2, 3}));
}

TEST(ElementNodeCount, followsTheElementType)
{
    // Types 1, 4, 5 and 8 take eight nodes; 2 and 6 take six; 3, 7, 101 and 103 take four; 102 and
    // 104 take three; and 9 gives 0.
    const std::pair<int, int> cases[] = {{1, 8}, {4, 8}, {5, 8}, {8, 8}, {2, 6}, {6, 6}, {3, 4},
                                         {7, 4}, {101, 4}, {103, 4}, {102, 3}, {104, 3}, {9, 0}};
    for (const auto& [type, n] : cases)
        EXPECT_EQ(elementNodeCount(type), n) << type;
}

// ---- the results of the mesh before the edit --------------------------------------------------

namespace {

/// Two solved boxes with their results on show: moments and total forces ticked, the
/// current too, and every result item offered.
struct ResultsOnShow : EditTest {
    ResultsOnShow()
    {
        // The boxes at x 0 to 1 and 2 to 3 share no nodes and become elements 1 and 2, with 1 and
        // 2 as their third argument.
        box({0, 0, 0}, {1, 1, 1}, 1);
        box({2, 0, 0}, {3, 1, 1}, 2);
        auto& r = store.results;
        // The moment and total force sets each hold two entries read from index 1, with index 0
        // left empty; both entries are present.
        for (VectorSet* v : {&r.moment, &r.totalForce}) {
            v->count = 2;
            v->x = v->y = v->z = {0, 1, 2};
            v->present = {0, 1, 1};
        }
        store.resultsValid = 1;
        auto& w = store.window;
        // Every result item is offered, plus mnuCurrdisp and mnuMagdisp, which the edits must
        // leave as they are.
        for (const char* item : {"mnuMomdisp", "mnuFlux", "mnuForcedisp", "mnuEMForceDisp", "mnuMMForceDisp",
                                 "mnuBabs", "mnuPerm", "mnuCurrdisp", "mnuMagdisp", "mnuForceInfo"})
            w.setEnabled(item, true);
        // Three layers are ticked, two of them result layers.
        for (const char* item : {"mnuMomdisp", "mnuForcedisp", "mnuCurrdisp"})
            w.setChecked(item, true);
        // Cleared so the test can see whether the edit asks for a redraw.
        w.redrawAfterCommand = false;
    }
};

// A named edit; the name labels the parameterized test.
struct AnEdit {
    const char* name;
    // A plain function pointer: the captureless lambdas below convert to it.
    void (*edit)(ResultsOnShow&);
};

// Lets googletest print a parameter by its name instead of its bytes.
void PrintTo(const AnEdit& e, std::ostream* os) { *os << e.name; }

// Each instance runs one edit on a fresh ResultsOnShow fixture.
struct EveryEdit : ResultsOnShow, ::testing::WithParamInterface<AnEdit> {};

const AnEdit kEdits[] = {
    {"deletingAnElement",
     [](ResultsOnShow& t) {
         t.pickElements({2});
         deleteSelection(t.store, t.env);
     }},
    {"deletingOnlyANodeAnElementUses",
     [](ResultsOnShow& t) {
         // Node 1 is used by element 1, so by the deletion rule above it stays; the result display
         // must still be taken away.
         t.pickNodes({1});
         deleteSelection(t.store, t.env);
     }},
    {"aNodeTypedIn", [](ResultsOnShow& t) { addNode(t.store, t.env, {9, 9, 9}); }},
    {"aNewElement", [](ResultsOnShow& t) { t.box({4, 0, 0}, {5, 1, 1}, 1); }},
    {"aChangedElementType",
     [](ResultsOnShow& t) {
         t.pickElements({1});
         t.store.newElement.type = 5;
         // The designated initializer sets only the type flag.
         changePickedElements(t.store, t.env, {.type = true});
     }},
    {"aCopy",
     [](ResultsOnShow& t) {
         t.pickElements({1});
         t.store.transform.translation = {0, 0, 5};
         t.store.transform.repeatCount = 1;
         // An ASSERT inside the lambda returns from the lambda only, but its failure still fails
         // the test.
         ASSERT_TRUE(runCopy(t.store, t.env, TransformKind::Translation));
     }},
    {"aNodeMove",
     [](ResultsOnShow& t) {
         t.pickNodes({1});
         // Node 1 moves to (-0.5,0,0), stretching element 1 without collapsing it.
         t.store.transform.translation = {-0.5, 0, 0};
         t.store.transform.repeatCount = 1;
         ASSERT_TRUE(runMove(t.store, t.env, TransformKind::Translation));
     }},
};

} // namespace

// What a model read after the edit and saved would offer: no result item, ticked or offered,
// and the picture drawn again for the arrows that were on it. The sources stay.
TEST_P(EveryEdit, takesTheResultDisplaysAwayAndKeepsTheSources)
{
    // Runs this instance's edit on the fixture.
    GetParam().edit(*this);
    const auto& w = store.window;
    // After any edit, these result items must be neither offered nor ticked.
    for (const char* item : {"mnuMomdisp", "mnuFlux", "mnuForcedisp", "mnuEMForceDisp", "mnuMMForceDisp", "mnuBabs",
                             "mnuPerm"}) {
        EXPECT_FALSE(w.enabled(item)) << item;
        EXPECT_FALSE(w.checked(item)) << item;
    }
    EXPECT_FALSE(w.enabled("mnuForceInfo"));
    // These two items keep their state through the edit.
    EXPECT_TRUE(w.enabled("mnuCurrdisp") && w.checked("mnuCurrdisp"));
    EXPECT_TRUE(w.enabled("mnuMagdisp"));
    // Result layers were ticked, so a redraw is asked for to take their arrows off.
    EXPECT_TRUE(w.redrawAfterCommand);
    EXPECT_EQ(store.results.moment.count, 2);  // the results themselves stay, as a save keeps them
}

// The name generator turns each edit's name into the test-name suffix; the names are plain
// identifiers, as googletest requires.
INSTANTIATE_TEST_SUITE_P(ThatClearsTheResultsFlag, EveryEdit, ::testing::ValuesIn(kEdits),
                         [](const ::testing::TestParamInfo<AnEdit>& i) { return std::string(i.param.name); });

TEST_F(ResultsOnShow, noRedrawIsAskedForWhenNoResultLayerWasOn)
{
    // Unticks both result layers. mnuCurrdisp stays ticked, but it is not a result layer.
    for (const char* item : {"mnuMomdisp", "mnuForcedisp"})
        store.window.setChecked(item, false);
    pickElements({2});
    deleteSelection(store, env);
    EXPECT_FALSE(store.window.enabled("mnuMomdisp"));
    // The result items are still disabled, but with no result layer on, no redraw is asked for.
    EXPECT_FALSE(store.window.redrawAfterCommand);
}
