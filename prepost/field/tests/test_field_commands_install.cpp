// The field commands as the main window's menu items on the headless host: each opens its
// dialog; the cross-section needs more than two picked nodes and its Exit cancels the picks.
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/UserInput.h"
#include "prepost/field/FieldCommandsInstall.h"
#include "prepost/field/FrmBCal.h"
#include "prepost/field/FrmCrossSection.h"
#include "prepost/field/FrmGraphCond.h"
#include "prepost/mainwin/tests/MainWindowFixture.h"
#include "prepost/windowapi/CommandRegistry.h"
#include "prepost/windowapi/FrmInf.h"

#include <gtest/gtest.h>

#include <memory>

namespace kv::prepost {
namespace {

class FieldMenu : public mainwin::testing::MainWindowTest {
protected:
    FieldMenu()
    {
        installFieldCommands();
        start();
        // As reading a solved model leaves them.
        for (const char* item : {"mnuBCal", "mnuBgraph", "mnuGraph", "mnuCrossFlux"})
            store.window.setEnabled(item, true);
        w->syncFromModel();
    }
    ~FieldMenu() override
    {
        // The command table is global: leave it as the other tests expect it.
        for (const char* item : {"mnuBCal", "mnuGraph", "mnuCrossFlux"})
            prepost::installCommandHandler(item, nullptr);
    }
};

TEST_F(FieldMenu, pointAndLineItemsOpenTheirDialogsWithoutLeavingAPickMode)
{
    store.selection.mouseMode = 32;
    bool shown = false;
    host.respondTo<FrmBCal>("frmBCal", [&](FrmBCal& d) {
        shown = true;
        ui::click(d.cmdExit);
    });
    ui::choose(w->menu("mnuBCal"));
    EXPECT_TRUE(shown);
    host.respondTo<FrmGraphCond>("frmGraphCond", [&](FrmGraphCond& d) {
        EXPECT_EQ(d.cmdCancel.caption, "Cancel");
        EXPECT_EQ(d.txtPointNumb.text(), "20");
        ui::click(d.cmdCancel);
    });
    ui::choose(w->menu("mnuGraph"));
    EXPECT_EQ(store.selection.mouseMode, 32);
}

TEST_F(FieldMenu, crossSectionNeedsThreePicksAndItsExitCancelsThem)
{
    store.selection.pickedNodes = {0, 1, 2};
    store.selection.pickedNodeCount = 2;
    ui::choose(w->menu("mnuCrossFlux")); // nothing shown: the host would report it
    store.selection.pickedNodes = {0, 1, 2, 3};
    store.selection.pickedNodeCount = 3;
    host.respondTo<FrmCrossSection>("frmCrossSection", [](FrmCrossSection& d) { ui::click(d.cmdClose); });
    ui::choose(w->menu("mnuCrossFlux"));
    EXPECT_EQ(store.selection.pickedNodeCount, 0);
    EXPECT_FALSE(w->menu("mnuCrossFlux").enabled);
}

} // namespace
} // namespace kv::prepost
