// Group sources: the numeric source input frmCurmagin as the current and magnetisation pick
// sequences open it, and the group vector editor frmGrVectEd.
#include "prepost/edit/GroupSources.h"
#include "prepost/edit/tests/SourcesTestSupport.h"

#include "platform/ui/HeadlessHost.h"

#include <cmath>

using namespace kv;
using namespace kv::prepost;
using namespace kv::prepost::testing;

namespace {

struct SourceDialogs : SourcesDialogFixture {
    SourceDialogs()
    {
        store.resultsValid = 1;
        store.image.valid = 1;
        store.window.setEnabled("mnuCrossFlux", true);
        store.window.setEnabled("mnuCurrdisp", false);
        store.window.setEnabled("mnuMagdisp", false);
        store.window.setEnabled("mnuFlux", true);
        store.window.setChecked("mnuFlux", true);
    }
    void expectSourceEditUpdates(int times = 1)
    {
        EXPECT_EQ(marked, times);
        EXPECT_EQ(store.resultsValid, 0);
        EXPECT_EQ(store.image.valid, 0);
        EXPECT_FALSE(store.window.enabled("mnuCrossFlux"));
        // The flux density of the old sources is not shown with the new ones.
        EXPECT_FALSE(store.window.enabled("mnuFlux") || store.window.checked("mnuFlux"));
        EXPECT_TRUE(store.window.redrawAfterCommand);
    }
    /// Opens the numeric input as the current (mode 25) or magnetisation (mode 28) pick
    /// sequence ends in it, for `group`, and answers it with `answer`. True on Ok.
    bool runInput(bool current, std::int32_t group, std::function<void(FrmCurmagin&)> answer)
    {
        store.selection.mouseMode = current ? 25 : 28;
        CurrentInputRequest request{current ? "電流入力" : "初期磁化の入力", current, std::to_string(group),
                                    current ? "1000000" : "", "0", "0", "1"};
        host.respondTo<FrmCurmagin>("frmCurmagin", std::move(answer));
        store.exchangeValue = 1;  // as the sequence sets it: closing otherwise is Cancel
        showSourceInputDialog(ctx, request);
        return store.exchangeValue == 0;
    }
};

} // namespace

