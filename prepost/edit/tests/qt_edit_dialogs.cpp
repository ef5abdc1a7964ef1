// The editing dialogs on the Qt host, offscreen: the node, element and copy/move dialogs are
// rendered to PNG files in the build folder, with ink where their labels and boxes stand.
#include "platform/qt/QtHost.h"
#include "platform/qt/tests/FormSnapshot.h"
#include "platform/qt/tests/QtTestMain.h"
#include "prepost/edit/EditDialogs.h"

#include <QImage>

#include <filesystem>

using namespace kv;
using namespace kv::prepost;

int main(int argc, char** argv) { return runQtTests(argc, argv); }

namespace {

struct Model {
    ModelStore store;
    RecordingMessageSink sink;
    EditEnv env;
    Model()
    {
        env.messages = &sink;
        store.materials.count = 2;
        store.materials.name = {"", "IRON-1000", "COPPER"};
    }
};

} // namespace

TEST(EditDialogsOnQt, theNodeElementAndCopyMoveDialogsRenderToPng)
{
    qt::QtHost host;
    ui::HostScope scope(host);
    Model m;
    {
        FrmNodein d(m.store, m.env);
        d.show();
        d.Text1.setText("0.1");
        d.Text2.setText("0.25");
        d.Text3.setText("-0.05");
        EXPECT_GT(qt::testing::saveClientInk(host, d, "frmNodein.png"), 500);
        d.unload();
    }
    {
        m.store.newElement.material = 2;
        FrmElemcon d(m.store, m.env);
        d.show();
        EXPECT_TRUE(d.optType1.value());
        EXPECT_GT(qt::testing::saveClientInk(host, d, "frmElemcon.png"), 2000);
        d.unload();
    }
    {
        m.store.transform.transformKind = 2;
        m.store.transform.rotationAxisDirection = {0, 0, 1};
        m.store.transform.rotationAngle = 45;
        FrmCopymove d(m.store, m.env);
        d.show();
        EXPECT_TRUE(d.txtTheta.visible);
        EXPECT_GT(qt::testing::saveClientInk(host, d, "frmCopymove.png"), 2000);
        d.unload();
    }
}
