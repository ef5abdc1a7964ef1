// The analysis-condition dialog frmAnlcon with the force-kind dialog frmForsel and the
// force-condition dialog frmForcon on the headless host.
#include "prepost/edit/AnalysisConditions.h"
#include "prepost/edit/ForceConditions.h"
#include "prepost/edit/tests/SourcesTestSupport.h"

#include "platform/ui/HeadlessHost.h"

using namespace kv;
using namespace kv::prepost;
using namespace kv::prepost::testing;

namespace {

struct ConditionDialogs : SourcesDialogFixture {
    /// Elements 1-3 in groups 1, 1, 4 with materials 1, 3, 3; element 3 deleted.
    void threeElements()
    {
        addElement(store, 1, 1, 1, addBoxNodes(store, {0, 0, 0}, {1, 1, 1}));
        addElement(store, 1, 1, 3, addBoxNodes(store, {0, 0, 2}, {1, 1, 3}));
        addElement(store, 1, 4, 3, addBoxNodes(store, {0, 0, 4}, {1, 1, 5}), 0);
        store.materials.count = 3;
        store.materials.name = {"", "AIR", "COPPER", "IRON"};
    }
    static std::vector<std::string> items(const ui::ListBox& l)
    {
        std::vector<std::string> out;
        for (int i = 0; i < l.listCount(); ++i)
            out.push_back(l.list(i) + (l.selected(i) ? "*" : ""));
        return out;
    }
};

} // namespace

TEST_F(ConditionDialogs, aNewModelOpensWithTheDefaults)
{
    FrmAnlcon d(ctx);
    d.load();
    EXPECT_EQ(d.chkSkip.value(), 0);
    EXPECT_EQ(d.chkFlux.value(), 0);
    EXPECT_EQ(d.chkLinear.value(), 0);
    EXPECT_EQ(d.txtIterationMax.text(), "200");
    EXPECT_EQ(d.chkIterationAuto.value(), 1);
    EXPECT_EQ(d.txtIterationRadious.text(), "");
    EXPECT_FALSE(d.txtIterationRadious.enabled);
    EXPECT_FALSE(d.Frame1.visible);
    EXPECT_TRUE(d.optThreedim.value());
    EXPECT_TRUE(d.optIem.value());
    EXPECT_EQ(d.workingDivisions(), 10);
}

struct CommitCase {
    const char* iterations;
    int autoChecked;
    const char* convergence;
    std::int32_t storedIterations;
    double storedConvergence;
};

class AnalysisCommit : public ConditionDialogs, public ::testing::WithParamInterface<CommitCase> {};

