// Symmetry planes: the plane through three nodes, the target slot, the plane dialog
// frmMirror and the plane editor frmMirrorEd on the headless host.
#include "prepost/edit/SymmetryPlanes.h"
#include "prepost/edit/tests/SourcesTestSupport.h"

#include "platform/ui/HeadlessHost.h"

using namespace kv;
using namespace kv::prepost;
using namespace kv::prepost::testing;

namespace {

// Starts every dialog test with the results, image, edge-list and paint-order flags set and the
// result menus enabled. This lets expectPlaneChangeUpdates see them cleared and the Cancel tests
// see them left alone.
struct PlaneDialogs : SourcesDialogFixture {
    PlaneDialogs()
    {
        store.resultsValid = 1;
        store.image.valid = 1;
        store.caches.edgeListValid = store.caches.paintOrderValid = 1;
        store.window.setEnabled("mnuBCal", true);
        store.window.setEnabled("mnuMomdisp", true);
        store.window.setChecked("mnuMomdisp", true);
        store.window.setEnabled("mnuForceInfo", true);
    }
    // Checks run after an Ok that commits planes: the model is marked once and every flag set in
    // the constructor is back to 0. The result menus are also off, and a redraw follows the
    // command.
    void expectPlaneChangeUpdates()
    {
        EXPECT_EQ(marked, 1);
        EXPECT_EQ(store.resultsValid, 0);
        EXPECT_EQ(store.image.valid, 0);
        EXPECT_EQ(store.caches.edgeListValid, 0);
        EXPECT_EQ(store.caches.paintOrderValid, 0);
        EXPECT_FALSE(store.window.enabled("mnuBCal"));
        // The results of the model without the plane are not shown with it.
        EXPECT_FALSE(store.window.enabled("mnuMomdisp") || store.window.checked("mnuMomdisp"));
        EXPECT_FALSE(store.window.enabled("mnuForceInfo"));
        EXPECT_TRUE(store.window.redrawAfterCommand);
    }
};

} // namespace

// Nodes 1, 2 and 3 sit at the origin, (1,0,0) and (0,1,0), so (p2−p1)×(p3−p1) is (0,0,1), and
// picking 3 before 2 gives (0,0,−1). Node 4 at (2,0,0) lies on the line through nodes 1 and 2.
TEST(SymmetryPlanes, threeNodesGiveThePointAndTheUnitNormalInPickOrder)
{
    ModelStore s;
    addNode(s, {0, 0, 0}), addNode(s, {1, 0, 0}), addNode(s, {0, 1, 0}), addNode(s, {2, 0, 0});
    // Target slot 2 on an empty table grows the slot count to 2 but leaves the slot undefined;
    // slot 1 then fits without growing the table.
    ASSERT_EQ(setSymmetryPlaneFromNodes(s, 1, 2, 3, 2), 0);
    EXPECT_EQ(s.symmetry.planeSlotCount, 2);
    EXPECT_EQ(s.symmetry.planeNormal[2], (Point3{0, 0, 1}));
    EXPECT_EQ(s.symmetry.planeDefined[2], 0);  // frmMirror defines it
    ASSERT_EQ(setSymmetryPlaneFromNodes(s, 1, 3, 2, 1), 0);
    EXPECT_EQ(s.symmetry.planeNormal[1], (Point3{0, 0, -1}));
    // Collinear nodes, or a number that names no node: nothing changes.
    EXPECT_EQ(setSymmetryPlaneFromNodes(s, 1, 2, 4, 5), 1);
    EXPECT_EQ(setSymmetryPlaneFromNodes(s, 1, 2, 9, 5), 1);
    EXPECT_EQ(s.symmetry.planeSlotCount, 2);
}