// The dialog shows what the sequence asks; its Ok turns magnitude and direction into the
// input vector and keeps the group (the sequence writes the table entry).
TEST_F(SourceDialogs, numericCurrentInputShowsTheRequestAndStoresTheVector)
{
    const bool ok = runInput(true, 3, [](FrmCurmagin& d) {
        EXPECT_EQ(d.caption, "電流入力");
        EXPECT_TRUE(d.txtAbs.visible);
        EXPECT_EQ(d.txtGroup.text(), "3");
        EXPECT_EQ(d.txtAbs.text(), "1000000");
        EXPECT_EQ(d.txtZ.text(), "1");
        d.txtAbs.setText("-2000");
        d.txtX.setText("3");
        d.txtZ.setText("4");
        d.Command1.press();
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(store.selection.mouseMode, 25);  // the sequence ends itself
    EXPECT_EQ(store.newElement.currentInputGroup, 3);
    expectNear(store.newElement.currentInputVector, {-1200, 0, -1600});
    expectSourceEditUpdates();
}

TEST_F(SourceDialogs, numericMagnetisationInputStoresTheUnitDirection)
{
    const bool ok = runInput(false, 2, [](FrmCurmagin& d) {
        EXPECT_EQ(d.caption, "初期磁化の入力");
        EXPECT_FALSE(d.txtAbs.visible);
        EXPECT_FALSE(d.txtAbs.enabled);
        d.txtX.setText("3");
        d.txtY.setText("0");
        d.txtZ.setText("4");
        d.Command1.press();
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(store.newElement.currentInputGroup, 2);
    expectNear(store.newElement.magnetisationInputVector, {0.6, 0, 0.8});
}

// Numbers that are no numbers (beyond the double range) and group numbers outside 1..32767
// are refused with the editor's messages; the dialog stays open until a sound value or
// Cancel. (Zero magnitudes and directions are values: they switch a group's source off.)
struct RefusedInput {
    bool current;
    const char* group;
    const char* magnitude;
    const char* x;
    const char* code;
    const char* caption;
};

class SourceInputRefusal : public SourceDialogs, public ::testing::WithParamInterface<RefusedInput> {};

TEST_P(SourceInputRefusal, leavesTheInputAndTheModelAsTheyWere)
{
    const RefusedInput& c = GetParam();
    store.newElement.currentInputVector = {0, 0, 1000};
    const bool ok = runInput(c.current, 1, [&](FrmCurmagin& d) {
        d.txtGroup.setText(c.group);
        if (c.current)
            d.txtAbs.setText(c.magnitude);
        d.txtX.setText(c.x);
        d.txtY.setText("0");
        d.txtZ.setText("1");
        d.Command1.press();
        EXPECT_TRUE(d.isLoaded());
        d.Command2.press();
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(store.exchangeValue, 1);
    EXPECT_EQ(messages.codes(), (std::vector<std::string>{c.code}));
    EXPECT_EQ(messages.messages[0].caption, c.caption);
    expectNear(store.newElement.currentInputVector, {0, 0, 1000});
    EXPECT_EQ(marked, 0);
    EXPECT_EQ(store.resultsValid, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, SourceInputRefusal,
                         ::testing::Values(RefusedInput{true, "1", "1e400", "1", "UK100", "電流の定義"},
                                           RefusedInput{true, "1", "5", "1e999", "UK101", "電流の定義"},
                                           RefusedInput{false, "1", "", "-1e999", "UK102", "初期磁化の定義"},
                                           RefusedInput{true, "0", "5", "1", "UK906", "電流の定義"},
                                           RefusedInput{false, "-2", "", "1", "UK906", "初期磁化の定義"},
                                           RefusedInput{true, "1e9", "5", "1", "UK906", "電流の定義"},
                                           RefusedInput{true, "1", "1e999", "1", "UK100", "電流の定義"}));

TEST_F(SourceDialogs, editorListsTheUsedGroupsAndShowsTheFirst)
{
    for (std::int32_t g : {3, 2, 3})
        addElement(store, 1, g, 1, addBoxNodes(store, {0, 0, double(g)}, {1, 1, g + 1.0}));
    setVector(store.results.current, 3, {0, 0, -2000});
    setVector(store.results.current, 5, {1, 0, 0});  // no live element in group 5
    store.exchangeFlag = 1;
    FrmGrVectEd d(ctx);
    d.load();
    EXPECT_EQ(d.caption, "電流の編集");
    EXPECT_EQ(items(d.cmbGroup), (std::vector<std::string>{"2", "3   Defined"}));
    EXPECT_EQ(d.txtAbs.text(), "0");
    EXPECT_FALSE(d.cmdDelete.enabled);
    EXPECT_FALSE(d.cmdSet.enabled);
    d.cmbGroup.setListIndex(1);
    EXPECT_EQ(d.txtAbs.text(), "2000");
    EXPECT_EQ(d.txtVectZ.text(), "-1");
    EXPECT_TRUE(d.cmdDelete.enabled);
    // Ok unchanged: group 5 is dropped, the rest is rebuilt, the model marked.
    d.cmdOk.press();
    EXPECT_EQ(store.results.current.count, 3);
    expectNear(vectorAt(store.results.current, 3), {0, 0, -2000});
    EXPECT_TRUE(store.window.enabled("mnuCurrdisp"));
    expectSourceEditUpdates();
}

TEST_F(SourceDialogs, editorUpdateDeleteAndCommit)
{
    addElement(store, 1, 1, 1, addBoxNodes(store, {0, 0, 0}, {1, 1, 1}));
    addElement(store, 1, 2, 1, addBoxNodes(store, {0, 0, 2}, {1, 1, 3}));
    setVector(store.results.magnet, 2, {0, 1, 0});
    store.exchangeFlag = 2;
    FrmGrVectEd d(ctx);
    d.load();
    EXPECT_EQ(d.caption, "初期磁化の編集");
    EXPECT_FALSE(d.txtAbs.visible);
    d.txtVectX.setText("3");
    d.txtVectZ.setText("4");
    EXPECT_TRUE(d.cmdSet.enabled);
    d.cmdSet.press();
    EXPECT_EQ(items(d.cmbGroup), (std::vector<std::string>{"1   Defined", "2   Defined"}));
    EXPECT_EQ(d.cmbGroup.listIndex(), 0);
    expectNear(d.work().vector[1], {0.6, 0, 0.8});
    d.cmbGroup.setListIndex(1);
    d.cmdDelete.press();
    EXPECT_EQ(d.cmbGroup.list(1), "2");
    // Ok while a zero direction waits in the boxes: UK102, and the commit still runs.
    d.txtVectY.setText("0");
    d.cmdOk.press();
    EXPECT_EQ(messages.codes(), (std::vector<std::string>{"UK102"}));
    EXPECT_FALSE(d.isLoaded());
    EXPECT_EQ(store.results.magnet.count, 1);
    expectNear(vectorAt(store.results.magnet, 1), {0.6, 0, 0.8});
    EXPECT_TRUE(store.window.enabled("mnuMagdisp"));
}

TEST_F(SourceDialogs, editorRefusesAZeroMagnitudeFirstAndEmptiesTheTableWithoutDefinedGroups)
{
    addElement(store, 1, 1, 1, addBoxNodes(store, {0, 0, 0}, {1, 1, 1}));
    setVector(store.results.current, 1, {0, 0, 7});
    store.exchangeFlag = 1;
    FrmGrVectEd d(ctx);
    d.load();
    d.txtAbs.setText("0");
    d.txtVectZ.setText("0");
    d.cmdSet.press();
    EXPECT_EQ(messages.codes(), (std::vector<std::string>{"UK100"}));
    EXPECT_TRUE(d.cmdSet.enabled);
    d.cmdDelete.press();
    d.cmdSet.enabled = false;
    d.cmdOk.press();
    EXPECT_EQ(store.results.current.count, 0);
    EXPECT_FALSE(store.window.enabled("mnuCurrdisp"));
}

TEST_F(SourceDialogs, editorWithoutLiveElementsOpensEmptyAndCommitsAnEmptyTable)
{
    setVector(store.results.current, 2, {0, 0, 7});
    store.exchangeFlag = 1;
    FrmGrVectEd d(ctx);
    d.load();
    EXPECT_EQ(d.cmbGroup.listCount(), 0);
    d.cmdSet.press();
    d.cmdDelete.press();
    d.cmdOk.press();
    EXPECT_EQ(store.results.current.count, 0);
    expectSourceEditUpdates();
}
