// Printing on Qt, offscreen: the shipped example solved by Torvane printed to a PDF file
// (one page, all ink inside the printable area), the page set-up dialog as the user sees it,
// and the drawing area copied to the clipboard and written as a bitmap file. The pictures
// are written as PNGs into the build folder.
#include "prepost/view/tests/BlockModel.h"  // before Qt, which defines `slots`

#include "prepost/mainwin/FrmMain.h"
#include "prepost/mainwin/Redraw.h"
#include "prepost/mainwin/FrmPrintSetUp.h"
#include "prepost/mainwin/PictureExport.h"
#include "prepost/mainwin/PrintCommands.h"
#include "prepost/mainwin/Printing.h"
#include "prepost/mainwin/main/Vorel04Program.h"
#include "prepost/model/SettingsStore.h"
#include "prepost/results/tests/ResultsTestSupport.h"

#include "platform/qt/QtHost.h"
#include "platform/qt/QtSurfaces.h"
#include "platform/qt/tests/PrintDialogAnswer.h"
#include "platform/qt/tests/QtTestMain.h"
#include "platform/ui/UserInput.h"
#include "testsupport/TempFolder.h"

#include <QImage>
#include <QPrinterInfo>
#include <QProcess>

#include <algorithm>
#include <filesystem>

using namespace kv;
using namespace kv::prepost;

int main(int argc, char** argv) { return runQtTests(argc, argv); }

namespace kv::prepost::test {
void drawWireframeOnPage(ModelStore& store, draw::Surface& page, MessageSink& messages);
void drawAxesOnPage(ModelStore& store, draw::Surface& page, MessageSink& messages);
} // namespace kv::prepost::test

namespace {

namespace fs = std::filesystem;

fs::path outPath(const std::string& name) { return fs::path(KV_BIN_DIR).parent_path() / ("printing_" + name); }

bool isInk(QRgb p) { return qRed(p) < 235 || qGreen(p) < 235 || qBlue(p) < 235; }

TEST(PrintingOnQt, theSolvedExamplePrintsOnOnePageInsideThePrintableArea)
{
    const auto model = test::solveShippedExample(test::freshResultsFolder());
    ASSERT_TRUE(model) << "the shipped example could not be solved";
    ModelStore s;
    RecordingMessageSink sink;
    ASSERT_TRUE(test::openSolvedModel(s, *model, sink));
    constexpr double DW = 12000, DH = 9000;
    test::fitView(s, 30, 20, 0, DW, DH, 0.8);
    s.draw.showNodes = 0;
    s.draw.showCentres = 0;
    s.draw.showAxes = 1;
    s.scales.fluxArrow = 0.01;
    s.displayLayers = {};
    for (int l : {layer::Model, layer::MeshWireframe, layer::Flux, layer::Axes})
        s.displayLayers[static_cast<std::size_t>(l)] = 1;
    s.print.printMode = 1;
    s.print.viewAngleInsetPosition = 1;
    s.print.legendInsetPosition = 3;

    DrawServices services = mainwin::programDrawServices();
    RecordingMessageSink messages;
    services.drawMeshWireframe = [&messages](ModelStore& st, draw::Surface& page, DrawTarget) {
        test::drawWireframeOnPage(st, page, messages);
    };
    services.drawAxes = [&messages](ModelStore& st, draw::Surface& page, DrawTarget) {
        test::drawAxesOnPage(st, page, messages);
    };

    const fs::path pdf = outPath("page.pdf");
    fs::remove(pdf);
    ui::PrintSetup setup;
    setup.outputFile = pdf.string();
    {
        qt::PageSurface page(setup, 300);
        ASSERT_TRUE(page.isOpen());
        ASSERT_TRUE(drawPrintedPicture(s, services, page, printFrame(page, DW, DH, DW + 300, DH + 900)));
        ASSERT_TRUE(page.endDoc());
    }
    EXPECT_TRUE(messages.messages.empty());

    // One page, 60 pixels to the inch: the printable area lies a quarter inch (15 px) inside.
    const fs::path prefix = outPath("page");
    for (const auto& e : fs::directory_iterator(prefix.parent_path()))
        if (e.path().filename().string().rfind("printing_page-", 0) == 0)
            fs::remove(e.path());
    QProcess render;
    render.start("pdftoppm", {"-png", "-r", "60", QString::fromStdString(pdf.string()),
                              QString::fromStdString(prefix.string())});
    ASSERT_TRUE(render.waitForFinished(30000));
    int pages = 0;
    fs::path first;
    for (const auto& e : fs::directory_iterator(prefix.parent_path()))
        if (e.path().filename().string().rfind("printing_page-", 0) == 0 && e.path().extension() == ".png") {
            ++pages;
            first = e.path();
        }
    ASSERT_EQ(pages, 1);
    const QImage png(QString::fromStdString(first.string()));
    ASSERT_FALSE(png.isNull());
    EXPECT_NEAR(png.width(), 210 / 25.4 * 60, 2);
    int inside = 0, outside = 0;
    const int margin = 15 - 1;  // one pixel for the rounding of the page edges
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x)
            if (isInk(png.pixel(x, y))) {
                if (x >= margin && x < png.width() - margin && y >= margin && y < png.height() - margin)
                    ++inside;
                else
                    ++outside;
            }
    EXPECT_GT(inside, 3000);
    EXPECT_EQ(outside, 0);
}

