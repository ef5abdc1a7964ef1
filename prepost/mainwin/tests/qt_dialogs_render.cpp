// The information, material-file and customisation dialogs on the Qt host, offscreen: each
// is shown with a small model and saved as a PNG into the build folder; its Japanese texts
// must draw. The program's start-up wiring makes their commands usable.
#include "platform/qt/QtHost.h"
#include "platform/qt/tests/FormSnapshot.h"
#include "platform/qt/tests/QtTestMain.h"
#include "prepost/mainwin/DialogsCommands.h"
#include "prepost/mainwin/FrmCustom.h"
#include "prepost/mainwin/FrmInfoDialogs.h"
#include "prepost/mainwin/FrmIniset.h"
#include "prepost/mainwin/main/Vorel04Program.h"
#include "prepost/model/SettingsStore.h"
#include "prepost/windowapi/CommandRegistry.h"

#include <QImage>

#include <filesystem>

using namespace kv;
using namespace kv::mainwin;

int main(int argc, char** argv) { return runQtTests(argc, argv); }

namespace {

struct DialogsOnQt : ::testing::Test {
    qt::QtHost host;
    ui::HostScope scope{host};
    prepost::ModelStore store;
    prepost::RecordingMessageSink messages;
    prepost::MemorySettingsStore settings;
    DialogsContext context{store, prepost::ProgramEnvironment{KV_BIN_DIR}, settings, messages, {}, {}};

    DialogsOnQt()
    {
        store.nodes.resize(1);
        store.nodes.count = 1;
        store.nodes.x[1] = 0.1;
        store.nodes.y[1] = -0.025;
        store.nodes.z[1] = 1.5e-7;
        store.elements.resize(1);
        store.elements.count = 1;
        store.elements.group[1] = 3;
        store.elements.material[1] = 1;
        store.elements.type[1] = 1;
        store.materials.count = 1;
        store.materials.name = {"", "IRON-1000"};
        store.materials.kind = {0, 1};
        auto vec = [](prepost::VectorSet& s, double x, double y, double z) {
            s.count = 1;
            s.x = {0, x};
            s.y = {0, y};
            s.z = {0, z};
            s.present = {0, 1};
        };
        vec(store.results.moment, 812345.6, -1234.5, 0.5);
        vec(store.results.flux, 1.02, 0.013, -4.2e-5);
        vec(store.results.totalForce, 12.5, -0.75, 3e-3);
        store.results.permeability = {1, {0, 0.00125663}, {0, 1}};
        store.selection.pickedElements = {0, 1};
        store.selection.pickedElementCount = 1;
        store.selection.pickedNodes = {0, 1};
        store.selection.pickedNodeCount = 1;
        store.materialFiles.userFiles = {"", "/home/user/materials/magnets.kmf", "/home/user/materials/steel.kmf"};
        store.materialFiles.userFileCount = 2;
        store.materialFiles.modelFiles = {"", "/home/user/models/coil-copper.kmf"};
        store.materialFiles.modelFileCount = 1;
    }
    void snapshot(ui::Form& form, const std::string& file) { qt::testing::snapshotForm(host, form, file); }
};

} // namespace

TEST_F(DialogsOnQt, informationDialogsRender)
{
    FrmEleinf element(store);
    snapshot(element, "frmEleinf.png");
    FrmNodeinf node(store);
    snapshot(node, "frmNodeinf.png");
}

TEST_F(DialogsOnQt, materialFileDialogsRender)
{
    FrmIniset iniset(context);
    snapshot(iniset, "frmIniset.png");
    FrmMdlMtrl model(context);
    snapshot(model, "frmMdlMtrl.png");
}

TEST_F(DialogsOnQt, customisationDialogRenders)
{
    store.recent.maximum = 9;
    store.selection.nodeTolerance = 1e-12;
    FrmCustom custom(store, messages, {}, [] {});
    snapshot(custom, "frmCustom.png");
}

TEST(DialogsWiring, theProgramsStartUpMakesTheFiveCommandsUsable)
{
    const char* names[] = {"mnuElemhlp", "mnuNodepos", "mnuModelMaterialFile", "mnuIniset", "mnuCustom"};
    std::vector<prepost::CommandHook> before;
    for (const prepost::LaterCommand& c : prepost::laterCommands())
        before.push_back(c.handler);
    installSubsystemCommands();
    for (const char* n : names)
        EXPECT_TRUE(prepost::commandAvailable(n)) << n;
    // Restore the global table as it was.
    std::size_t i = 0;
    for (const prepost::LaterCommand& c : prepost::laterCommands())
        prepost::installCommandHandler(c.menu, before[i++]);
}
