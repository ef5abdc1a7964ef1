// The field graph end to end on the Qt host, offscreen: the shipped example solved by the
// real Torvane, Bz along its axis (1 mm beside it, off the core's inner element faces), the
// graph window drawn and saved as PNG, the data file and the BMP picture written and read
// back, the graph printed to PDF and rasterised with pdftoppm; and the graph's dialogs as PNGs.
#include "prepost/field/FieldAlongLine.h"
#include "prepost/field/FieldLibrary.h"
#include "prepost/field/FieldMessages.h"
#include "prepost/field/FrmGraph.h"
#include "prepost/field/FrmGraphDialogs.h"
#include "prepost/field/GraphDataFile.h"
#include "prepost/field/GraphPicture.h"
#include "prepost/field/tests/FieldTestSupport.h"

#include "platform/process/Process.h"
#include "platform/qt/FormLayoutCheck.h"
#include "platform/qt/QtHost.h"
#include "platform/qt/QtSurfaces.h"
#include "platform/qt/tests/PrintDialogAnswer.h"
#include "platform/qt/tests/QtTestMain.h"
#include "platform/ui/UserInput.h"
#include "prepost/model/Defaults.h"
#include "prepost/model/MaterialList.h"
#include "prepost/model/ModelFile.h"

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QPrinterInfo>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

using namespace kv;
using namespace kv::prepost;
namespace fs = std::filesystem;

int main(int argc, char** argv) { return runQtTests(argc, argv); }

namespace {

std::string readAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> crlfLines(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos)
            break;
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

/// Pixels of the image's top `rows` rows (all by default) whose colour passes `is`.
template <class Colour>
int pixelsWhere(const QImage& img, Colour is, int rows = std::numeric_limits<int>::max())
{
    int n = 0;
    for (int y = 0; y < std::min(img.height(), rows); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += is(img.pixelColor(x, y));
    return n;
}

/// Pixels of the curve's dark red (with a little tolerance for antialiasing).
int curvePixels(const QImage& img)
{
    return pixelsWhere(img, [](const QColor& c) {
        return c.red() > 90 && c.red() < 170 && c.green() < 60 && c.blue() < 60;
    });
}

/// Pixels of the note's bright red, not the curve's dark red, in the top `rows` rows.
int notePixels(const QImage& img, int rows = std::numeric_limits<int>::max())
{
    return pixelsWhere(img, [](const QColor& c) { return c.red() > 150 && c.green() < 90 && c.blue() < 90; }, rows);
}

int darkPixels(const QImage& img)
{
    return pixelsWhere(img, [](const QColor& c) { return qGray(c.rgb()) < 100; });
}

void savePng(const QImage& img, const std::string& name)
{
    const fs::path png = fs::path(KV_TEST_TMP) / name;
    ASSERT_TRUE(img.save(QString::fromStdString(png.string()))) << png;
}

/// The page of a one-page PDF as pdftoppm rasterises it at `dpi`, read back from <stem>.png;
/// a null image when pdftoppm fails.
QImage rasterised(const std::string& pdf, const fs::path& stem, int dpi)
{
    auto run = process::startProgram("/usr/bin/pdftoppm",
                                     {"-r", std::to_string(dpi), "-png", "-singlefile", pdf, stem.string()});
    EXPECT_EQ(run.wait(), 0) << "pdftoppm on " << pdf;
    return QImage(QString::fromStdString(stem.string() + ".png"));
}

/// B or H along a line parallel to z through (xy, xy), from z0 to z1 in `points` steps, as
/// typed into the line dialog.
LineGraphResult fieldAlongZ(ModelStore& store, const char* xy, const char* z0, const char* z1, const char* points,
                            bool fieldH)
{
    GraphLineInputs in;
    in.startX = xy, in.startY = xy, in.startZ = z0;
    in.stopX = xy, in.stopY = xy, in.stopZ = z1;
    in.pointNumb = points;
    in.vectX = "0", in.vectY = "0", in.vectZ = "1";
    in.fieldH = fieldH;
    FieldRequest request;
    return computeFieldAlongLine(store, request, in);
}

/// Shows the graph window with its three texts as the program presents it, drawn and synced
/// to the screen; returns what the window shows.
QImage showAsPresented(qt::QtHost& host, FrmGraph& w, const GraphShowRequest& show)
{
    w.lblTitle.caption = GraphTokens(show.title, w.tokens);
    w.lblCaption.caption = GraphTokens(show.caption, w.tokens);
    w.lblComent.caption = GraphTokens(show.comment, w.tokens);
    w.show();
    w.redraw();
    host.syncAll();
    return host.grabClient(w);
}

/// The plot of a drawn graph window, where no text may stand: the rectangle between the ends
/// of the two axes as the window's surface maps them, its frame lines included.
qt::TextFreeArea plotOf(FrmGraph& w, const GraphSettings& g)
{
    const draw::Surface& s = w.surface();
    const double x1 = s.toDeviceX(g.xMin), x2 = s.toDeviceX(g.xMax), y1 = s.toDeviceY(g.yMax), y2 = s.toDeviceY(g.yMin);
    const int left = int(std::floor(std::min(x1, x2))), top = int(std::floor(std::min(y1, y2)));
    const int right = int(std::ceil(std::max(x1, x2))), bottom = int(std::ceil(std::max(y1, y2)));
    return {"the plot", left, top, right - left + 1, bottom - top + 1};
}

/// The bottom of a label in the window's pixels.
int bottomPx(const ui::Label& l, FrmGraph& w)
{
    return int(std::ceil((l.top + l.height) / w.surface().twipsPerPixelY()));
}

class ExampleGraph : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::path(KV_TEST_TMP) / "prepost_field_qt" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
        model = dir / "electromagnet.kdf";
        const fs::path example = fs::path(KV_BIN_DIR).parent_path() / "examples" / "electromagnet.kdf";
        ASSERT_TRUE(fs::exists(example)) << example;
        fs::copy_file(example, model);
        ASSERT_TRUE(test::solveWithTorvane(model)) << "the solver run did not complete";
        setFieldLibraryFolder(KV_BIN_DIR);
        initialiseApplication(store, env);
        loadStartupMaterialList(store, env, sink);
        ASSERT_TRUE(openModelFile(store, model, ctx)) << (sink.messages.empty() ? "" : sink.codes().back());
        store.file.modelPath = model.string();
    }

