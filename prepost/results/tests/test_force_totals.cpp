// Force and torque sums per group and per material, the table of one kind and the force
// window frmForceInf on the headless host.
#include "prepost/results/ForceTotals.h"
#include "prepost/results/FrmForceInf.h"

#include "ResultsTestSupport.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/UserInput.h"
#include "prepost/view/tests/BlockModel.h"

#include <gtest/gtest.h>

namespace kv::prepost {
namespace {

using test::setVector;

/// Four 1 m cells along x (centres x = 0.5 .. 3.5, y = z = 0.5); groups 1, 2, 1, 2;
/// materials 1, 1, 2, 2.
class Forces : public ::testing::Test {
protected:
    void SetUp() override
    {
        s = test::freshStore();
        test::buildBlock(s, 4, 1, 1, 1.0, 2);
        s.elements.material = {0, 1, 1, 2, 2};
        s.materials.count = 2;
        s.materials.name = {"", "STEEL", "COPPER"};
        s.materials.kind = {0, 2, 1};
    }
    void setCentre(std::int32_t e, Point3 c) { s.elements.centre[static_cast<std::size_t>(e)] = c; }
    static void list(ForceResultList& l, std::vector<std::int32_t> numbers, bool byMaterial = false)
    {
        l.present = 1;
        l.groups.byMaterial = byMaterial ? 1 : 0;
        l.groups.count = static_cast<std::int32_t>(numbers.size());
        l.groups.list = {0};
        l.groups.list.insert(l.groups.list.end(), numbers.begin(), numbers.end());
    }
    ModelStore s;
};

TEST_F(Forces, torqueIsTheCrossProductOfArmAndForceAboutTheOrigin)
{
    setCentre(1, {1, 0, 0});
    setCentre(2, {0, 1, 0});
    setVector(s.results.totalForce, 1, {0, 1, 0});  // Tz = +1
    setVector(s.results.totalForce, 2, {1, 0, 0});  // Tz = -1
    s.elements.group[2] = 1;
    s.elements.material[2] = 1;
    const ForceTotals one = SumForcesByGroup(s, 0, 1, {0, 0, 0});
    EXPECT_EQ(one, (ForceTotals{1, 1, 0, 0, 0, 0}));
    s.elements.group[2] = 2;
    EXPECT_EQ(SumForcesByGroup(s, 0, 1, {0, 0, 0}).Tz, 1.0);
    EXPECT_EQ(SumForcesByGroup(s, 0, 2, {0, 0, 0}).Tz, -1.0);
    // The same elements by material: the same torques.
    EXPECT_EQ(SumForcesByMaterial(s, 0, 1, {0, 0, 0}), one);
    // About an origin at the element's own centre an element adds no torque.
    EXPECT_EQ(SumForcesByGroup(s, 0, 2, {0, 1, 0}), (ForceTotals{1, 0, 0, 0, 0, 0}));
}

TEST_F(Forces, eachKindSumsItsOwnRecordAndUnknownKindsGiveZeros)
{
    setVector(s.results.totalForce, 1, {1, 0, 0});
    setVector(s.results.emForce, 1, {0, 2, 0});
    setVector(s.results.mmForce, 1, {0, 0, 3});
    EXPECT_EQ(SumForcesByGroup(s, 0, 1, {}).Fx, 1.0);
    EXPECT_EQ(SumForcesByGroup(s, 1, 1, {}).Fy, 2.0);
    EXPECT_EQ(SumForcesByGroup(s, 2, 1, {}).Fz, 3.0);
    EXPECT_EQ(SumForcesByGroup(s, 3, 1, {}), ForceTotals{});
    EXPECT_EQ(SumForcesByGroup(s, -1, 1, {}), ForceTotals{});
}

TEST_F(Forces, deletedElementsAndEntriesBeyondTheTableAreLeftOutHiddenOnesCount)
{
    setVector(s.results.totalForce, 1, {1, 0, 0});
    setVector(s.results.totalForce, 3, {10, 0, 0});
    setVector(s.results.totalForce, 5, {100, 0, 0});  // no element 5
    s.elements.live[3] = 0;
    s.elements.displayed[1] = 0;
    EXPECT_EQ(SumForcesByGroup(s, 0, 1, {}).Fx, 1.0);
}

TEST_F(Forces, tableRowsFollowTheListAndTotalsAddTheValuesNotTheirTexts)
{
    for (std::int32_t e = 1; e <= 4; ++e)
        setVector(s.results.mmForce, e, {1.0 / 3.0, 0, 0});
    s.elements.group = {0, 1, 2, 3, 4};
    list(s.analysis.mmForceResults, {1, 2, 3, 2});
    const ForceTable t = buildForceTable(s, 2, {});
    EXPECT_EQ(t.header, (std::vector<std::string>{"グループ", "FX  (N)", "FY  (N)", "FZ  (N)", "TX  (Nm)", "TY  (Nm)",
                                                   "TZ  (Nm)"}));
    ASSERT_EQ(t.rows.size(), 10u);  // at least ten data rows
    EXPECT_EQ(t.rows[0][0], "1");
    EXPECT_EQ(t.rows[3][0], "2");   // a number listed twice gets two rows
    EXPECT_EQ(t.rows[0][1], "0.3333333");
    EXPECT_EQ(t.rows[4][0], "");
    // Four shown thirds: the total is 4/3 from the values (1.333333), not 1.333333 from
    // adding 0.3333333 four times (1.3333332).
    EXPECT_EQ(forceText(t.totals[0]), "1.333333");
    EXPECT_DOUBLE_EQ(t.totals[0], 4.0 / 3.0);

    std::vector<std::int32_t> twelve(12, 1);
    list(s.analysis.mmForceResults, twelve);
    EXPECT_EQ(buildForceTable(s, 2, {}).rows.size(), 12u);
}

TEST_F(Forces, materialTablesNameTheMaterial)
{
    setVector(s.results.totalForce, 3, {0, 0, 2});
    list(s.analysis.totalForceResults, {2}, true);
    const ForceTable t = buildForceTable(s, 0, {0, 0, 0});
    EXPECT_EQ(t.header[0], "材質");
    EXPECT_EQ(t.rows[0][0], "COPPER");
    EXPECT_EQ(t.rows[0][3], "2");
    EXPECT_EQ(t.rows[0][4], "1");   // Tx = dy·fz = 0.5·2
    EXPECT_EQ(t.rows[0][5], "-5");  // Ty = −dx·fz = −2.5·2
}

// ---- the window -------------------------------------------------------------------------

class ForceWindow : public Forces {
protected:
    void SetUp() override
    {
        Forces::SetUp();
        host.onUnexpected = [](const std::string& what) { ADD_FAILURE() << what; };
        setVector(s.results.totalForce, 1, {1, 0, 0});
        setVector(s.results.emForce, 1, {0, 2, 0});
        setVector(s.results.mmForce, 1, {0, 0, 3});
    }
    void open(std::function<void(FrmForceInf&)> act)
    {
        host.respondTo<FrmForceInf>("frmForceInf", std::move(act));
        showForceResults(s);
    }
    ui::HeadlessHost host;
    ui::HostScope scope{host};
};

TEST_F(ForceWindow, opensOnTheFirstPresentKindInTabOrder)
{
    struct Case {
        const char* name;
        bool total, em, mm;
        int shown;
    };
    const Case cases[] = {{"all", true, true, true, 1}, {"magnetic and total", true, false, true, 2},
                          {"total only", true, false, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.analysis = {};
        if (c.total)
            list(s.analysis.totalForceResults, {1, 2, 3, 4});
        if (c.em)
            list(s.analysis.emForceResults, {1});
        if (c.mm)
            list(s.analysis.mmForceResults, {1, 2});
        open([&](FrmForceInf& f) {
            EXPECT_EQ(f.caption, "力の計算結果");
            EXPECT_EQ(f.optForce.enabled, c.total);
            EXPECT_EQ(f.optEMForce.enabled, c.em);
            EXPECT_EQ(f.optMMForce.enabled, c.mm);
            EXPECT_EQ(f.shownKind(), c.shown);
            EXPECT_EQ(f.grdForce.rows(), 11);
            EXPECT_EQ(f.grdForce.colWidth(3), 1250);
            EXPECT_FALSE(f.Command2.enabled);
            f.Command1.press();
        });
    }
}

TEST_F(ForceWindow, updateRefillsEveryPresentKindWithTheTypedOriginAndEndsOnTotal)
{
    list(s.analysis.totalForceResults, {1});
    list(s.analysis.emForceResults, {1});
    list(s.analysis.mmForceResults, {1});
    open([&](FrmForceInf& f) {
        EXPECT_TRUE(f.optEMForce.value());
        EXPECT_EQ(f.lblFy.caption, "2");
        EXPECT_EQ(f.lblTz.caption, "1");  // (0.5, 0.5, 0.5) × (0, 2, 0): Tz = 0.5·2
        f.txtTQX.setText("1.5m");
        f.txtTQZ.setText("abc");
        EXPECT_TRUE(f.Command2.enabled);
        EXPECT_EQ(f.lblTz.caption, "1");  // nothing recomputed before "更新"
        f.Command2.press();
        EXPECT_FALSE(f.Command2.enabled);
        EXPECT_EQ(f.shownKind(), 0);
        EXPECT_TRUE(f.optEMForce.value());
        // Total force (1, 0, 0) at (0.5, 0.5, 0.5) about (1.5, 0, 0): d = (−1, 0.5, 0.5).
        EXPECT_EQ(f.grdForce.textMatrix(1, 5), "0.5");   // Ty = dz·fx
        EXPECT_EQ(f.grdForce.textMatrix(1, 6), "-0.5");  // Tz = −dy·fx
        EXPECT_EQ(f.lblTz.caption, "-0.5");
        f.optMMForce.setValue(true);
        EXPECT_EQ(f.lblFz.caption, "3");
        f.Command1.press();
    });
}

TEST_F(ForceWindow, aShorterListLeavesBlankRowsAndTotalsOnlyItsRows)
{
    list(s.analysis.totalForceResults, {1, 2, 1, 2, 1});
    list(s.analysis.mmForceResults, {2, 2, 2});
    setVector(s.results.totalForce, 2, {1, 0, 0});
    open([&](FrmForceInf& f) {
        f.optForce.setValue(true);
        EXPECT_EQ(f.lblFx.caption, "5");
        f.optMMForce.setValue(true);
        EXPECT_EQ(f.grdForce.textMatrix(4, 0), "");
        EXPECT_EQ(f.grdForce.textMatrix(5, 1), "");
        EXPECT_EQ(f.lblFz.caption, "0");
        f.grdForce.clickCell(2, 0);
        EXPECT_EQ(f.grdForce.toolTipText, "2");
        f.Command1.press();
    });
}

} // namespace
} // namespace kv::prepost