// With next slot 2 the dialog grows the table on load. The vector (0,0,2) is stored as (0,0,1),
// and with only txtX filled the point becomes (0.5,0,0).
TEST_F(PlaneDialogs, frmMirrorStoresANormalisedPlaneOfTheChosenType)
{
    store.symmetry.nextPlaneSlot = 2;
    FrmMirror d(ctx);
    d.load();
    EXPECT_EQ(store.symmetry.planeSlotCount, 2);  // grown on opening
    EXPECT_TRUE(d.optFix.value());
    EXPECT_EQ(d.txtVz.text(), "0");
    d.txtX.setText("0.5");
    d.txtVz.setText("2");
    d.optFree.setValue(true);
    d.cmdOk.press();
    EXPECT_FALSE(d.isLoaded());
    EXPECT_EQ(store.symmetry.planeDefined[2], 1);
    EXPECT_EQ(store.symmetry.planeType[2], 1);
    EXPECT_EQ(store.symmetry.planeNormal[2], (Point3{0, 0, 1}));
    EXPECT_EQ(store.symmetry.planePoint[2], (Point3{0.5, 0, 0}));
    EXPECT_EQ(store.symmetry.definedPlaneCount, 1);
    expectPlaneChangeUpdates();
}

// A zero vector is rejected with UK153 and the dialog stays open. Cancel then writes nothing, so
// the normal left by setSymmetryPlaneFromNodes stays, the model is not marked and results stay
// valid.
TEST_F(PlaneDialogs, frmMirrorRefusesAZeroVectorAndCancelLeavesTheSlotEmpty)
{
    ModelStore& s = store;
    addNode(s, {0, 0, 0}), addNode(s, {1, 0, 0}), addNode(s, {0, 1, 0});
    s.symmetry.nextPlaneSlot = 1;
    ASSERT_EQ(setSymmetryPlaneFromNodes(s, 1, 2, 3, 1), 0);
    FrmMirror d(ctx);
    d.load();
    EXPECT_EQ(d.txtVz.text(), "1");  // the picked plane is shown
    d.txtVz.setText("0");
    d.cmdOk.press();
    EXPECT_EQ(messages.codes(), (std::vector<std::string>{"UK153"}));
    EXPECT_EQ(messages.messages[0].caption, "対称面の設定");
    EXPECT_TRUE(d.isLoaded());
    d.cmdCancel.press();
    EXPECT_EQ(s.symmetry.planeDefined[1], 0);
    EXPECT_EQ(s.symmetry.planeNormal[1], (Point3{0, 0, 1}));  // stays in the empty slot
    EXPECT_EQ(marked, 0);
    EXPECT_EQ(s.resultsValid, 1);
}

// Three slots with the second undefined: the list tags the defined ones, and the third slot's type
// 1 shows as optFree. Ok compacts the table, so old slot 3 becomes slot 2 and the count drops to
// 2.
TEST_F(PlaneDialogs, frmMirrorEdListsSlotsAndWritesThemBackWithoutGaps)
{
    setPlanes(store, {{0, {1, 0, 0}, {1, 0, 0}}, {0, {}, {}, 2, 0}, {1, {0, 3, 0}, {0, 1, 0}}});
    FrmMirrorEd d(ctx);
    d.load();
    EXPECT_EQ(items(d.cmbMirrorNumb), (std::vector<std::string>{"1   Defined", "2", "3   Defined"}));
    EXPECT_EQ(d.txtPx.text(), "1");
    EXPECT_FALSE(d.cmdSet.enabled);
    d.cmbMirrorNumb.setListIndex(2);
    EXPECT_TRUE(d.optFree.value());
    EXPECT_EQ(d.txtPy.text(), "3");
    d.cmdCancel.press();
    EXPECT_EQ(store.symmetry.planeSlotCount, 3);  // Cancel changes nothing
    EXPECT_EQ(marked, 0);

    FrmMirrorEd ok(ctx);
    ok.load();
    ok.cmdOk.press();
    EXPECT_EQ(store.symmetry.planeSlotCount, 2);
    EXPECT_EQ(store.symmetry.definedPlaneCount, 2);
    EXPECT_EQ(store.symmetry.planePoint[2], (Point3{0, 3, 0}));
    EXPECT_EQ(store.symmetry.planeType[2], 1);
    expectPlaneChangeUpdates();
}