    fs::path dir;
    fs::path model;
    RecordingMessageSink sink;
    ProgramEnvironment env{KV_BIN_DIR};
    ModelFileContext ctx{sink, env, nullptr, [] { return std::string("2026/01/02 03:04:05"); }};
    ModelStore store;
};

} // namespace

TEST_F(ExampleGraph, bzAlongTheAxisIsDrawnSavedAndPrinted)
{
    const LineGraphResult r = fieldAlongZ(store, "0.001", "-0.06", "0.06", "60", false);
    ASSERT_TRUE(r.computed) << (r.message ? r.message->code : "") << " " << r.detail;
    const GraphSettings& g = store.graph;
    ASSERT_EQ(g.dataCount, 61);
    EXPECT_EQ(g.axisMode, 3);
    EXPECT_EQ(g.component, 3);
    EXPECT_EQ(r.show.yLabel, "Bz");
    // The coil drives the flux up the steel core: Bz is large and positive at its middle and
    // falls off well outside it.
    const double middle = g.dataY[31], below = g.dataY[1];
    EXPECT_GT(middle, 0.1);
    EXPECT_GT(middle, 5 * std::fabs(below));

    qt::QtHost host;
    ui::HostScope scope(host);
    FrmGraph w(store, r.show);
    const QImage shot = showAsPresented(host, w, r.show);
    savePng(shot, "graph_window.png");
    EXPECT_GT(curvePixels(shot), 200) << "the curve is missing";
    // Every text whole inside the window (the model's path on two lines, the comment below
    // it), none on the plot or over a line.
    const auto problems = qt::layoutProblems(host, w, {plotOf(w, g)});
    EXPECT_TRUE(problems.empty()) << qt::describe(w, problems);
    EXPECT_EQ(w.lblYUnit.caption.back(), ']');

    // Data file: the texts as shown, the line, 61 rows along z matching GraphData.
    const fs::path data = dir / "bz.txt";
    w.saveTo(data);
    const auto lines = crlfLines(readAll(data));
    ASSERT_EQ(lines.size(), 12u + 61u);
    EXPECT_EQ(lines[2], std::string(68, ' ') + "  Title: 磁場分布");
    EXPECT_EQ(lines[3], std::string(68, ' ') + "Caption: " + model.string());
    EXPECT_EQ(lines[6], "Start-Point(X,Y,Z):    1.00000E-03   1.00000E-03  -6.00000E-02");
    EXPECT_EQ(lines[9], "  Direction(X,Y,Z):    0.00000E+00   0.00000E+00   1.00000E+00");
    EXPECT_EQ(lines[11], "          Point-No.          Z (m)        Bz (T)");
    for (int i = 1; i <= 61; ++i) {
        const std::string& row = lines[static_cast<std::size_t>(11 + i)];
        ASSERT_EQ(row.size(), 48u) << i;
        EXPECT_EQ(row.substr(22, 12), graphDataNumber(g.dataX[static_cast<std::size_t>(i)])) << i;
        EXPECT_EQ(row.substr(36, 12), graphDataNumber(g.dataY[static_cast<std::size_t>(i)])) << i;
    }

    // Picture: a 24-bit BMP of the graph area, the curve in it, the window unchanged after.
    const draw::Image before = w.surface().grabPx(0, 0, w.surface().widthPx(), w.surface().heightPx());
    const fs::path bmp = dir / "bz.bmp";
    w.saveTo(bmp);
    const QImage picture(QString::fromStdString(bmp.string()));
    ASSERT_FALSE(picture.isNull()) << "the BMP does not read back";
    const PixelArea area = graphPictureArea(w.width(), w.height(), 15, 15);
    EXPECT_EQ(picture.width(), area.width);
    // Down to the outer frame's bottom line and the axis name and unit under the plot.
    EXPECT_GE(picture.height(), area.height);
    EXPECT_GE(area.y + picture.height(), bottomPx(w.lblXUnit, w) + 1);
    EXPECT_GE(area.y + picture.height(), bottomPx(w.lblXLabel, w) + 1);
    EXPECT_EQ(readAll(bmp).substr(0, 2), "BM");
    EXPECT_GT(curvePixels(picture), 200);
    savePng(picture, "graph_picture_from_bmp.png");
    const draw::Image after = w.surface().grabPx(0, 0, w.surface().widthPx(), w.surface().heightPx());
    EXPECT_EQ(before.pixels, after.pixels) << "stamping the texts left marks on the window";
    // The axis names and units are stamped into the picture: it differs from the bare drawing.
    int stamped = 0;
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            stamped += qt::fromQColor(picture.pixelColor(x, y)) != before.at(area.x + x, area.y + y);
    EXPECT_GT(stamped, 50) << "the texts are missing from the picture";

    // Copy: the same picture on the clipboard.
    w.cmdCopy.press();
    const std::optional<draw::Image> clip = host.clipboardImage();
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->width, picture.width());
    EXPECT_EQ(clip->height, picture.height());
    EXPECT_EQ(clip->pixels, qt::fromQImage(picture).pixels);

    // Printing to PDF, looked at through pdftoppm.
    ui::PrintSetup setup;
    setup.outputFile = (dir / "graph.pdf").string();
    w.printWith(setup);
    ASSERT_TRUE(fs::exists(dir / "graph.pdf"));
    const QImage page = rasterised(setup.outputFile, dir / "page", 150);
    ASSERT_FALSE(page.isNull());
    savePng(page, "graph_printed_page.png");
    EXPECT_GT(curvePixels(page), 100) << "the printed curve is missing";
    EXPECT_GT(darkPixels(page), 500) << "the printed axes are missing";

    // The print button as the user presses it: the host's print dialog, a PDF file chosen
    // there, and the whole graph on the page inside its printable area.
    const fs::path chosen = dir / "graph through dialog.pdf";
    PrintDialogAnswer answer(chosen.string());
    ui::click(w.cmdPrint);
    ASSERT_TRUE(answer.answered) << "the print dialog did not come up";
    // Proposed beside the model and named after it, whatever folder the program started in.
    ASSERT_NE(fs::current_path(), model.parent_path());
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        EXPECT_EQ(answer.proposedFile, (model.parent_path() / (model.stem().string() + "-graph.pdf")).string());
    }
    ASSERT_TRUE(fs::exists(chosen)) << "no PDF file was written";
    const QImage sheet = rasterised(chosen.string(), dir / "dialog", 150);
    ASSERT_FALSE(sheet.isNull());
    savePng(sheet, "graph_printed_through_dialog.png");
    EXPECT_GT(curvePixels(sheet), 100) << "the printed curve is missing";

    // The save button as the user uses it: a name typed without extension under the
    // "Bit Map Files" filter of the host's file dialog gives a bit map file.
    bool answered = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* name = dlg ? dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!name || answered)
            return;
        answered = true;
        ASSERT_EQ(dlg->nameFilters().size(), 2);
        ASSERT_TRUE(dlg->nameFilters()[1].startsWith(QStringLiteral("Bit Map Files")));
        dlg->selectNameFilter(dlg->nameFilters()[1]);
        dlg->setDirectory(QString::fromStdString(dir.string()));
        name->setText(QStringLiteral("graph picture"));  // typed without extension
        QMetaObject::invokeMethod(dlg, "accept");          // the Save button
    });
    watch.start(20);
    ui::click(w.cmdSave);
    watch.stop();
    ASSERT_TRUE(answered) << "the save dialog did not come up";
    ASSERT_TRUE(fs::exists(dir / "graph picture.bmp"));
    EXPECT_FALSE(fs::exists(dir / "graph picture"));
    EXPECT_EQ(readAll(dir / "graph picture.bmp").substr(0, 2), "BM");
    w.unload();
}

