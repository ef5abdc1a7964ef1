// The result display on Qt, offscreen: the shipped example solved by Torvane, its flux-
// density arrows over the wire frame on the raster surface (as the main window paints
// them), and the scale dialog, the legend window and the force window as the user sees
// them. Each picture is written as a PNG into the build folder.
#include "prepost/results/AutoScales.h"
#include "prepost/results/FrmArwlen.h"
#include "prepost/results/FrmForceInf.h"
#include "prepost/results/FrmVectLengDisp.h"
#include "prepost/results/PrintedInsets.h"
#include "prepost/results/ResultArrows.h"

#include "ResultsTestSupport.h"
#include "prepost/view/tests/BlockModel.h"  // before Qt, which defines `slots`
#include "platform/qt/QtHost.h"
#include "platform/qt/QtSurfaces.h"
#include "platform/qt/tests/QtTestMain.h"
#include "prepost/view/MeshWireframe.h"

#include <QImage>
#include <QProcess>

#include <filesystem>

using namespace kv;
using namespace kv::prepost;

int main(int argc, char** argv) { return runQtTests(argc, argv); }

namespace {

namespace fs = std::filesystem;

fs::path pngPath(const std::string& name) { return fs::path(KV_BIN_DIR).parent_path() / ("results_" + name + ".png"); }

/// Pixels of exactly this colour.
int pixelsOf(const QImage& img, draw::Color c)
{
    const QRgb want = qt::toQColor(c).rgb() | 0xFF000000u;
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) | 0xFF000000u) == want)
                ++n;
    return n;
}

class SolvedExampleOnQt : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A folder per test: ctest runs the tests of this suite in parallel processes.
        model_ = test::solveShippedExample(test::freshResultsFolder()).value_or(fs::path{});
        ASSERT_FALSE(model_.empty()) << "the shipped example could not be solved";
        ASSERT_TRUE(test::openSolvedModel(s, model_, sink));
    }
    fs::path model_;
    RecordingMessageSink sink;
    ModelStore s;
};

TEST_F(SolvedExampleOnQt, fluxDensityArrowsOverTheWireFrame)
{
    constexpr int w = 900, h = 700;
    ASSERT_GT(s.results.flux.count, 0);
    test::fitView(s, 30, 20, 0, w * 15.0, h * 15.0, 0.75);
    s.draw.showNodes = 0;
    s.draw.showCentres = 0;
    // The automatic factor: the largest flux density a tenth of the picture wide.
    s.scales.fluxArrow = AutoArrowScale(s, s.results.flux, w * 15.0);
    ASSERT_GT(s.scales.fluxArrow, 0);
    qt::RasterSurface surface(w, h);
    RecordingMessageSink messages;
    const Canvas canvas{surface, DrawTarget::Window, messages};
    drawMeshWireframe(s, canvas);
    drawFluxArrows(s, canvas);
    EXPECT_TRUE(messages.messages.empty());
    ASSERT_TRUE(surface.image().save(QString::fromStdString(pngPath("flux_arrows").string())));
    // Every element carries a flux arrow in the flux colour (dark green).
    EXPECT_GT(pixelsOf(surface.image(), static_cast<draw::Color>(s.colours.flux)), 2000);
}

TEST_F(SolvedExampleOnQt, scaleDialogLegendAndForceWindowAsShown)
{
    qt::QtHost host;
    ui::HostScope scope(host);
    test::fitView(s, 30, 20, 0, 12000, 9000);

    FrmArwlen dialog(s);
    dialog.show();
    dialog.cmdBAuto.press();
    host.syncAll();
    ASSERT_TRUE(host.grabClient(dialog).save(QString::fromStdString(pngPath("frmArwlen").string())));
    EXPECT_NE(dialog.txtFlux.text(), "10");
    dialog.unload();

    s.scales.fluxArrow = 0.01;
    s.scales.momentArrow = 2e-8;
    s.scales.mmForceArrow = 0.05;
    FrmVectLengDisp& legend = openScaleLegendWindow(s);
    ShowScaleLegend(s);
    host.syncAll();
    const QImage shot = host.grabClient(legend);
    ASSERT_TRUE(shot.save(QString::fromStdString(pngPath("frmVectLengDisp").string())));
    EXPECT_NE(legend.lblFluxCOE.caption, "");
    EXPECT_GT(pixelsOf(shot, static_cast<draw::Color>(s.colours.flux)), 20);
    EXPECT_GT(pixelsOf(shot, static_cast<draw::Color>(s.colours.contour[8])), 100);  // the moment bar
    closeScaleLegendWindow();

    FrmForceInf forces(s);
    forces.show();
    host.syncAll();
    ASSERT_TRUE(host.grabClient(forces).save(QString::fromStdString(pngPath("frmForceInf").string())));
    EXPECT_EQ(forces.shownKind(), 2);
    forces.unload();
}

TEST_F(SolvedExampleOnQt, printedPageCarriesTheArrowsAndBothInsets)
{
    // The drawing area (12000 × 9000 twips) fitted to the printable width, as print mode 1
    // does; the insets then measure k page twips per unit, s = 1 / k units per paper twip.
    test::fitView(s, 30, 20, 0, 12000, 9000, 0.6);
    s.scales.fluxArrow = AutoArrowScale(s, s.results.flux, 12000);
    s.scales.mmForceArrow = 0.002;
    s.print.viewAngleInsetPosition = 1;
    s.print.legendInsetPosition = 3;
    const auto pdf = pngPath("page").replace_extension(".pdf");
    ui::PrintSetup setup;
    setup.outputFile = pdf.string();
    qt::PageSurface page(setup, 150);
    ASSERT_TRUE(page.isOpen());
    const double k = page.printableWidthTwips() / 12000.0;
    page.setLinearMapping(k, 0, 0);
    page.drawWidth = 3;
    RecordingMessageSink messages;
    const Canvas canvas{page, DrawTarget::Page, messages};
    drawMeshWireframe(s, canvas);
    drawFluxArrows(s, canvas);
    drawMMForceArrows(s, canvas);
    PrintViewAngleBox(s, page, 1 / k);
    PrintScaleLegend(s, page, 1 / k);
    EXPECT_TRUE(messages.messages.empty());
    ASSERT_TRUE(page.endDoc());

    QProcess render;
    const QString prefix = QString::fromStdString(pngPath("page").replace_extension("").string());
    render.start("pdftoppm", {"-png", "-r", "60", "-singlefile", QString::fromStdString(pdf.string()), prefix});
    ASSERT_TRUE(render.waitForFinished(20000));
    const QImage png(prefix + ".png");
    ASSERT_FALSE(png.isNull());
    EXPECT_GT(pixelsOf(png, static_cast<draw::Color>(s.colours.contour[16])), 10);  // the legend's bar
}

} // namespace