/// The pages pdftoppm makes of a PDF file at `dpi`, read back.
std::vector<QImage> rasterise(const fs::path& pdf, int dpi)
{
    const fs::path prefix = pdf.parent_path() / (pdf.stem().string() + "-page");
    QProcess render;
    render.start("pdftoppm", {"-png", "-r", QString::number(dpi), QString::fromStdString(pdf.string()),
                              QString::fromStdString(prefix.string())});
    if (!render.waitForFinished(30000) || render.exitCode() != 0)
        return {};
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(pdf.parent_path()))
        if (e.path().filename().string().rfind(prefix.filename().string(), 0) == 0 && e.path().extension() == ".png")
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::vector<QImage> pages;
    for (const fs::path& f : files)
        pages.emplace_back(QString::fromStdString(f.string()));
    return pages;
}

/// The bounding box of the ink on a page; empty when the page is blank.
QRect inkBox(const QImage& page)
{
    QRect box;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (isInk(page.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(PrintingOnQt, thePrintCommandWritesThePdfFileChosenInItsDialog)
{
    const auto model = test::solveShippedExample(test::freshResultsFolder());
    ASSERT_TRUE(model) << "the shipped example could not be solved";
    setenv("KV_CONSOLE", "1", 1);
    qt::QtHost host;
    ui::HostScope scope(host);
    mainwin::Vorel04Program program(host, {model->string()}, KV_BIN_DIR);
    mainwin::FrmMain& w = program.frmMain;
    w.show();
    ASSERT_EQ(program.store.file.modelPath, model->string());
    ui::choose(w.menu("mnuFit"));

    // The print command as the user gives it: the menu item, the host's print dialog, a PDF file.
    const fs::path pdf = model->parent_path() / "printed view.pdf";
    fs::remove(pdf);
    PrintDialogAnswer answer(pdf.string());
    ui::choose(w.menu("mnuPrint"));
    ASSERT_TRUE(answer.answered) << "the print dialog did not come up";
    EXPECT_EQ(answer.proposedDestination.find("PDF") != std::string::npos,
              QPrinterInfo::availablePrinterNames().isEmpty())
        << "without a printer the dialog proposes the PDF file, with one the printer: "
        << answer.proposedDestination;
    EXPECT_GE(answer.entries, 1);
    // The file proposed is the model's, beside it, whatever folder the program started in.
    ASSERT_NE(fs::current_path(), model->parent_path());
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        EXPECT_EQ(answer.proposedFile, (model->parent_path() / (model->stem().string() + ".pdf")).string());
    }
    ASSERT_TRUE(fs::exists(pdf)) << "no PDF file was written";
    EXPECT_EQ(mainwin::mainPrintSetup().outputFile, pdf.string());

    // One A4 page; the picture is the window's drawing area at the screen's scale, centred on
    // the paper (the print mode of a new model), and nothing else is on the page.
    constexpr int dpi = 60;
    const std::vector<QImage> pages = rasterise(pdf, dpi);
    ASSERT_EQ(pages.size(), 1u);
    const QImage& page = pages.front();
    ASSERT_TRUE(page.save(QString::fromStdString(outPath("view_through_dialog.png").string())));
    EXPECT_NEAR(page.width(), 210 / 25.4 * dpi, 2);
    const QRect ink = inkBox(page);
    ASSERT_FALSE(ink.isEmpty()) << "the printed page is blank";
    const auto pagePx = [dpi](double twips) { return twips / 1440 * dpi; };
    const double winW = w.width(), winH = w.height();
    const double paperW = 210 * 56.7, paperH = 297 * 56.7;
    const QRectF expected(pagePx(360 + (paperW - winW) / 2), pagePx(360 + (paperH - winH) / 2),
                          pagePx(w.clientWidth()), pagePx(w.clientHeight()));
    EXPECT_TRUE(expected.adjusted(-2, -2, 2, 2).contains(QRectF(ink)))
        << "ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height() << " outside the window's place";
    EXPECT_GT(ink.width(), expected.width() / 4) << "the model is a dot on the page";

    // The next print proposes the same file again.
    fs::remove(pdf);
    PrintDialogAnswer again(pdf.string());
    ui::choose(w.menu("mnuPrint"));
    ASSERT_TRUE(again.answered);
    EXPECT_NE(again.proposedDestination.find("PDF"), std::string::npos);
    EXPECT_EQ(again.proposedFile, pdf.string());
    EXPECT_TRUE(fs::exists(pdf));

    // The model saved under another name in another folder: its own file is proposed there,
    // not the last model's.
    const fs::path elsewhere = model->parent_path() / "copies";
    fs::create_directories(elsewhere);
    const std::string kept = program.store.file.modelPath;
    program.store.file.modelPath = (elsewhere / "second.kdf").string();
    PrintDialogAnswer other((elsewhere / "second.pdf").string());
    ui::choose(w.menu("mnuPrint"));
    ASSERT_TRUE(other.answered);
    EXPECT_EQ(other.proposedFile, (elsewhere / "second.pdf").string());
    program.store.file.modelPath = kept;

    // The page set-up preview shows that page: the model's lines inside the picture's
    // rectangle, where a preview without the picture has only the rectangle's flat fill.
    const auto darkInPreview = [&host](FrmPrintSetUp& d) {
        d.show();
        host.syncAll();
        const QImage shot = dynamic_cast<qt::RasterSurface&>(d.pctPreView.surface()).image();
        const PreviewRect r = d.modelRect();
        const draw::Surface& s = d.pctPreView.surface();
        int dark = 0;
        for (int y = int(s.toDeviceY(r.top)) + 2; y < int(s.toDeviceY(r.bottom())) - 2; ++y)
            for (int x = int(s.toDeviceX(r.left)) + 2; x < int(s.toDeviceX(r.right())) - 2; ++x)
                dark += qGray(shot.pixel(x, y)) < 160;
        return std::pair{dark, shot};
    };
    FrmPrintSetUp withPicture(program.store, mainwin::mainPrintSetup(), w.clientWidth(), w.clientHeight(), {},
                              {&w.services(), w.width(), w.height()});
    const auto [dark, shot] = darkInPreview(withPicture);
    ASSERT_TRUE(shot.save(QString::fromStdString(outPath("preview_with_picture.png").string())));
    EXPECT_GT(dark, 20) << "the preview does not show the model";
    withPicture.unload();
    FrmPrintSetUp plain(program.store, mainwin::mainPrintSetup(), w.clientWidth(), w.clientHeight());
    const auto [plainDark, plainShot] = darkInPreview(plain);
    ASSERT_TRUE(plainShot.save(QString::fromStdString(outPath("preview_without_picture.png").string())));
    EXPECT_EQ(plainDark, 0);
    plain.unload();

    program.store.file.modelModified = 0;
    w.unload();
}

TEST(PrintingOnQt, pageSetUpDialogAsShown)
{
    qt::QtHost host;
    ui::HostScope scope(host);
    ModelStore s;
    s.print.printMode = 2;
    s.print.printScale = 0.8;
    s.print.viewAngleInsetPosition = 1;
    s.print.legendInsetPosition = 3;
    ui::PrintSetup setup;
    FrmPrintSetUp d(s, setup, 12000, 8000);
    d.show();
    host.syncAll();
    // A drag of the rectangle's right edge under way: the dotted outline shows.
    const PreviewRect r = d.modelRect();
    d.pctPreView.onMouseDown(ui::MouseEvent{ui::button::Left, 0, r.right(), r.top + r.height / 2});
    d.pctPreView.onMouseMove(ui::MouseEvent{ui::button::Left, 0, r.right() + 2500, r.top + r.height / 2});
    host.syncAll();
    const QImage shot = host.grabClient(d);
    ASSERT_TRUE(shot.save(QString::fromStdString(outPath("frmPrintSetUp.png").string())));
    EXPECT_TRUE(d.outlineShown());
    d.pctPreView.onMouseUp(ui::MouseEvent{ui::button::Left, 0, r.right() + 2500, r.top + r.height / 2});
    EXPECT_NEAR(d.modelRect().width, r.width + 2500, 1e-6);
    // The white sheet fills 95 % of the preview's height (A4 portrait).
    int white = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            white += shot.pixel(x, y) == qRgb(255, 255, 255);
    EXPECT_GT(white, 1000);
    d.unload();
}

TEST(PrintingOnQt, drawingAreaToClipboardAndBitmapFile)
{
    solver::testing::TempFolder dir;
    qt::QtHost host;
    ui::HostScope scope(host);
    ModelStore s;
    MemorySettingsStore settings;
    mainwin::FrmMain w(s, ProgramEnvironment{KV_BIN_DIR}, settings);
    w.show();
    host.syncAll();
    const double tb = s.app.toolbarShown ? w.Toolbar1.height : 0.0;
    // A red square just below the toolbar: the copy starts at the toolbar's lower edge.
    w.surface().box(0, tb, 300, tb + 300, draw::rgb(255, 0, 0), true);
    mainwin::copyToClipboardCommand(w);
    const auto clip = host.clipboardImage();
    ASSERT_TRUE(clip);
    const CopyRegion region = drawingAreaRegion({w.clientWidth(), w.clientHeight(), 0, 0, tb,
                                                 s.app.statusBarShown ? w.pctStatus.clientHeightPx() * 15.0 : 0.0});
    EXPECT_EQ(clip->width, region.cx);
    EXPECT_EQ(clip->height, region.cy);
    EXPECT_EQ(clip->at(5, 5), draw::rgb(255, 0, 0));
    EXPECT_NE(clip->at(40, 40), draw::rgb(255, 0, 0));

    // The file is written from the window: what the clipboard holds stays.
    draw::Image other(7, 5, draw::rgb(0, 0, 255));
    host.setClipboardImage(other);
    const auto picture = copyDrawingArea(w.surface(), region);
    ASSERT_TRUE(picture);
    const fs::path bmp = dir.path() / "area.bmp";
    ASSERT_TRUE(writeBitmapFile(*picture, bmp));
    const QImage back(QString::fromStdString(bmp.string()));
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.width(), region.cx);
    EXPECT_EQ(back.pixel(5, 5) & 0xFFFFFF, 0xFF0000u);
    ASSERT_TRUE(back.save(QString::fromStdString(outPath("bmp_export.png").string())));
    ASSERT_TRUE(host.clipboardImage());
    EXPECT_EQ(host.clipboardImage()->width, 7);
    w.unload();
}

TEST(PrintingOnQt, theProgramInstallsTheCommands)
{
    setenv("KV_CONSOLE", "1", 1);
    qt::QtHost host;
    ui::HostScope scope(host);
    mainwin::Vorel04Program program(host, {}, KV_BIN_DIR);
    program.frmMain.show();
    host.syncAll();
    for (const char* m : {"mnuPrint", "mnuPrintSetUp", "mnuClip", "mnuImgSave"})
        EXPECT_TRUE(program.frmMain.menu(m).enabled) << m;
    EXPECT_TRUE(program.frmMain.Toolbar1.button("print")->enabled);
    program.frmMain.unload();
}

} // namespace