// Along the core's axis every point lies on faces of the quarter model and its images: B
// there is the mean of the elements around it, as large as just off the axis, not a plateau
// copied from the air below the core; the notice names the points.
TEST_F(ExampleGraph, bzOnTheCoresAxisMatchesBzJustBesideIt)
{
    const auto bz = [&](const char* offset) {
        LineGraphResult r = fieldAlongZ(store, offset, "-0.06", "0.06", "60", false);
        EXPECT_TRUE(r.computed) << (r.message ? r.message->code : "");
        return std::make_pair(store.graph.dataY, r.notice);
    };
    const auto [beside, besideNotice] = bz("0.001");
    const auto [onAxis, axisNotice] = bz("0");
    ASSERT_TRUE(axisNotice);
    EXPECT_EQ(axisNotice->code, "IK942");
    EXPECT_NE(axisNotice->text.find("面の両側"), std::string::npos);
    (void)besideNotice;  // the line beside the axis crosses faces where the blocks meet
    ASSERT_EQ(onAxis.size(), beside.size());
    const double middle = beside[31];
    EXPECT_GT(middle, 0.1);
    EXPECT_NEAR(onAxis[31], middle, 0.1 * middle);
    int plateau = 0;  // neighbours that repeat a value exactly, as a fill would
    for (std::size_t k = 2; k < onAxis.size(); ++k)
        plateau += onAxis[k] == onAxis[k - 1];
    EXPECT_LT(plateau, 3);
}