// Insert puts an empty entry before the chosen one and keeps it chosen. An update with a zero
// vector still takes the point, but the entry stays undefined until a non-zero vector is set; the
// vector (0,4,0) is then shown back normalised as 1.
TEST_F(PlaneDialogs, frmMirrorEdInsertDeleteAndUpdate)
{
    setPlanes(store, {{0, {1, 0, 0}, {1, 0, 0}}, {0, {2, 0, 0}, {1, 0, 0}}, {0, {3, 0, 0}, {1, 0, 0}}});
    FrmMirrorEd d(ctx);
    d.load();
    d.cmbMirrorNumb.setListIndex(1);
    d.cmdInsert.press();
    EXPECT_EQ(items(d.cmbMirrorNumb), (std::vector<std::string>{"1   Defined", "2", "3   Defined", "4   Defined"}));
    EXPECT_EQ(d.cmbMirrorNumb.listIndex(), 1);
    EXPECT_FALSE(d.cmdAdd.enabled);
    // Deleting the empty entry does nothing.
    d.cmdDelete.press();
    EXPECT_EQ(d.cmbMirrorNumb.listCount(), 4);
    // Update with a zero vector: UK154, the point and type are taken, the flag is not.
    d.txtPx.setText("7");
    d.cmdSet.press();
    EXPECT_EQ(messages.codes(), (std::vector<std::string>{"UK154"}));
    EXPECT_EQ(d.entries()[1].defined, 0);
    EXPECT_EQ(d.entries()[1].point.x, 7.0);
    d.txtVy.setText("4");
    d.cmdSet.press();
    EXPECT_EQ(d.entries()[1].defined, 1);
    EXPECT_EQ(d.txtVy.text(), "1");
    EXPECT_EQ(d.cmbMirrorNumb.list(1), "2   Defined");
    EXPECT_FALSE(d.cmdSet.enabled);
    // Delete entry 3 (old 2): the old entry 3 moves up and is shown.
    d.cmbMirrorNumb.setListIndex(2);
    d.cmdDelete.press();
    EXPECT_EQ(items(d.cmbMirrorNumb), (std::vector<std::string>{"1   Defined", "2   Defined", "3   Defined"}));
    EXPECT_EQ(d.txtPx.text(), "3");
    d.cmdOk.press();
    ASSERT_EQ(store.symmetry.planeSlotCount, 3);
    EXPECT_EQ(store.symmetry.planePoint[2], (Point3{7, 0, 0}));
    EXPECT_EQ(store.symmetry.planeNormal[2], (Point3{0, 1, 0}));
    EXPECT_EQ(store.symmetry.planePoint[3], (Point3{3, 0, 0}));
}

// On an empty table the combo is off and Add is the way in. Set is forced on, so Ok tries to
// update the new empty entry, fails with UK154 and writes an empty table, which still counts as a
// plane change.
TEST_F(PlaneDialogs, frmMirrorEdEmptyTableAddAndOkOnAnEmptySelection)
{
    FrmMirrorEd d(ctx);
    d.load();
    EXPECT_FALSE(d.cmbMirrorNumb.enabled);
    EXPECT_TRUE(d.cmdAdd.enabled);
    EXPECT_TRUE(d.cmdCancel.isDefault);  // Enter cancels
    d.cmdAdd.press();
    EXPECT_EQ(items(d.cmbMirrorNumb), (std::vector<std::string>{"1"}));
    // Ok with the new empty entry chosen: its update fails (UK154), the table ends empty.
    d.cmdSet.enabled = true;
    d.cmdOk.press();
    EXPECT_EQ(messages.codes(), (std::vector<std::string>{"UK154"}));
    EXPECT_EQ(store.symmetry.planeSlotCount, 0);
    EXPECT_EQ(store.symmetry.definedPlaneCount, 0);
    expectPlaneChangeUpdates();
}
