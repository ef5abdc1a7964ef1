// The editing dialogs on the Qt host, offscreen: the node, element and copy/move dialogs are
// rendered to PNG files in the build folder, with ink where their labels and boxes stand.
#include "platform/qt/QtHost.h"
#include "platform/qt/tests/QtTestMain.h"
#include "prepost/edit/EditDialogs.h"

#include <QImage>

#include <filesystem>

using namespace kv;
using namespace kv::prepost;

int main(int argc, char** argv) { return runQtTests(argc, argv); }

namespace {

/// Saves the form's client area and returns how many pixels differ from its corner colour.
int shoot(qt::QtHost& host, ui::Form& form, const char* file)
{
    const QImage shot = host.grabClient(form);
    const std::filesystem::path png = std::filesystem::path(KV_TEST_TMP) / file;
    std::filesystem::create_directories(png.parent_path());
    EXPECT_TRUE(shot.save(QString::fromStdString(png.string()))) << png;
    const QRgb paper = shot.pixel(shot.width() - 2, shot.height() - 2);
    int ink = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            ink += shot.pixel(x, y) != paper;
    return ink;
}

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
        EXPECT_GT(shoot(host, d, "frmNodein.png"), 500);
        d.unload();
    }
    {
        m.store.newElement.material = 2;
        FrmElemcon d(m.store, m.env);
        d.show();
        EXPECT_TRUE(d.optType1.value());
        EXPECT_GT(shoot(host, d, "frmElemcon.png"), 2000);
        d.unload();
    }
    {
        m.store.transform.transformKind = 2;
        m.store.transform.rotationAxisDirection = {0, 0, 1};
        m.store.transform.rotationAngle = 45;
        FrmCopymove d(m.store, m.env);
        d.show();
        EXPECT_TRUE(d.txtTheta.visible);
        EXPECT_GT(shoot(host, d, "frmCopymove.png"), 2000);
        d.unload();
    }
}