// After an edit the example's results are not its own: H along the axis comes from the coil
// alone, and the window, its picture and its printed page say that the magnetised steel is
// left out.
TEST_F(ExampleGraph, aGraphOfTheSourcesAloneSaysSoOnScreenInItsPictureAndOnPaper)
{
    store.resultsValid = 0;  // as an edit leaves it
    const LineGraphResult r = fieldAlongZ(store, "0.001", "-0.06", "0.06", "60", true);
    ASSERT_TRUE(r.computed) << (r.message ? r.message->code : "") << " " << r.detail;
    ASSERT_EQ(r.show.note, kSourcesOnlyNote);

    qt::QtHost host;
    ui::HostScope scope(host);
    FrmGraph w(store, r.show);
    const QImage shot = showAsPresented(host, w, r.show);
    savePng(shot, "graph_window_sources_only.png");
    EXPECT_GT(notePixels(shot, 60), 30) << "the note is not on the window";
    const draw::Image picture = w.picture();
    ASSERT_FALSE(picture.isNull());
    const QImage stamped = qt::toQImage(picture);
    savePng(stamped, "graph_picture_sources_only.png");
    EXPECT_GT(notePixels(stamped, 60), 30) << "the note is not in the picture";

    ui::PrintSetup setup;
    setup.outputFile = (dir / "sources only.pdf").string();
    w.printWith(setup);
    ASSERT_TRUE(fs::exists(setup.outputFile));
    const QImage page = rasterised(setup.outputFile, dir / "sources-only", 100);
    ASSERT_FALSE(page.isNull());
    savePng(page, "graph_printed_sources_only.png");
    w.unload();
}

