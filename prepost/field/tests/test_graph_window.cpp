// The graph window on the headless host: showing it through showGraph, the save command
// (data file by extension, overwrite question), dragging and editing the texts, its scale,
// options and print buttons, and its texts clear of one another and of the frame lines.
#include "prepost/field/FieldMessages.h"
#include "prepost/field/FrmGraph.h"
#include "prepost/field/FrmGraphDialogs.h"
#include "prepost/field/GraphCommands.h"
#include "prepost/field/GraphWindowSeam.h"
#include "prepost/windowapi/CommandRegistry.h"
#include "prepost/windowapi/FrmInf.h"

#include "platform/draw/RecordingSurface.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/UserInput.h"

#include <gtest/gtest.h>

#include <cmath>

#include <filesystem>
#include <fstream>

using namespace kv;
using namespace kv::prepost;
namespace fs = std::filesystem;

namespace {

class GraphWindowTest : public ::testing::Test {
protected:
    GraphWindowTest()
    {
        host.onUnexpected = [](const std::string& what) { ADD_FAILURE() << what; };
        fs::remove_all(dir);
        fs::create_directories(dir);
        GraphSettings& g = store.graph;
        g.dataCount = 5;
        g.dataX = {0, -0.05, -0.025, 0, 0.025, 0.05};
        g.dataY = {0, 0.01, 0.05, 0.2, 0.05, 0.01};
        g.axisMode = 3;
        g.component = 3;
        g.xMin = -0.05, g.xMax = 0.05, g.xStep = 0.01, g.xLabelStep = 0.02, g.xExponent = 2;
        g.yMin = 0, g.yMax = 0.2, g.yStep = 0.05, g.yLabelStep = 0.05, g.yExponent = 2;
        store.file.modelPath = "/m/a.kdf";
        request.xLabel = "Z";
        request.yLabel = "Bz";
        request.title = g.title;
        request.caption = g.caption;
        request.comment = "note";
        request.inputs.startZ = "-0.05";
        request.inputs.stopZ = "0.05";
        request.inputs.vectZ = "1";
        request.inputs.fieldH = false;
    }
    ~GraphWindowTest() override { setShowGraph({}); }

    /// A loaded, drawn window (not shown, so the test can work its controls).
    std::unique_ptr<FrmGraph> window()
    {
        auto w = std::make_unique<FrmGraph>(store, request);
        w->lblTitle.caption = GraphTokens(request.title, w->tokens);
        w->lblCaption.caption = GraphTokens(request.caption, w->tokens);
        w->lblComent.caption = request.comment;
        w->load();
        w->redraw();
        return w;
    }
    /// Answers the next message box form, remembering its code.
    void answerMessage()
    {
        host.respondTo<prepost::FrmInf>("frmInf", [this](prepost::FrmInf& inf) {
            codes.push_back(inf.lblInfNo.caption);
            inf.Command1.press();
        });
    }
    /// The user's answer to the save dialog: a name, under the filter of `filterIndex`.
    void choose(const fs::path& p, int filterIndex = 1)
    {
        ui::FileDialogResult r;
        r.paths = {p.string()};
        r.filterIndex = filterIndex;
        host.respondToFileDialog(r);
    }
    /// Graph units of a layout twip position.
    draw::PointF graphAt(double tx, double ty) const
    {
        const GraphSettings& g = store.graph;
        return {tx * g.xFactor + g.xOffset, ty * g.yFactor + g.yOffset};
    }

