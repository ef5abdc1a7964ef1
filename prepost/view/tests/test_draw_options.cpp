// The drawing-option, selective-display and colour settings dialogs on the headless host, and
// the displayed flags that follow the element set.
#include "prepost/view/FrmColor2.h"
#include "prepost/view/FrmDrawopt.h"
#include "prepost/view/FrmSelect.h"
#include "prepost/view/SelectiveDisplay.h"

#include "BlockModel.h"

#include "platform/draw/RecordingSurface.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/UserInput.h"
#include "prepost/model/Settings.h"
#include "prepost/model/SettingsStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kv::prepost {
namespace {

class DialogFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.onUnexpected = [](const std::string& w) { ADD_FAILURE() << w; };
        test::buildBlock(s, 3, 1, 1, 0.01, 3); // groups 1, 2, 3
    }
    /// Every DrawCacheFlags entry set and the images built, to see what a dialog drops.
    void allValid()
    {
        s.caches = {1, 1, 1, 1, 1, 1, 1, 1, 1};
        s.image.valid = 1;
    }
    bool noneValid() const
    {
        const DrawCacheFlags& c = s.caches;
        return c.edgeListValid + c.polygonListValid + c.edgeClassesValid + c.hiddenPiecesValid +
                   c.boundaryEdgeListValid + c.boundaryPolygonListValid + c.boundaryEdgeClassesValid +
                   c.boundaryHiddenPiecesValid + c.paintOrderValid ==
               0;
    }
    std::vector<int> displayed() const
    {
        std::vector<int> out;
        for (std::int32_t e = 1; e <= s.elements.count; ++e)
            out.push_back(s.elements.displayed[static_cast<std::size_t>(e)]);
        return out;
    }
    void drawOptions(std::function<void(FrmDrawopt&)> answer)
    {
        host.respondTo<FrmDrawopt>("frmDrawopt", std::move(answer));
        showDrawOptionsDialog(s, [this](ModelStore&) { ++imageBuilds; });
    }
    void selectiveDisplay(std::function<void(FrmSelect&)> answer)
    {
        host.respondTo<FrmSelect>("frmSelect", std::move(answer));
        showSelectiveDisplayDialog(s, [this](ModelStore&) { ++imageBuilds; });
    }
    ui::HeadlessHost host;
    ui::HostScope scope{host};
    ModelStore s = test::freshStore();
    int imageBuilds = 0;
};

// ---- drawing options ------------------------------------------------------------------------

TEST(DrawMethodTable, optionPairsGiveTheMethodAndTheUnofferedPairsNone)
{
    const int expected[3][4] = {{0, 1, 2, 3}, {4, -1, 5, 6}, {7, 7, 7, 7}};
    for (int f1 = 0; f1 < 3; ++f1)
        for (int f2 = 0; f2 < 4; ++f2)
            EXPECT_EQ(drawMethodOf(f1, f2), expected[f1][f2]) << f1 << "," << f2;
    EXPECT_TRUE(changesCacheSet(2, 5));
    EXPECT_TRUE(changesCacheSet(7, 4));
    EXPECT_FALSE(changesCacheSet(2, 3));
    EXPECT_FALSE(changesCacheSet(4, 6));
    EXPECT_FALSE(changesCacheSet(0, 5));
}

using DrawOptionsDialog = DialogFixture;