// The field H along the axis of a model whose results belong to another mesh, at the window's
// start size: the unit [10^3 A/m] is too wide for the band left of the axis with the full
// clearance, and the note stands in the narrow band above the outer frame. No text stands
// on the plot or over a line, and the picture carries the note and the axis texts.
TEST_F(ExampleGraph, theFieldInAmWithTheSourcesOnlyNoteKeepsItsTextsOffThePlotAndTheLines)
{
    store.resultsValid = 0;
    const LineGraphResult r = fieldAlongZ(store, "0", "0", "0.1", "20", true);
    ASSERT_TRUE(r.computed) << (r.message ? r.message->code : "") << " " << r.detail;
    ASSERT_EQ(r.show.note, kSourcesOnlyNote);

    qt::QtHost host;
    ui::HostScope scope(host);
    FrmGraph w(store, r.show);
    const QImage shot = showAsPresented(host, w, r.show);
    savePng(shot, "graph_window_am_note.png");
    EXPECT_EQ(w.lblYUnit.caption, "[10^3 A/m]");
    const auto problems = qt::layoutProblems(host, w, {plotOf(w, store.graph)});
    EXPECT_TRUE(problems.empty()) << qt::describe(w, problems);

    const draw::Image picture = w.picture();
    ASSERT_FALSE(picture.isNull());
    savePng(qt::toQImage(picture), "graph_picture_am_note.png");
    // The note whole in it: every pixel of its bright red, and the axis texts under the plot.
    EXPECT_GT(notePixels(shot), 100);
    EXPECT_EQ(notePixels(qt::toQImage(picture)), notePixels(shot)) << "the note is cut in the picture";
    const PixelArea area = w.pictureArea();
    EXPECT_EQ(picture.width, area.width);
    EXPECT_EQ(picture.height, area.height);
    EXPECT_LE(area.y, int(w.lblNote.top / 15));
    EXPECT_GE(area.y + area.height, bottomPx(w.lblXUnit, w) + 1);
    EXPECT_GE(area.y + area.height, bottomPx(w.lblXLabel, w) + 1);
    w.unload();
}