TEST_P(AnalysisCommit, storesTheRoundedCountAndAPositiveConvergenceOrTheDefault)
{
    const CommitCase& c = GetParam();
    FrmAnlcon d(ctx);
    d.load();
    d.chkFlux.setValue(1);
    d.txtIterationMax.setText(c.iterations);
    d.chkIterationAuto.setValue(c.autoChecked);
    EXPECT_EQ(d.txtIterationRadious.enabled, c.autoChecked == 0);
    d.txtIterationRadious.setText(c.convergence);
    d.Command1.press();
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(store.analysis.maxIterations, c.storedIterations);
    EXPECT_EQ(store.analysis.convergenceValue, c.storedConvergence);
    EXPECT_EQ(store.analysis.fluxDensityOutput, 1);
    EXPECT_EQ(marked, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, AnalysisCommit,
                         ::testing::Values(CommitCase{"12.5", 0, "0.0001", 12, 0.0001}, CommitCase{"13.5", 0, "0", 14, -1.0},
                                           CommitCase{"50", 0, "-3", 50, -1.0}, CommitCase{"50", 1, "0.5", 50, -1.0},
                                           CommitCase{"99999", 1, "", 32767, -1.0}));

TEST_F(ConditionDialogs, aNonPositiveIterationCountIsRefusedUnlessLinear)
{
    FrmAnlcon d(ctx);
    d.load();
    d.txtIterationMax.setText("abc");
    d.Command1.press();
    EXPECT_EQ(messages.codes(), (std::vector<std::string>{"UK908"}));
    EXPECT_EQ(messages.messages[0].caption, "解析条件");
    EXPECT_TRUE(d.isLoaded());
    EXPECT_EQ(marked, 0);
    d.chkLinear.setValue(1);
    EXPECT_EQ(d.txtIterationMax.text(), "200");  // the stored count is put back
    EXPECT_FALSE(d.txtIterationMax.enabled);
    d.txtIterationMax.setText("0");
    d.Command1.press();
    EXPECT_EQ(store.analysis.linearCalculation, 1);
    EXPECT_EQ(store.analysis.maxIterations, 0);
}

TEST_F(ConditionDialogs, aLinearCalculationKeepsTheStoredConvergenceValue)
{
    store.analysis.linearCalculation = 1;
    store.analysis.convergenceValue = 0.0005;
    FrmAnlcon d(ctx);
    d.load();
    EXPECT_EQ(d.chkLinear.value(), 1);
    EXPECT_EQ(d.txtIterationRadious.text(), "0.0005");
    EXPECT_FALSE(d.txtIterationRadious.enabled);
    EXPECT_FALSE(d.chkIterationAuto.enabled);
    d.Command1.press();
    EXPECT_EQ(store.analysis.convergenceValue, 0.0005);
    // Unchecking the linear calculation later offers the same value again.
    FrmAnlcon again(ctx);
    again.load();
    again.chkLinear.setValue(0);
    EXPECT_EQ(again.chkIterationAuto.value(), 0);
    EXPECT_TRUE(again.txtIterationRadious.enabled);
    EXPECT_EQ(again.txtIterationRadious.text(), "0.0005");
}

TEST_F(ConditionDialogs, forceConditionsSetInsideAreKeptByOkAndUndoneByCancel)
{
    threeElements();
    // Targets: group 1; sources: materials, IRON.
    host.respondTo<FrmForcon>("frmForcon", [](FrmForcon& f) {
        EXPECT_EQ(f.caption, "力");
        EXPECT_EQ(items(f.lstGroup), (std::vector<std::string>{"1", "4"}));  // a deleted element's group counts
        f.lstGroup.clickItem(0);
        f.optSourceProperty.setValue(true);
        EXPECT_EQ(items(f.lstSource), (std::vector<std::string>{"AIR", "IRON"}));
        f.lstSource.clickItem(1);
        f.Command1.press();
    });
    auto forsel = [&](const char* division) {
        host.respondTo<FrmForsel>("frmForsel", [division](FrmForsel& f) {
            EXPECT_EQ(f.txtDivision.text(), "10");
            EXPECT_FALSE(f.cmdForce.enabled);
            f.chkForce.setValue(1);
            EXPECT_TRUE(f.cmdForce.enabled);
            if (std::string(division) == "set")
                f.cmdForce.press();
            f.txtDivision.setText(std::string(division) == "set" ? "2.5" : division);
            f.cmdOk.press();
            if (f.isLoaded())
                f.cmdCansel.press();
        });
    };
    forsel("set");
    {
        FrmAnlcon d(ctx);
        d.load();
        d.cmdForce.press();
        EXPECT_EQ(d.workingDivisions(), 2);
        EXPECT_EQ(store.analysis.totalForce.wanted, 1);
        d.Command2.press();  // Cancel: nothing of it stays
    }
    EXPECT_EQ(store.analysis.totalForce, ForceCondition{});
    EXPECT_EQ(store.analysis.magneticForceDivisions, 10);
    EXPECT_EQ(marked, 0);

    // A refused division count commits nothing either.
    forsel("0");
    {
        FrmAnlcon d(ctx);
        d.load();
        d.cmdForce.press();
        EXPECT_EQ(messages.codes(), (std::vector<std::string>{"UK929"}));
        EXPECT_EQ(store.analysis.totalForce.wanted, 0);
    }

    host.respondTo<FrmForcon>("frmForcon", [](FrmForcon& f) {
        f.lstGroup.clickItem(0);
        f.optSourceProperty.setValue(true);
        f.lstSource.clickItem(1);
        f.Command1.press();
    });
    forsel("set");
    FrmAnlcon d(ctx);
    d.load();
    d.cmdForce.press();
    d.Command1.press();
    const ForceCondition& t = store.analysis.totalForce;
    EXPECT_EQ(t.wanted, 1);
    EXPECT_EQ(t.targets.count, 1);
    EXPECT_EQ(t.targets.list[1], 1);
    EXPECT_EQ(t.targets.byMaterial, 0);
    EXPECT_EQ(t.sources.byMaterial, 1);
    ASSERT_EQ(t.sources.count, 1);
    EXPECT_EQ(t.sources.list[1], 3);
    EXPECT_EQ(store.analysis.magneticForceDivisions, 2);
    EXPECT_EQ(store.analysis.forceConditionEdit[0].targets.count, 0);  // working lists emptied
    EXPECT_EQ(marked, 1);
    EXPECT_TRUE(host.allResponsesUsed());
}

TEST_F(ConditionDialogs, divisionCountLimits)
{
    std::int32_t work = 10;
    struct Case {
        const char* text;
        const char* code;
        std::int32_t stored;
    };
    for (const Case c : {Case{"32767", "", 32767}, Case{"32768", "UK930", 10}, Case{"abc", "UK929", 10},
                         Case{"1e30", "UK930", 10}, Case{"-1e30", "UK929", 10}}) {
        SCOPED_TRACE(c.text);
        messages.messages.clear();
        work = 10;
        FrmForsel f(ctx, work);
        f.load();
        f.txtDivision.setText(c.text);
        f.cmdOk.press();
        EXPECT_EQ(messages.codes(), *c.code ? std::vector<std::string>{c.code} : std::vector<std::string>{});
        EXPECT_EQ(work, c.stored);
        if (*c.code) {
            EXPECT_EQ(messages.messages[0].caption, "磁気力計算の分割数");
        }
    }
}

TEST_F(ConditionDialogs, forconPreselectsTheDialogCopyAndTakesTheHighestOfEqualNames)
{
    threeElements();
    store.materials.name = {"", "IRON", "AIR", "IRON"};
    store.analysis.forceConditionWork.targets = GroupList{{0, 1, 3}, 2, 0};
    FrmForcon f(ctx);
    f.load();
    EXPECT_EQ(items(f.lstGroup), (std::vector<std::string>{"1*", "4"}));
    f.optGroupProperty.setValue(true);  // the numbers 1 and 3 now read as materials
    EXPECT_EQ(items(f.lstGroup), (std::vector<std::string>{"IRON*", "IRON*"}));
    f.Command1.press();
    const GroupList& t = store.analysis.forceConditionWork.targets;
    EXPECT_EQ(t.byMaterial, 1);
    ASSERT_EQ(t.count, 2);
    EXPECT_EQ(t.list[1], 3);
    EXPECT_EQ(t.list[2], 3);
}