TEST_F(DrawOptionsDialog, opensOnTheCurrentMethodWithItsEnablingRules)
{
    struct Case {
        std::int16_t method;
        const char* frame1;
        const char* frame2;
        bool shrink, switches, block, hidden;
    };
    const Case cases[] = {
        {0, "optMesh", "optNormal", false, true, true, true},   {1, "optMesh", "optBlock", true, true, true, true},
        {2, "optMesh", "optHidden", false, false, true, true},  {3, "optMesh", "optDash", false, false, true, true},
        {4, "optBound", "optNormal", false, false, false, true}, {5, "optBound", "optHidden", false, false, false, true},
        {6, "optBound", "optDash", false, false, false, true},  {7, "optPolygon", "optNormal", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        s.draw.drawMethod = c.method;
        drawOptions([&](FrmDrawopt& d) {
            EXPECT_TRUE(dynamic_cast<ui::OptionButton&>(*d.find(c.frame1)).value());
            EXPECT_TRUE(dynamic_cast<ui::OptionButton&>(*d.find(c.frame2)).value());
            EXPECT_EQ(d.txtShrink.enabled, c.shrink);
            EXPECT_EQ(d.Label1.enabled, c.shrink);
            EXPECT_EQ(d.chkNodedisp.enabled, c.switches);
            EXPECT_EQ(d.chkGrcntr.enabled, c.switches);
            EXPECT_EQ(d.optBlock.enabled, c.block);
            EXPECT_EQ(d.optHidden.enabled, c.hidden);
            EXPECT_FALSE(d.frmFullpart.enabled); // no symmetry plane
            EXPECT_TRUE(d.optPart.value());
            EXPECT_EQ(d.txtShrink.text(), " 80");
            ui::click(d.Command2);
        });
        EXPECT_EQ(s.draw.drawMethod, c.method); // Cancel stores nothing
    }
}

TEST_F(DrawOptionsDialog, boundaryOverShrunkFallsBackToNormalAndStoresFour)
{
    s.draw.drawMethod = 1;
    drawOptions([](FrmDrawopt& d) {
        ui::click(d.optBound);
        EXPECT_TRUE(d.optNormal.value());
        EXPECT_FALSE(d.optBlock.enabled);
        ui::click(d.Command1);
    });
    EXPECT_EQ(s.draw.drawMethod, 4);
}

TEST_F(DrawOptionsDialog, filledDisablesTheSevenArrowItemsAndAnyOtherMethodEnablesThem)
{
    s.resultsValid = 1;  // results that are the model's (none stored fits any mesh)
    s.draw.drawMethod = 3;
    drawOptions([](FrmDrawopt& d) {
        ui::click(d.optPolygon);
        EXPECT_TRUE(d.optNormal.value());
        ui::click(d.Command1);
    });
    EXPECT_EQ(s.draw.drawMethod, 7);
    for (const char* item : kArrowMenuItems)
        EXPECT_FALSE(s.window.enabled(item)) << item;
    drawOptions([](FrmDrawopt& d) {
        ui::click(d.optMesh);
        ui::click(d.Command1);
    });
    EXPECT_EQ(s.draw.drawMethod, 0);
    for (const char* item : kArrowMenuItems)
        EXPECT_TRUE(s.window.enabled(item)) << item;
}

// A block of three elements whose stored moments were solved for two: they are another
// mesh's, so leaving the filled method brings back the arrows of the sources only.
TEST_F(DrawOptionsDialog, leavingTheFilledMethodOffersNoArrowsOfResultsOfAnotherMesh)
{
    s.resultsValid = 1;
    s.results.moment.count = 2;
    s.results.moment.x = s.results.moment.y = s.results.moment.z = {0, 1, 1};
    s.results.moment.present = {0, 1, 1};
    s.draw.drawMethod = 7;
    drawOptions([](FrmDrawopt& d) {
        ui::click(d.optMesh);
        ui::click(d.Command1);
    });
    for (const char* item : kArrowMenuItems) {
        const bool source = std::string(item) == "mnuCurrdisp" || std::string(item) == "mnuMagdisp";
        EXPECT_EQ(s.window.enabled(item), source) << item;
    }
}

TEST_F(DrawOptionsDialog, shrinkTextIsReadLenientlyAndDisabledSwitchesStoreZero)
{
    struct Case { const char* text; double ratio; };
    const Case cases[] = {{"50", 0.5}, {" 12.5%", 0.125}, {"abc", 0.0}, {"-20", -0.2}, {"1e999", 0.8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        s.draw = DrawOptions{};
        s.draw.drawMethod = 2; // hidden lines: node and centre switches disabled
        drawOptions([&](FrmDrawopt& d) {
            EXPECT_EQ(d.chkNodedisp.value(), 1); // ticked, but disabled
            d.txtShrink.setText(c.text);
            d.chkAxis.setValue(1);
            ui::click(d.Command1);
        });
        EXPECT_DOUBLE_EQ(s.draw.shrinkRatio, c.ratio);
        EXPECT_EQ(s.draw.showNodes, 0);
        EXPECT_EQ(s.draw.showCentres, 0);
        EXPECT_EQ(s.draw.showAxes, 1);
    }
}

TEST_F(DrawOptionsDialog, movingBetweenMeshAndBoundaryPicturesDropsTheSharedCaches)
{
    s.draw.drawMethod = 2;
    allValid();
    drawOptions([](FrmDrawopt& d) {
        ui::click(d.optDash);
        ui::click(d.Command1);
    });
    EXPECT_EQ(s.draw.drawMethod, 3);
    EXPECT_EQ(s.caches.edgeListValid, 1); // same set: the lists still hold
    drawOptions([](FrmDrawopt& d) {
        ui::click(d.optBound);
        ui::click(d.Command1);
    });
    EXPECT_EQ(s.draw.drawMethod, 6);
    EXPECT_EQ(s.caches.edgeListValid, 0);
    EXPECT_EQ(s.caches.boundaryEdgeListValid, 0);
    EXPECT_EQ(s.caches.paintOrderValid, 1);
}

TEST_F(DrawOptionsDialog, wholeSymmetricModelNeedsAPlaneAndBuildsStaleImages)
{
    // With a plane: the range frame is offered; Ok builds the stale images and drops the caches.
    s.symmetry.definedPlaneCount = 1;
    allValid();
    s.image.valid = 0;
    drawOptions([](FrmDrawopt& d) {
        EXPECT_TRUE(d.frmFullpart.enabled);
        ui::click(d.optFull);
        ui::click(d.Command1);
    });
    EXPECT_EQ(s.draw.wholeSymmetricModel, 1);
    EXPECT_EQ(imageBuilds, 1);
    EXPECT_EQ(s.image.valid, 1);
    EXPECT_TRUE(noneValid());

    // Every plane deleted: opens on optFull, disabled; Ok stores 0 (building first when stale).
    s.symmetry.definedPlaneCount = 0;
    s.image.valid = 0;
    drawOptions([](FrmDrawopt& d) {
        EXPECT_TRUE(d.optFull.value());
        EXPECT_FALSE(d.optFull.enabled);
        ui::click(d.Command1);
    });
    EXPECT_EQ(s.draw.wholeSymmetricModel, 0);
    EXPECT_EQ(imageBuilds, 2);
}

// ---- selective display -------------------------------------------------------------------------

using SelectiveDisplayDialog = DialogFixture;

TEST_F(SelectiveDisplayDialog, choosingGroupsShowsOnlyTheirElements)
{
    selectiveDisplay([](FrmSelect& d) {
        EXPECT_TRUE(d.optNoselect.value());
        EXPECT_FALSE(d.lstSel.enabled);
        ui::click(d.optGroupsel);
        ASSERT_EQ(d.lstSel.listCount(), 3);
        EXPECT_EQ(d.lstSel.list(0), "1");
        EXPECT_EQ(d.lblGrpr.caption, "表示するグループ");
        d.lstSel.clickItem(0);
        d.lstSel.clickItem(2);
        ui::click(d.Command1);
    });
    EXPECT_EQ(s.selective.mode, 1);
    EXPECT_EQ(s.selective.groupFlagCount, 2);
    EXPECT_EQ(displayed(), (std::vector<int>{1, 0, 1}));

    // Reopening shows the choice; Ok with the list emptied hides every element.
    selectiveDisplay([](FrmSelect& d) {
        EXPECT_TRUE(d.optGroupsel.value());
        EXPECT_TRUE(d.lstSel.selected(0));
        EXPECT_FALSE(d.lstSel.selected(1));
        d.lstSel.clickItem(0);
        d.lstSel.clickItem(2);
        ui::click(d.Command1);
    });
    EXPECT_EQ(displayed(), (std::vector<int>{0, 0, 0}));
}

TEST_F(SelectiveDisplayDialog, choosingMaterialsMatchesTheirNames)
{
    s.materials.count = 2;
    s.materials.name = {"", "鉄", "空気"};
    s.elements.material[2] = 2;
    s.selective.mode = 2;
    selectiveDisplay([](FrmSelect& d) {
        EXPECT_TRUE(d.optPropsel.value());
        EXPECT_EQ(d.lblGrpr.caption, "表示する材質");
        ASSERT_EQ(d.lstSel.listCount(), 2);
        EXPECT_EQ(d.lstSel.list(1), "空気");
        d.lstSel.clickItem(1);
        ui::click(d.Command1);
    });
    EXPECT_EQ(s.selective.materialFlagCount, 1);
    EXPECT_EQ(displayed(), (std::vector<int>{0, 1, 0}));
}

TEST_F(SelectiveDisplayDialog, cancelKeepsTheSettingsButOpeningAlreadyDroppedTheCaches)
{
    s.elements.displayed[2] = 0;
    allValid();
    selectiveDisplay([](FrmSelect& d) {
        ui::click(d.optGroupsel);
        ui::click(d.Command2);
    });
    EXPECT_EQ(s.selective.mode, 0);
    EXPECT_EQ(displayed(), (std::vector<int>{1, 0, 1}));
    EXPECT_TRUE(noneValid());
    EXPECT_EQ(s.image.valid, 0);
}

TEST_F(SelectiveDisplayDialog, okRebuildsTheImagesWhenTheWholeSymmetricModelIsShown)
{
    s.draw.wholeSymmetricModel = 1;
    selectiveDisplay([](FrmSelect& d) { ui::click(d.Command1); });
    EXPECT_EQ(imageBuilds, 1);
    EXPECT_EQ(s.image.valid, 0); // the next redraw builds them again
}

// ---- displayed flags after an edit --------------------------------------------------------------

TEST(UpdateElementDisplayFlags, groupsThatAppearSinceTheChoiceAreShownOthersStayHidden)
{
    ModelStore s = test::freshStore();
    test::buildBlock(s, 3, 1, 1, 0.01, 3);
    s.selective.mode = 1;
    s.selective.groupFlags = {0, 1, 0, 0};
    s.selective.groupFlagCount = 1;
    // A new element of group 5.
    const std::int32_t n = s.nodes.count;
    test::addElement(s, 3, 5, {1, 2, 3, n});
    updateElementDisplayFlags(s);
    EXPECT_EQ(s.selective.groupFlags, (std::vector<std::int16_t>{0, 1, 0, 0, 1, 1}));
    EXPECT_EQ(s.selective.groupFlagCount, 3);
    std::vector<int> shown;
    for (std::int32_t e = 1; e <= s.elements.count; ++e)
        shown.push_back(s.elements.displayed[static_cast<std::size_t>(e)]);
    EXPECT_EQ(shown, (std::vector<int>{1, 0, 0, 1}));
}

TEST(UpdateElementDisplayFlags, nothingChosenKeepsTheListsSoANewGroupStaysHidden)
{
    ModelStore s = test::freshStore();
    test::buildBlock(s, 2, 1, 1, 0.01, 2);
    s.selective.mode = 1;
    s.selective.groupFlags = {0, 0, 0};
    s.selective.groupFlagCount = 0;
    test::addElement(s, 3, 4, {1, 2, 3, 4});
    updateElementDisplayFlags(s);
    EXPECT_EQ(s.selective.groupFlags.size(), 3u);
    EXPECT_EQ(s.elements.displayed[3], 0);
}

TEST(UpdateElementDisplayFlags, anEmptyModelLeavesOneEntryListsAndZeroCounts)
{
    ModelStore s = test::freshStore();
    s.selective.groupFlags = {0, 1, 1};
    s.selective.groupFlagCount = 2;
    updateElementDisplayFlags(s);
    EXPECT_EQ(s.selective.groupFlags, (std::vector<std::int16_t>{0, 0}));
    EXPECT_EQ(s.selective.groupFlagCount, 0);
    EXPECT_EQ(s.selective.materialFlagCount, 0);
}

TEST(UpdateElementDisplayFlags, deletedElementsInGroupModeAreHidden)
{
    ModelStore s = test::freshStore();
    test::buildBlock(s, 2, 1, 1, 0.01, 1);
    s.selective.mode = 1;
    s.selective.groupFlags = {0, 1};
    s.selective.groupFlagCount = 1;
    s.elements.live[2] = 0;
    updateElementDisplayFlags(s);
    EXPECT_EQ(s.elements.displayed[1], 1);
    EXPECT_EQ(s.elements.displayed[2], 0);
}

// ---- colour settings ---------------------------------------------------------------------------

class ColourDialog : public DialogFixture {
protected:
    void show(std::function<void(FrmColor2&)> answer)
    {
        host.respondTo<FrmColor2>("frmColor2", std::move(answer));
        FrmColor2 dialog(s, [this](Colour c) { applied.push_back(c); });
        dialog.showModal();
    }
    std::vector<Colour> applied;
};

TEST_F(ColourDialog, entriesMapOntoTheSettingsInTheirListOrder)
{
    const auto e = colourEntries(s.colours);
    EXPECT_EQ(e[0], s.colours.moment);
    EXPECT_EQ(e[7], s.colours.axis);
    EXPECT_EQ(e[8], s.colours.groupPalette[1]);
    EXPECT_EQ(e[17], s.colours.groupPalette[10]);
    EXPECT_EQ(e[18], s.colours.node);
    EXPECT_EQ(e[19], s.colours.background);
    std::array<Colour, 20> mine{};
    for (int i = 0; i < 20; ++i)
        mine[static_cast<std::size_t>(i)] = 1000 + i;
    ColourSettings c;
    setColourEntries(c, mine);
    EXPECT_EQ(colourEntries(c), mine);
}

TEST_F(ColourDialog, okWithoutChangesKeepsEveryColourAndAppliesTheBackground)
{
    const ColourSettings before = s.colours;
    show([](FrmColor2& d) {
        EXPECT_EQ(d.cmbSelect.listCount(), 20);
        EXPECT_EQ(d.cmbSelect.list(19), "背景");
        EXPECT_EQ(d.cmbSelect.listIndex(), 0);
        EXPECT_EQ(d.pctSample.backColor, static_cast<draw::Color>(draw::rgb(0, 0, 128)));
        EXPECT_TRUE(d.cmdCancel.isDefault);
        ui::click(d.cmdOk);
    });
    EXPECT_EQ(colourEntries(s.colours), colourEntries(before));
    EXPECT_EQ(applied, (std::vector<Colour>{rgb(255, 255, 255)}));
}

TEST_F(ColourDialog, thePickerStartsOnTheColourOfTheChosenEntry)
{
    host.respondToColourDialog(std::nullopt);
    host.respondToColourDialog(std::nullopt);
    show([&](FrmColor2& d) {
        for (int entry : {0, 19}) {
            d.cmbSelect.setListIndex(entry);
            ui::click(d.cmdSetColor);
        }
        ui::click(d.cmdCancel);
    });
    ASSERT_EQ(host.colourDialogStarts().size(), 2u);
    EXPECT_EQ(host.colourDialogStarts()[0], static_cast<draw::Color>(s.colours.moment));  // entry 0
    EXPECT_EQ(host.colourDialogStarts()[1], static_cast<draw::Color>(s.colours.background));  // entry 19
}

TEST_F(ColourDialog, aPickedColourIsKeptInTheWorkingCopyUntilOk)
{
    const Colour grey = rgb(90, 90, 90);
    host.respondToColourDialog(static_cast<draw::Color>(grey));
    host.respondToColourDialog(std::nullopt); // the second pick is cancelled
    show([&](FrmColor2& d) {
        d.cmbSelect.setListIndex(19);
        ui::click(d.cmdSetColor);
        EXPECT_EQ(d.pctSample.backColor, static_cast<draw::Color>(grey));
        d.cmbSelect.setListIndex(0);
        ui::click(d.cmdSetColor); // cancelled: the moment colour stays
        EXPECT_EQ(d.working()[0], rgb(0, 0, 128));
        d.cmbSelect.setListIndex(19);
        EXPECT_EQ(d.pctSample.backColor, static_cast<draw::Color>(grey));
        EXPECT_EQ(s.colours.background, rgb(255, 255, 255)); // nothing stored before Ok
        ui::click(d.cmdOk);
    });
    EXPECT_EQ(s.colours.background, grey);
    EXPECT_EQ(applied, (std::vector<Colour>{grey}));
}

TEST_F(ColourDialog, okClearsTheMainWindowInTheNewBackground)
{
    ui::Form mainWindow("frmMain");
    mainWindow.surface().line(0, 0, 100, 100);
    host.respondToColourDialog(static_cast<draw::Color>(rgb(0, 0, 64)));
    host.respondTo<FrmColor2>("frmColor2", [](FrmColor2& d) {
        d.cmbSelect.setListIndex(19);
        ui::click(d.cmdSetColor);
        ui::click(d.cmdOk);
    });
    showColourSettingsDialog(s, mainWindow);
    EXPECT_EQ(mainWindow.backColor(), static_cast<draw::Color>(rgb(0, 0, 64)));
    const auto& shown = dynamic_cast<draw::RecordingSurface&>(mainWindow.surface()).primitives();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().kind, draw::Primitive::Kind::Clear);
}

TEST_F(ColourDialog, cancelDropsTheWorkingCopy)
{
    host.respondToColourDialog(static_cast<draw::Color>(rgb(1, 2, 3)));
    show([](FrmColor2& d) {
        d.cmbSelect.setListIndex(8);
        ui::click(d.cmdSetColor);
        ui::click(d.cmdCancel);
    });
    EXPECT_EQ(s.colours.groupPalette[1], rgb(0, 0, 128));
    EXPECT_TRUE(applied.empty());
}

TEST_F(ColourDialog, confirmedColoursPersistInTheSettings)
{
    host.respondToColourDialog(static_cast<draw::Color>(rgb(10, 20, 30)));
    show([](FrmColor2& d) {
        d.cmbSelect.setListIndex(17); // group 10
        ui::click(d.cmdSetColor);
        ui::click(d.cmdOk);
    });
    MemorySettingsStore settings;
    saveSettings(s, settings);
    ModelStore again = test::freshStore();
    loadSettings(again, settings);
    EXPECT_EQ(again.colours.groupPalette[10], rgb(10, 20, 30));
}

} // namespace
} // namespace kv::prepost