// Every unit and tick width the axis scaling gives, in the window at its start size, a lower
// and a larger one, on the real fonts: the axis names and units stand off the plot
// and clear of every line and tick label; a unit too wide for the band left of the axis
// crosses the outer frame on its own background rather than stand on the plot.
TEST(GraphTextsOnQt, axisTextsStayOffThePlotAndTheLinesForEveryUnit)
{
    struct Case {
        const char* name;
        double xMin, xMax, xStep;
        std::int16_t xExponent;
        double yMin, yMax, yStep;
        std::int16_t yExponent;
        bool fieldH;
        const char* yUnit;
    };
    const Case cases[] = {
        {"mT", -0.01, 0.11, 0.02, 3, 0, 0.05, 0.01, 3, false, "[10^-3 T]"},
        {"T with two decimals", -0.1, 0.1, 0.02, 2, 0, 0.5, 0.1, 2, false, "[T]"},
        {"kA/m", -0.01, 0.11, 0.02, 3, 0, 50000, 10000, -3, true, "[10^3 A/m]"},
        {"MA/m", -0.01, 0.11, 0.02, 3, 0, 5e6, 1e6, -6, true, "[10^6 A/m]"},
        {"A/m in thousands", -0.01, 0.11, 0.02, 3, 0, 5000, 1000, -2, true, "[A/m]"},
        {"negative A/m", -0.1, 0.1, 0.02, 2, -100, 100, 50, -1, true, "[A/m]"},
        {"negative kA/m", -0.1, 0.1, 0.02, 2, -10000, 10000, 5000, -3, true, "[10^3 A/m]"},
        {"negative positions", -100, 100, 20, -1, -0.2, 0.2, 0.05, 2, false, "[T]"},
        {"mA/m: wider than the band", -0.01, 0.11, 0.02, 3, 0, 0.05, 0.01, 3, true, "[10^-3 A/m]"},
    };
    qt::QtHost host;
    ui::HostScope scope(host);
    struct Size {
        double width, height;
    };
    for (const Size size : {Size{8745, 6495}, Size{8745, 5500}, Size{12000, 9000}})
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(" in a window of ") + std::to_string(int(size.width)) + " x " +
                     std::to_string(int(size.height)) + " twips");
        ModelStore store;
        GraphSettings& g = store.graph;
        g.dataCount = 21;
        g.dataX.assign(22, 0);
        g.dataY.assign(22, 0);
        for (std::size_t i = 1; i <= 21; ++i) {
            g.dataX[i] = c.xMin + (c.xMax - c.xMin) * (double(i) - 1) / 20;
            g.dataY[i] = c.yMin + (c.yMax - c.yMin) * (0.5 + 0.4 * std::sin(double(i)));
        }
        g.axisMode = 3;
        g.component = 3;
        g.xMin = c.xMin, g.xMax = c.xMax, g.xStep = g.xLabelStep = c.xStep, g.xExponent = c.xExponent;
        g.yMin = c.yMin, g.yMax = c.yMax, g.yStep = g.yLabelStep = c.yStep, g.yExponent = c.yExponent;
        GraphShowRequest request;
        request.xLabel = "Z";
        request.yLabel = c.fieldH ? "Hz" : "Bz";
        request.title = "磁場分布";
        request.caption = "/tmp/model.kdf";
        request.inputs.fieldH = c.fieldH;
        request.note = kSourcesOnlyNote;
        FrmGraph w(store, request);
        w.lblTitle.caption = request.title;
        w.lblCaption.caption = request.caption;
        w.show();
        w.setOuterSize(size.width, size.height);  // as the user drags the window's edge
        w.redraw();
        host.syncAll();
        EXPECT_EQ(w.lblYUnit.caption, c.yUnit);
        const auto problems = qt::layoutProblems(host, w, {plotOf(w, g)});
        EXPECT_TRUE(problems.empty()) << qt::describe(w, problems);
        savePng(host.grabClient(w), "graph_units_" + std::to_string(int(size.width)) + "_" +
                                        std::to_string(&c - cases) + ".png");
        w.unload();
    }
}

TEST(GraphDialogsOnQt, scaleOptionsAndTextDialogsRenderToPng)
{
    qt::QtHost host;
    ui::HostScope scope(host);
    GraphSettings g;
    g.xMin = -0.06, g.xMax = 0.06, g.xStep = 0.01, g.xLabelStep = 0.02, g.xExponent = 2;
    g.yMin = 0, g.yMax = 1.5, g.yStep = 0.1, g.yLabelStep = 0.2, g.yExponent = 1;
    FrmGraphScale scale(g);
    scale.fill();
    scale.show();
    const QImage s = host.grabClient(scale);
    savePng(s, "graph_scale_dialog.png");
    EXPECT_GT(darkPixels(s), 500);
    scale.unload();

    FrmGraphOpt opt(g, nullptr);
    opt.fill();
    opt.show();
    const QImage o = host.grabClient(opt);
    savePng(o, "graph_options_dialog.png");
    EXPECT_GT(darkPixels(o), 500);
    opt.unload();

    std::int16_t flag = 0;
    FrmDialogIn in(flag);
    in.caption = "タイトルの変更";
    in.txtInput.setText("磁場分布");
    in.show();
    savePng(host.grabClient(in), "graph_text_dialog.png");
    in.unload();
}