    ui::HeadlessHost host;
    ui::HostScope scope{host};
    ModelStore store;
    GraphShowRequest request;
    std::vector<std::string> codes;
    fs::path dir = fs::path(KV_TEST_TMP) / "graph_window" /
                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
};

/// The texts of a printed sheet, in the order they were printed.
std::vector<std::string> textsOf(const std::vector<draw::Primitive>& sheet)
{
    std::vector<std::string> texts;
    for (const draw::Primitive& p : sheet)
        if (p.kind == draw::Primitive::Kind::Text)
            texts.push_back(p.text);
    return texts;
}

/// A text or a line on the graph window, in the window's pixels.
struct Shown {
    std::string what;
    double left, top, right, bottom;
    bool text;
};

/// What the drawn window shows: the tick labels and frame lines its surface recorded since it
/// was last cleared, the plot (the whole rectangle between the ends of the axes of `g`), and
/// its seven labels, text sizes as the recording surface estimates them.
std::vector<Shown> shownOn(FrmGraph& w, const GraphSettings& g)
{
    auto& s = static_cast<draw::RecordingSurface&>(w.surface());
    const auto& all = s.primitives();
    auto from = all.begin();
    for (auto it = all.begin(); it != all.end(); ++it)
        if (it->kind == draw::Primitive::Kind::Clear)
            from = it + 1;
    std::vector<Shown> out;
    const double pxPerPt = 20.0 / s.twipsPerPixelX();
    for (auto it = from; it != all.end(); ++it) {
        if (it->kind == draw::Primitive::Kind::Text) {
            const double x = s.toDeviceX(it->points[0].x), y = s.toDeviceY(it->points[0].y);
            const draw::PointF size = draw::estimateTextPx(it->text, it->font, pxPerPt);
            out.push_back({"tick label " + it->text, x, y, x + size.x, y + size.y, true});
        } else if (it->kind == draw::Primitive::Kind::Rect) {
            const double x1 = s.toDeviceX(it->points[0].x), y1 = s.toDeviceY(it->points[0].y);
            const double x2 = s.toDeviceX(it->points[1].x), y2 = s.toDeviceY(it->points[1].y);
            const double l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
            out.push_back({"frame top", l, t, r, t, false});
            out.push_back({"frame bottom", l, b, r, b, false});
            out.push_back({"frame left", l, t, l, b, false});
            out.push_back({"frame right", r, t, r, b, false});
        }
    }
    const double px1 = s.toDeviceX(g.xMin), px2 = s.toDeviceX(g.xMax);
    const double py1 = s.toDeviceY(g.yMax), py2 = s.toDeviceY(g.yMin);
    out.push_back({"plot", std::min(px1, px2), std::min(py1, py2), std::max(px1, px2), std::max(py1, py2), false});
    for (GraphText t : kGraphTexts) {
        const ui::Label& l = w.label(t);
        if (l.caption.empty())
            continue;
        const double x = l.left / s.twipsPerPixelX(), y = l.top / s.twipsPerPixelY();
        const draw::PointF size = l.wordWrap ? draw::PointF{l.width / s.twipsPerPixelX(), l.height / s.twipsPerPixelY()}
                                             : draw::estimateTextPx(l.caption, l.font, pxPerPt);
        out.push_back({l.name() + " " + l.caption, x, y, x + size.x, y + size.y, true});
    }
    return out;
}

bool touch(const Shown& a, const Shown& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

std::string firstLine(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::string line;
    std::getline(in, line);
    return line;
}

} // namespace

TEST_F(GraphWindowTest, installedWindowShowsTheGraphModallyWithItsTexts)
{
    ASSERT_FALSE(static_cast<bool>(prepost::laterCommand("mnuGraph")->handler));
    installGraphCommands();
    EXPECT_TRUE(static_cast<bool>(prepost::laterCommand("mnuGraph")->handler));
    host.respondTo<FrmGraph>("frmGraph", [](FrmGraph& w) {
        EXPECT_EQ(w.caption, "磁場分布");
        EXPECT_EQ(w.lblTitle.caption, "磁場分布");
        EXPECT_EQ(w.lblCaption.caption, "/m/a.kdf");
        EXPECT_EQ(w.lblXLabel.caption, "Z");
        EXPECT_EQ(w.lblYLabel.caption, "Bz");
        EXPECT_EQ(w.lblXUnit.caption, "[m]");
        EXPECT_EQ(w.lblYUnit.caption, "[T]");
        // The close button stands 1200 twips in from the right edge, 575 above the bottom.
        EXPECT_NEAR(w.cmdOk.left, w.clientXOf(w.width() - 1200), 1e-9);
        w.cmdOk.press();
    });
    showGraph(store, request);
    EXPECT_EQ(host.modalLog(), std::vector<std::string>{"frmGraph"});
    EXPECT_TRUE(recordedGraphCalls().empty());
    prepost::installCommandHandler("mnuGraph", nullptr);
}

TEST_F(GraphWindowTest, saveWritesADataFileUnlessTheNameEndsInBmp)
{
    auto w = window();
    const fs::path text = dir / "run.bmp.txt", plain = dir / "noext";
    choose(text);
    w->cmdSave.press();
    ASSERT_EQ(host.fileDialogs().size(), 1u);
    const ui::FileDialogRequest& req = host.fileDialogs().front();
    EXPECT_EQ(req.title, "グラフデータの保存");
    EXPECT_EQ(req.filter, "Text Data Files (*.txt)|*.txt|Bit Map Files (*.bmp)|*.bmp");
    EXPECT_TRUE(req.overwritePrompt);
    EXPECT_TRUE(req.defaultExt.empty());
    EXPECT_EQ(firstLine(text), "*******************  Kavro PRE/POST Prosessor     Graph-Data    ************\r");

    // A name without extension takes the chosen filter's: a data file ".txt".
    choose(plain);
    w->cmdSave.press();
    EXPECT_EQ(host.fileDialogs().back().fileName, text.string()); // proposes the last name
    EXPECT_TRUE(fs::exists(plain.string() + ".txt"));
    EXPECT_FALSE(fs::exists(plain));

    // A folder named like a picture does not make a picture of a text name.
    fs::create_directories(dir / "pics.bmp");
    choose(dir / "pics.bmp" / "d.txt");
    w->cmdSave.press();
    EXPECT_TRUE(fs::exists(dir / "pics.bmp" / "d.txt"));

    // A picture name: the headless window keeps no pixels, so writing fails as UK000 and no
    // data file appears under that name.
    answerMessage();
    choose(dir / "graph.BMP");
    w->cmdSave.press();
    EXPECT_EQ(codes, std::vector<std::string>{"UK000"});
    EXPECT_FALSE(fs::exists(dir / "graph.BMP"));
    EXPECT_TRUE(store.window.lblGuide.empty());
    // The same for a name without extension under the bit map filter: it is a picture.
    answerMessage();
    choose(dir / "graph", 2);
    w->cmdSave.press();
    EXPECT_EQ(codes, (std::vector<std::string>{"UK000", "UK000"}));
    EXPECT_FALSE(fs::exists(dir / "graph"));
    EXPECT_FALSE(fs::exists(dir / "graph.bmp"));
    codes.pop_back();

    // Cancel writes nothing; a name in a missing folder fails as UK001.
    host.respondToFileDialog(std::nullopt);
    w->cmdSave.press();
    answerMessage();
    choose(dir / "missing" / "x.txt");
    w->cmdSave.press();
    EXPECT_EQ(codes, (std::vector<std::string>{"UK000", "UK001"}));
}

TEST_F(GraphWindowTest, draggedTextKeepsItsPressPointUnderTheDropPoint)
{
    auto w = window();
    const double sx = w->width() / w->clientWidth(), sy = w->height() / w->clientHeight();
    ui::mouseDown(w->lblTitle, ui::button::Left, 150, 45);
    ASSERT_TRUE(w->lblTitle.isDragging());
    const draw::PointF at = graphAt(2000, 1000);
    ui::drop(w->lblTitle, *w, at.x, at.y);
    EXPECT_FALSE(w->lblTitle.isDragging());
    EXPECT_NEAR(store.graph.labelLayout[9], 2000 - 150 * sx, 1e-6);
    EXPECT_NEAR(store.graph.labelLayout[10], 1000 - 45 * sy, 1e-6);
    EXPECT_NEAR(w->lblTitle.left, w->clientXOf(2000) - 150, 1e-6);
    EXPECT_NEAR(w->lblTitle.top, w->clientYOf(1000) - 45, 1e-6);

    // The same drop made on another label (the title, at an offset within it) places the
    // caption exactly as a drop on the background at that point; the middle button drags too.
    ui::mouseDown(w->lblCaption, ui::button::Middle, 30, 15);
    ui::drop(w->lblCaption, w->lblTitle, 60, 20);
    const auto onLabel = store.graph.labelLayout;
    const draw::PointF same = graphAt(w->lblTitle.left * sx + 60 * sx, w->lblTitle.top * sy + 20 * sy);
    ui::mouseDown(w->lblCaption, ui::button::Left, 30, 15);
    ui::drop(w->lblCaption, *w, same.x, same.y);
    for (std::size_t i = 1; i < onLabel.size(); ++i)
        EXPECT_NEAR(store.graph.labelLayout[i], onLabel[i], 1e-6) << i;
    // The caption is measured from the bottom edge: it keeps that distance on a resize.
    const double fromBottom = w->height() - (w->lblCaption.top * sy);
    w->setOuterSize(10000, 8000);
    EXPECT_NEAR(w->height() - w->lblCaption.top * w->height() / w->clientHeight(), fromBottom, 1e-6);

    // A right press on a unit text does nothing (no dialog).
    ui::mouseDown(w->lblXUnit, ui::button::Right, 5, 5);
    EXPECT_FALSE(w->lblXUnit.isDragging());
}

TEST_F(GraphWindowTest, rightPressEditsTheStoredTextOrTheAxisName)
{
    auto w = window();
    host.respondTo<FrmDialogIn>("frmDialogIn", [](FrmDialogIn& d) {
        EXPECT_EQ(d.caption, "タイトルの変更");
        EXPECT_EQ(d.txtInput.text(), graphTextField("磁場分布"));
        d.txtInput.setText("Bz on the axis of {%File}");
        d.cmdOk.press();
    });
    ui::mouseDown(w->lblTitle, ui::button::Right, 10, 10);
    EXPECT_EQ(store.graph.title, graphTextField("Bz on the axis of {%File}"));
    EXPECT_EQ(w->lblTitle.caption, "Bz on the axis of /m/a.kdf");
    EXPECT_FALSE(w->lblTitle.isDragging());

    host.respondTo<FrmDialogIn>("frmDialogIn", [](FrmDialogIn& d) {
        EXPECT_EQ(d.caption, "コメントの変更");
        d.txtInput.setText("changed");
        d.cmdCansel.press();
    });
    ui::mouseDown(w->lblComent, ui::button::Right, 10, 10);
    EXPECT_EQ(w->lblComent.caption, "note");

    host.respondToInputBox(std::string("z (m)"));
    ui::mouseDown(w->lblXLabel, ui::button::Right, 10, 10);
    EXPECT_EQ(w->lblXLabel.caption, "z (m)");
    host.respondToInputBox(std::nullopt); // Cancel empties the axis name
    ui::mouseDown(w->lblYLabel, ui::button::Right, 10, 10);
    EXPECT_EQ(w->lblYLabel.caption, "");
}

TEST_F(GraphWindowTest, scaleButtonStoresCheckedAxesAndRedrawsWhicheverButtonClosed)
{
    auto w = window();
    host.respondTo<FrmGraphScale>("frmGraphScale", [this](FrmGraphScale& d) {
        EXPECT_EQ(d.txtXMin.text(), "-0.05");
        EXPECT_EQ(d.txtYdec.text(), "-2");
        d.txtXMax.setText(d.txtXMin.text()); // empty range: refused, the dialog stays
        answerMessage();
        d.cmdOk.press();
        EXPECT_TRUE(d.isVisible() || d.isLoaded());
        d.txtXMax.setText("0.1");
        d.cmdOk.press();
    });
    w->cmdScale.press();
    EXPECT_EQ(codes, std::vector<std::string>{"UK197"});
    EXPECT_EQ(store.graph.xMax, 0.1);
    // Redrawn for the new range: the right end of the axis sits at twip W − 1700.
    EXPECT_NEAR((w->width() - 1700) * store.graph.xFactor + store.graph.xOffset, 0.1, 1e-12);

    host.respondTo<FrmGraphScale>("frmGraphScale", [](FrmGraphScale& d) {
        d.cmdAuto.press(); // Auto stores at once: Cancel keeps the automatic scale
        d.cmdCancel.press();
    });
    w->cmdScale.press();
    EXPECT_EQ(store.graph.xMax, 0.05);
}

TEST_F(GraphWindowTest, aRangeBeyondTheDoubleRangeIsRefusedAndTheGraphStaysFinite)
{
    auto w = window();
    host.respondTo<FrmGraphScale>("frmGraphScale", [this](FrmGraphScale& d) {
        d.txtXMin.setText("-1e308");
        d.txtXMax.setText("1e308");
        answerMessage();
        d.cmdOk.press();
        d.txtXMin.setText("-1");
        d.txtXMax.setText("1e999");
        answerMessage();
        d.cmdOk.press();
        d.cmdCancel.press();
    });
    w->cmdScale.press();
    EXPECT_EQ(codes, (std::vector<std::string>{"UK197", "UK197"}));
    EXPECT_EQ(store.graph.xMax, 0.05);
    EXPECT_TRUE(std::isfinite(store.graph.xFactor) && std::isfinite(store.graph.xOffset));
}

TEST_F(GraphWindowTest, optionsChangeTextsAndRedrawOnlyForANewAxisStyle)
{
    auto w = window();
    auto& surface = static_cast<draw::RecordingSurface&>(w->surface());
    surface.forget();
    host.respondTo<FrmGraphOpt>("frmGraphOpt", [](FrmGraphOpt& d) {
        EXPECT_TRUE(d.optFit.value());
        EXPECT_FALSE(d.txtWidth.enabled);
        d.txtCaption.setText("{%File}!");
        d.cmdOk.press();
    });
    w->cmdOption.press();
    EXPECT_EQ(w->lblCaption.caption, "/m/a.kdf!");
    EXPECT_TRUE(surface.primitives().empty()); // not redrawn

    host.respondTo<FrmGraphOpt>("frmGraphOpt", [](FrmGraphOpt& d) {
        ui::click(d.optBox);
        ui::click(d.optCustom);
        EXPECT_TRUE(d.txtWidth.enabled);
        d.txtWidth.setText("");
        d.cmdOk.press();
    });
    w->cmdOption.press();
    EXPECT_EQ(store.graph.axisStyle, 1);
    EXPECT_EQ(store.graph.sheetOption, 2);
    EXPECT_EQ(store.graph.sheetBox[2], 0);
    EXPECT_FALSE(surface.primitives().empty()); // redrawn in the box style

    host.respondTo<FrmGraphOpt>("frmGraphOpt", [](FrmGraphOpt& d) {
        d.txtLeft.setText("99");
        ui::click(d.optFit); // the edited box is not stored with this option
        d.cmdOk.press();
    });
    w->cmdOption.press();
    EXPECT_EQ(store.graph.sheetOption, 0);
    EXPECT_EQ(store.graph.sheetBox[0], 15);
}

// A graph of the sources alone says so: the note on one line above the plot, left of the
// buttons, and on the printed sheet with the seven texts.
TEST_F(GraphWindowTest, theSourcesOnlyNoteIsShownAndPrinted)
{
    request.note = kSourcesOnlyNote;
    auto w = window();
    EXPECT_TRUE(w->lblNote.visible);
    EXPECT_EQ(w->lblNote.caption, "磁化の影響を含みません（再計算が必要です）");
    EXPECT_LT(w->lblNote.left, w->cmdOk.left);
    EXPECT_GE(w->lblNote.left, w->lblTitle.left + w->lblTitle.width);  // beside the title
    host.respondToPrintDialog(ui::PrintSetup{});
    w->cmdPrint.press();
    ASSERT_EQ(host.printedSheets().size(), 1u);
    const std::vector<std::string> printed = textsOf(host.printedSheets().front());
    EXPECT_NE(std::find(printed.begin(), printed.end(), w->lblNote.caption), printed.end());

    // Without a note nothing is shown or printed beside the seven texts.
    request.note.clear();
    auto plain = window();
    EXPECT_FALSE(plain->lblNote.visible);
    host.respondToPrintDialog(ui::PrintSetup{});
    plain->cmdPrint.press();
    ASSERT_EQ(host.printedSheets().size(), 2u);
    for (const auto& p : host.printedSheets().back())
        EXPECT_EQ(p.text.find("磁化"), std::string::npos) << p.text;
}

TEST_F(GraphWindowTest, printSendsOnePageOrReportsTheFailure)
{
    auto w = window();
    host.respondToPrintDialog(std::nullopt); // cancelled: nothing, no message
    w->cmdPrint.press();
    EXPECT_TRUE(host.printedSheets().empty());

    host.respondToPrintDialog(ui::PrintSetup{});
    w->cmdPrint.press();
    ASSERT_EQ(host.printedSheets().size(), 1u);
    const std::vector<std::string> printed = textsOf(host.printedSheets().front());
    ASSERT_GE(printed.size(), 7u);
    EXPECT_EQ(printed[0], "磁場分布");
    EXPECT_EQ(printed[1], "/m/a.kdf");
    EXPECT_EQ(printed[6], "[T]");

    // The custom width 0 is reported (UK209) and printing goes on; an unknown sheet option
    // cannot be printed (UK202).
    store.graph.sheetOption = 2;
    store.graph.sheetBox = {20, 15, 0, 200};
    answerMessage();
    host.respondToPrintDialog(ui::PrintSetup{});
    w->cmdPrint.press();
    EXPECT_EQ(host.printedSheets().size(), 2u);
    store.graph.sheetOption = 4;
    answerMessage();
    host.respondToPrintDialog(ui::PrintSetup{});
    w->cmdPrint.press();
    EXPECT_EQ(codes, (std::vector<std::string>{"UK209", "UK202"}));
    EXPECT_EQ(host.printedSheets().size(), 2u);
}

TEST_F(GraphWindowTest, labelsKeepClearOfTickLabelsFrameLinesThePlotAndOneAnother)
{
    struct Case {
        const char* name;
        double xMin, xMax, xLabelStep;
        std::int16_t xExponent;
        double yMin, yMax, yLabelStep;
        std::int16_t yExponent;
        bool fieldH;
    };
    const Case cases[] = {
        // 0 to 50 mT: the tick label "20" stands where the unit [10^-3 T] starts.
        {"flux density in mT", 0, 0.2, 0.05, 2, 0, 0.05, 0.01, 3, false},
        // A label every tenth of the span: two stand under the axis name and unit.
        {"tick labels under the axis name and unit", 0, 1, 0.1, 1, 0, 0.2, 0.05, 2, false},
        {"field in 10^4 A/m", -0.05, 0.05, 0.02, 2, 0, 200000, 50000, -4, true},
        {"wide negative tick labels", -100, 100, 50, -1, -2000, 2000, 1000, -1, true},
        // The unit [10^3 A/m] is wider than the band left of the axis with its full clearance.
        {"field in 10^3 A/m", -0.01, 0.11, 0.02, 3, 0, 50000, 10000, -3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GraphSettings& g = store.graph;
        g.xMin = c.xMin, g.xMax = c.xMax, g.xStep = g.xLabelStep = c.xLabelStep, g.xExponent = c.xExponent;
        g.yMin = c.yMin, g.yMax = c.yMax, g.yStep = g.yLabelStep = c.yLabelStep, g.yExponent = c.yExponent;
        request.inputs.fieldH = c.fieldH;
        auto w = window();
        const std::vector<Shown> shown = shownOn(*w, g);
        for (std::size_t i = 0; i < shown.size(); ++i)
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                const Shown& a = shown[i];
                const Shown& b = shown[j];
                const bool aLabel = a.what.rfind("lbl", 0) == 0, bLabel = b.what.rfind("lbl", 0) == 0;
                if ((aLabel || bLabel) && (a.text || b.text) && touch(a, b))
                    ADD_FAILURE() << a.what << " (" << a.left << "," << a.top << "-" << a.right << "," << a.bottom
                                  << ") touches " << b.what << " (" << b.left << "," << b.top << "-" << b.right << ","
                                  << b.bottom << ")";
            }
        w->unload();
    }
}
