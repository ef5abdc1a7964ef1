// The source, symmetry and condition dialogs on the Qt host, offscreen: each is shown with
// a small model and saved as a PNG into the build folder, and its Japanese texts must draw.
#include "platform/qt/QtHost.h"
#include "platform/qt/tests/FormSnapshot.h"
#include "platform/qt/tests/QtTestMain.h"
#include "prepost/edit/AnalysisConditions.h"
#include "prepost/edit/ForceConditions.h"
#include "prepost/edit/GroupSources.h"
#include "prepost/edit/SymmetryPlanes.h"
#include "prepost/edit/tests/SourcesTestSupport.h"
#include "prepost/field/FieldPointLocation.h"
#include "prepost/mainwin/main/Vorel04Program.h"
#include "prepost/windowapi/CommandRegistry.h"

#include <QImage>

#include <filesystem>

using namespace kv;
using namespace kv::prepost;
using namespace kv::prepost::testing;

int main(int argc, char** argv) { return runQtTests(argc, argv); }

namespace {

struct SourcesOnQt : ::testing::Test {
    qt::QtHost host;
    ui::HostScope scope{host};
    ModelStore store;
    RecordingMessageSink messages;
    SourcesContext ctx{store, messages, {}};

    SourcesOnQt()
    {
        addElement(store, 1, 1, 1, addBoxNodes(store, {0, 0, 0}, {0.1, 0.1, 0.1}));
        addElement(store, 1, 2, 2, addBoxNodes(store, {0.2, 0, 0}, {0.3, 0.1, 0.1}));
        store.materials.count = 2;
        store.materials.name = {"", "IRON-1000", "COPPER"};
        setVector(store.results.current, 2, {0, 0, 1e6});
        setPlanes(store, {{0, {0, 0, 0}, {1, 0, 0}}, {1, {0, 0.05, 0}, {0, 1, 0}}});
        store.analysis.convergenceValue = 0.0005;
    }
    void snapshot(ui::Form& form, const std::string& file) { qt::testing::snapshotForm(host, form, file); }
};

} // namespace

TEST_F(SourcesOnQt, sourceDialogsRender)
{
    store.selection.mouseMode = 25;
    FrmCurmagin input(ctx);
    // What the current sequence asks for group 2 with the start-up input vector.
    fillSourceInputDialog(input, {"電流入力", true, "2", "1000000", "0", "0", "1"});
    snapshot(input, "sources_frmCurmagin.png");

    store.exchangeFlag = 1;
    FrmGrVectEd editor(ctx);
    snapshot(editor, "sources_frmGrVectEd.png");
}

TEST_F(SourcesOnQt, symmetryDialogsRender)
{
    store.symmetry.nextPlaneSlot = 3;
    FrmMirror plane(ctx);
    plane.caption = "対称面 3 の設定";
    snapshot(plane, "sources_frmMirror.png");

    FrmMirrorEd editor(ctx);
    snapshot(editor, "sources_frmMirrorEd.png");
}

TEST_F(SourcesOnQt, conditionDialogsRender)
{
    FrmAnlcon analysis(ctx);
    snapshot(analysis, "sources_frmAnlcon.png");

    store.analysis.totalForce.wanted = 1;
    std::int32_t divisions = 10;
    FrmForsel kinds(ctx, divisions);
    snapshot(kinds, "sources_frmForsel.png");

    store.analysis.forceConditionWork.targets = GroupList{{0, 1}, 1, 0};
    store.analysis.forceConditionWork.sources = GroupList{{0, 2}, 1, 1};
    FrmForcon condition(ctx);
    condition.caption = forceConditionCaption(ForceKind::Total);
    snapshot(condition, "sources_frmForcon.png");
}

// The program's start-up wiring: the commands are installed, and the drawing services and
// field-point location build the symmetry image with this subsystem's builder.
TEST(SourcesInTheProgram, commandsAndTheImageBuilderAreInstalledAtStartUp)
{
    // The pick-sequence commands (mnuCurrentin, mnuMagin, mnuBound) come with the window's
    // pick targets, connected to the window itself: the program tests check them.
    const char* const menus[] = {"mnuCurrentedit", "mnuMagedit", "mnuAnlcon", "mnuMirrored"};
    // The handler table and the image builder are global: leave them empty, failed or not.
    struct Restore {
        ~Restore()
        {
            for (const auto& c : prepost::laterCommands())
                prepost::installCommandHandler(c.menu, {});
            setSymmetryImageBuilder({});
        }
    } restore;
    mainwin::installSubsystemCommands();
    for (const char* m : menus)
        EXPECT_TRUE(prepost::commandAvailable(m)) << m;

    ModelStore s;
    addElement(s, 1, 1, 1, addBoxNodes(s, {0.1, 0, 0}, {0.2, 0.1, 0.1}));
    setVector(s.results.moment, 1, {1, 2, 3});
    s.resultsValid = 1;  // the moment is this model's
    setPlanes(s, {{1, {0, 0, 0}, {1, 0, 0}}});
    mainwin::programDrawServices().buildSymmetryImages(s);
    EXPECT_EQ(s.image.elementCount, 1);

    s.image.clear();
    Point3 xyz{-0.15, 0.05, 0.05};  // inside the mirrored element
    EXPECT_EQ(LocateFieldPoint(s, xyz), FieldPointStatus::Located);
    EXPECT_EQ(s.image.valid, 1);
    expectNear(xyz, {1, -2, -3});  // the moment mirrored in an antisymmetric plane
}
