// The Qt host offscreen: each kind of control reaches its widget and back, XOR drawing
// restores pixels, and a printed page lands in a one-page PDF.
#include "platform/qt/FormLayoutCheck.h"
#include "platform/qt/QtHost.h"
#include "platform/qt/QtSurfaces.h"
#include "platform/qt/QtTranslations.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Toolbar.h"
#include "QtTestMain.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QMessageBox>
#include <QTranslator>
#include <QComboBox>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace kv;

int main(int argc, char** argv) { return runQtTests(argc, argv); }

namespace {

int inkPixels(const QImage& image, QRect area, QRgb background)
{
    int n = 0;
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF))
                ++n;
    return n;
}

} // namespace

TEST(RasterSurface, lineDrawnTwiceInXorModeRestoresThePixels)
{
    qt::RasterSurface s(120, 80, draw::rgb(255, 255, 255));
    s.fillStyle = draw::FillStyle::Solid;
    s.fillColor = draw::rgb(10, 200, 30);
    s.circle(900, 600, 400);  // something under the line, so XOR meets more than white
    const QImage before = s.image().copy();
    s.drawMode = draw::DrawMode::XorPen;
    s.foreColor = draw::rgb(128, 0, 128);
    for (int pass = 0; pass < 2; ++pass) {
        s.line(0, 0, 1700, 1100);
        s.pset(300, 300);
        s.box(150, 150, 1500, 1000);
        s.box(1560, 30, 1740, 210, std::nullopt, true);  // a solid box is one XOR area
        if (pass == 0) {
            ASSERT_NE(s.image(), before);
            // XOR of white with &H800080 is green 255 with red and blue 127.
            EXPECT_EQ(s.point(0, 0), draw::rgb(127, 255, 127));
            EXPECT_EQ(s.point(1560, 30), draw::rgb(127, 255, 127));   // its corner
            EXPECT_EQ(s.point(1650, 120), draw::rgb(127, 255, 127));  // its inside
        }
    }
    EXPECT_EQ(s.image(), before);
}

TEST(RasterSurface, drawsDottedLinesAndKeepsThePictureWhenResized)
{
    qt::RasterSurface s(100, 20);
    s.drawStyle = draw::DrawStyle::Dot;
    s.line(0, 150, 1499, 150);
    const int dots = inkPixels(s.image(), QRect(0, 10, 100, 1), qRgb(255, 255, 255));
    EXPECT_GT(dots, 20);
    EXPECT_LT(dots, 80);  // gaps between the dots
    s.resizePx(200, 40);
    EXPECT_EQ(inkPixels(s.image(), QRect(0, 10, 100, 1), qRgb(255, 255, 255)), dots);
}

TEST(PageSurface, aPrintToAnExistingFileReplacesItOnlyWhenTheDocumentIsComplete)
{
    const std::filesystem::path dir = std::filesystem::path(KV_TEST_TMP) / "page-replace";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::filesystem::path pdf = dir / "graph.pdf";
    const auto text = [&] {
        std::ifstream in(pdf, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::ofstream(pdf, std::ios::binary) << "the user's earlier print";
    ui::PrintSetup setup;
    setup.outputFile = pdf.string();
    {
        qt::PageSurface abandoned(setup, 300);
        ASSERT_TRUE(abandoned.isOpen());
        abandoned.line(0, 0, 3000, 0);
    }  // never ended: a failed print
    EXPECT_EQ(text(), "the user's earlier print");
    qt::PageSurface page(setup, 300);
    page.line(0, 0, 3000, 0);
    ASSERT_TRUE(page.endDoc());
    EXPECT_EQ(text().substr(0, 5), "%PDF-");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator{}), 1);
}

TEST(PageSurface, pageWithLinesCircleFilledPolygonAndJapaneseTextPrintsToOnePdfPage)
{
    const std::filesystem::path dir = std::filesystem::path(KV_TEST_TMP) / "page";
    std::filesystem::create_directories(dir);
    const std::filesystem::path pdf = dir / "page.pdf";
    std::filesystem::remove(pdf);
    ui::PrintSetup setup;
    setup.outputFile = pdf.string();
    qt::PageSurface page(setup, 300);
    ASSERT_TRUE(page.isOpen());
    EXPECT_NEAR(page.paperWidthTwips(), 210 * 56.7, 1e-6);
    EXPECT_NEAR(page.printableWidthTwips(), 210 * 56.7 - 720, 30);
    // Drawing-area twips onto the page at twice the size, 1 cm in from the printable corner.
    page.setLinearMapping(2.0, 567, 567);
    page.drawWidth = 3;
    page.line(0, 0, 3000, 0);
    page.lineTo(3000, 2000);
    page.circle(1500, 1000, 500);
    page.fillStyle = draw::FillStyle::Solid;
    page.fillColor = draw::rgb(0, 0, 255);
    const draw::PointPx tri[] = {{300, 900}, {600, 900}, {450, 1200}};
    page.polygonPx(tri);
    page.currentX = 0;
    page.currentY = 2500;
    page.font.sizePt = 24;
    page.print("磁場分布 グラフ");
    ASSERT_TRUE(page.endDoc());

    QProcess info;
    info.start("pdfinfo", {QString::fromStdString(pdf.string())});
    ASSERT_TRUE(info.waitForFinished(20000));
    EXPECT_TRUE(QString(info.readAllStandardOutput()).contains(QRegularExpression("Pages: +1\\n")));
    QProcess render;
    const QString prefix = QString::fromStdString((dir / "page").string());
    render.start("pdftoppm", {"-png", "-r", "50", "-singlefile", QString::fromStdString(pdf.string()), prefix});
    ASSERT_TRUE(render.waitForFinished(20000));
    const QImage png(prefix + ".png");
    ASSERT_FALSE(png.isNull());
    // At 50 dpi a twip is 1/28.8 pixel; the printable area starts a quarter inch in.
    const auto at = [&](double pageTwipsX, double pageTwipsY) {
        return QPoint(int((360 + pageTwipsX) * 50 / 1440), int((360 + pageTwipsY) * 50 / 1440));
    };
    const QRgb white = qRgb(255, 255, 255);
    const QPoint lineStart = at(567, 567);
    EXPECT_GT(inkPixels(png, QRect(lineStart.x() + 10, lineStart.y() - 2, 50, 5), white), 20) << "the top line";
    const QPoint triangle(int(450 * 50 / 300.0 + 360 * 50 / 1440.0), int(1000 * 50 / 300.0 + 360 * 50 / 1440.0));
    const QRgb inside = png.pixel(triangle);
    EXPECT_GT(qBlue(inside), 200);
    EXPECT_LT(qRed(inside), 80) << "the polygon is filled in blue";
    const QPoint text = at(567, 567 + 2 * 2500);
    EXPECT_GT(inkPixels(png, QRect(text.x(), text.y(), 150, 25), white), 40) << "the Japanese text";
}

TEST(QtHost, controlsMapToWidgetsAndUserActionsReachTheModel)
{
    qt::QtHost host;
    ui::HostScope scope(host);
    ui::Form f("frmDrawopt");
    f.setClientSize(4800, 3000);
    ui::Frame Frame1{f, "Frame1"};
    Frame1.move(120, 120, 2400, 1200);
    ui::OptionButton optMesh{f, "optMesh", &Frame1}, optBound{f, "optBound", &Frame1};
    optMesh.move(120, 240, 2000, 255);
    optBound.move(120, 600, 2000, 255);
    optMesh.caption = "ワイヤー(分割図)";
    ui::CheckBox chk{f, "chkNodedisp"};
    chk.move(120, 1500, 2000, 255);
    ui::TextBox txt{f, "txtShrink"};
    txt.move(120, 1900, 1000, 285);
    ui::ScrollBar bar{f, "HScroll1", false};
    bar.move(120, 2400, 2000, 255);
    bar.min = 360;
    bar.max = 0;
    std::vector<std::string> log;
    optBound.onClick = [&] { log.push_back("optBound"); };
    chk.onClick = [&] { log.push_back("chk " + std::to_string(chk.value())); };
    txt.onChange = [&] { log.push_back("txt " + txt.text()); };
    bar.onChange = [&] { log.push_back("bar " + std::to_string(bar.value())); };
    f.show();
    optMesh.setValue(true);
    host.syncAll();

    auto* radio = qobject_cast<QRadioButton*>(host.widgetOf(optBound));
    ASSERT_TRUE(radio);
    EXPECT_EQ(radio->geometry(), QRect(8, 40, 133, 17));  // 15 twips to a pixel, inside the frame
    const QPoint indicator(6, 8);  // the buttons hit only on their indicator and caption
    QTest::mouseClick(radio, Qt::LeftButton, {}, indicator);
    EXPECT_TRUE(optBound.value());
    EXPECT_FALSE(qobject_cast<QRadioButton*>(host.widgetOf(optMesh))->isChecked());
    QTest::mouseClick(qobject_cast<QCheckBox*>(host.widgetOf(chk)), Qt::LeftButton, {}, indicator);
    auto* edit = qobject_cast<QLineEdit*>(host.widgetOf(txt));
    edit->setFocus();
    QTest::keyClicks(edit, "0.5");
    EXPECT_EQ(txt.text(), "0.5");
    auto* scroll = qobject_cast<QScrollBar*>(host.widgetOf(bar));
    scroll->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    const std::vector<std::string> expected = {"optBound", "chk 1", "txt 0", "txt 0.", "txt 0.5", "bar 1"};
    EXPECT_EQ(log, expected);
    chk.visible = false;
    host.syncAll();
    EXPECT_FALSE(host.widgetOf(chk)->isVisible());
    f.unload();
    EXPECT_EQ(host.windowOf(f), nullptr);
}

TEST(QtHost, aDraggedLabelDropsInsideTheWindowAndNowhereElse)
{
    // The graph window's texts are dragged this way; one let go outside the window must
    // stay where it was (no drop at all), one let go inside lands on what is under it.
    qt::QtHost host;
    ui::HostScope scope(host);
    ui::Form f("frmGraph");
    f.setClientSize(4800, 3000);
    ui::Label lblTitle{f, "lblTitle"};
    lblTitle.caption = "TITLE";
    lblTitle.move(600, 600, 1200, 255);
    lblTitle.onMouseDown = [&](const ui::MouseEvent&) { lblTitle.drag(true); };
    std::vector<std::string> drops;
    f.onDragDrop = [&](ui::Control& source, double, double) { drops.push_back("form " + source.name()); };
    f.show();
    host.syncAll();
    QWidget* label = host.widgetOf(lblTitle);
    ASSERT_TRUE(label);
    const QWidget* window = label->window();

    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_TRUE(lblTitle.isDragging());
    const QPoint outside = label->mapFromGlobal(window->mapToGlobal(QPoint(window->width() + 200, -300)));
    QTest::mouseRelease(label, Qt::LeftButton, {}, outside);
    EXPECT_FALSE(lblTitle.isDragging());
    EXPECT_TRUE(drops.empty()) << drops.front();

    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(3, 120));  // below the label, in the window
    EXPECT_FALSE(lblTitle.isDragging());
    EXPECT_EQ(drops, std::vector<std::string>{"form lblTitle"});
    f.unload();
}

TEST(QtHost, modalFormsNestAndReturnInOrder)
{
    qt::QtHost host;
    ui::HostScope scope(host);
    std::vector<std::string> log;
    struct Dialog : ui::Form {
        ui::CommandButton cmdOk{*this, "cmdOk"};
        explicit Dialog(std::string n) : Form(std::move(n))
        {
            cmdOk.isDefault = true;
            cmdOk.caption = "Ok";
            cmdOk.move(120, 120, 1000, 375);
            cmdOk.onClick = [this] { unload(); };
        }
    };
    Dialog a("frmA"), b("frmB"), c("frmC");
    // Each form, once shown, opens the next; the innermost is closed by a key press.
    a.onActivate = [&] { QTimer::singleShot(0, [&] { b.showModal(); log.push_back("B returned"); QTest::mouseClick(qobject_cast<QPushButton*>(host.widgetOf(a.cmdOk)), Qt::LeftButton); }); };
    b.onActivate = [&] { QTimer::singleShot(0, [&] { c.showModal(); log.push_back("C returned"); b.unload(); }); };
    c.onActivate = [&] {
        QTimer::singleShot(0, [&] {
            QTest::keyClick(host.widgetOf(c.cmdOk), Qt::Key_Return);  // the focused default button
        });
    };
    QTimer watchdog;  // a modal loop that never ends would hang the run
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        fprintf(stderr, "modal loops did not end\n");
        std::abort();
    });
    watchdog.start(20000);
    a.showModal();
    log.push_back("A returned");
    EXPECT_EQ(log, (std::vector<std::string>{"C returned", "B returned", "A returned"}));
    EXPECT_FALSE(c.isLoaded());
}

TEST(QtHost, menusShowCaptionsStateAndRunClick)
{
    qt::QtHost host;
    ui::HostScope scope(host);
    ui::Form f("frmMain");
    ui::Menu mnuFile{f, "mnuFile", "ファイル(&F)"};
    ui::Menu mnuOpen{mnuFile, "mnuOpen", "開く(&O)...", "Ctrl+O"};
    ui::Menu mnuView{mnuFile, "mnuView", "視点(&V)..."};
    int opens = 0;
    mnuOpen.onClick = [&] { ++opens; };
    f.show();
    auto* main = qobject_cast<QMainWindow*>(host.windowOf(f));
    ASSERT_TRUE(main);
    ASSERT_EQ(main->menuBar()->actions().size(), 1);
    QMenu* file = main->menuBar()->actions()[0]->menu();
    ASSERT_EQ(file->actions().size(), 2);
    EXPECT_EQ(file->actions()[0]->text(), QString("開く(&O)..."));
    EXPECT_EQ(file->actions()[0]->shortcut(), QKeySequence("Ctrl+O"));
    file->actions()[0]->trigger();
    EXPECT_EQ(opens, 1);
    mnuView.checked = true;
    mnuOpen.enabled = false;
    mnuFile.addItem("mnuFileArray", 1, "&1 a.kdf");
    host.syncAll();
    file = main->menuBar()->actions()[0]->menu();
    ASSERT_EQ(file->actions().size(), 3);
    EXPECT_TRUE(file->actions()[1]->isChecked());
    EXPECT_FALSE(file->actions()[0]->isEnabled());
    f.unload();
}

TEST(QtHost, formSurfaceIsPaintedInTheClientArea)
{
    qt::QtHost host;
    ui::HostScope scope(host);
    ui::Form f("frmMain");
    f.setClientSize(3000, 1500);
    f.show();
    f.setBackColor(draw::rgb(0, 0, 0));
    f.surface().foreColor = draw::rgb(255, 0, 0);
    f.surface().box(150, 150, 1500, 750, std::nullopt, true);
    const QImage shot = host.grabClient(f);
    ASSERT_EQ(shot.size(), QSize(200, 100));
    EXPECT_EQ(shot.pixel(50, 25) & 0xFFFFFF, qRgb(255, 0, 0) & 0xFFFFFF);
    EXPECT_EQ(shot.pixel(150, 80) & 0xFFFFFF, 0u);
    f.setClientSize(4500, 1500);  // from code: the window follows, the picture stays
    const QImage wider = host.grabClient(f);
    EXPECT_EQ(wider.size(), QSize(300, 100));
    EXPECT_EQ(wider.pixel(50, 25) & 0xFFFFFF, qRgb(255, 0, 0) & 0xFFFFFF);
    f.unload();
}

TEST(QtHost, controlsAddedAndRemovedWhileLoadedGainAndLoseTheirWidgets)
{
    qt::QtHost host;
    ui::HostScope scope(host);
    ui::Form f("frmGraph");
    f.show();
    auto extra = std::make_unique<ui::Label>(f, "lblTick");
    extra->index = 3;
    extra->caption = "0.5";
    extra->move(120, 120, 600, 255);
    host.syncAll();
    auto* label = qobject_cast<QLabel*>(host.widgetOf(*extra));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QString("0.5"));
    EXPECT_TRUE(label->isVisible());
    extra.reset();
    host.syncAll();
    EXPECT_TRUE(f.controls().empty());
    f.unload();
}

// The toolbar's scale box: Enter reaches the box's KeyPress as character 13 when the form
// has no default button, and a handler that swallows a key keeps it out of the widget.
TEST(QtHost, keysReachTextBoxHandlersBeforeTheWidget)
{
    qt::QtHost host;
    ui::HostScope scope(host);
    ui::Form f("frmMain");
    ui::TextBox txtScale{f, "txtScale"};
    txtScale.move(120, 120, 1200, 285);
    std::vector<int> presses;
    txtScale.onKeyPress = [&](int& a) {
        presses.push_back(a);
        if (a == 'x')
            a = 0;
    };
    f.show();
    auto* edit = qobject_cast<QLineEdit*>(host.widgetOf(txtScale));
    edit->setFocus();
    QTest::keyClicks(edit, "1x2");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(presses, (std::vector<int>{'1', 'x', '2', 13}));
    EXPECT_EQ(txtScale.text(), "12");
    EXPECT_EQ(edit->text(), QString("12"));
    f.unload();
}

// A picture box with its own scale: the picture shows in the widget, and the mouse reports
// positions in that scale with the button and shift keys.
TEST(QtHost, pictureBoxDrawsAndReportsTheMouseInItsScale)
{
    qt::QtHost host;
    ui::HostScope scope(host);
    ui::Form f("frmViewpoint");
    f.setClientSize(3000, 3000);
    ui::PictureBox pctView{f, "pctView"};
    pctView.move(150, 150, 1560, 1560);  // 104 pixels, 100 inside the border
    std::vector<ui::MouseEvent> downs;
    pctView.onMouseDown = [&](const ui::MouseEvent& e) { downs.push_back(e); };
    f.show();
    draw::Surface& s = pctView.surface();
    ASSERT_EQ(s.widthPx(), 100);
    s.setScale(-1, 1, 2, -2);  // y upwards, origin in the middle
    s.fillStyle = draw::FillStyle::Solid;
    s.fillColor = draw::rgb(255, 0, 0);
    s.circle(0, 0, 0.5, draw::rgb(255, 0, 0));
    QWidget* view = host.widgetOf(pctView);
    QTest::mouseClick(view, Qt::RightButton, Qt::ShiftModifier, QPoint(2 + 75, 2 + 25));
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].button, ui::button::Right);
    EXPECT_EQ(downs[0].shift, ui::shift::Shift);
    EXPECT_DOUBLE_EQ(downs[0].x, 0.5);
    EXPECT_DOUBLE_EQ(downs[0].y, 0.5);
    const QImage shot = view->grab().toImage();
    EXPECT_EQ(shot.pixel(2 + 50, 2 + 50) & 0xFFFFFF, qRgb(255, 0, 0) & 0xFFFFFF);
    EXPECT_NE(shot.pixel(2 + 5, 2 + 5) & 0xFFFFFF, qRgb(255, 0, 0) & 0xFFFFFF);
    f.unload();
}

// Row controls and the toolbar: the user's choice in each widget raises the model's event.
TEST(QtHost, gridComboListAndToolbarPassTheUsersChoiceOn)
{
    qt::QtHost host;
    ui::HostScope scope(host);
    ui::Form f("frmMain");
    f.setClientSize(9000, 6000);
    ui::Toolbar Toolbar1{f, "Toolbar1"};
    Toolbar1.imageList.add("open", draw::Image(16, 16, draw::rgb(0, 128, 0)));
    Toolbar1.addSeparator();
    Toolbar1.addButton("open", ui::ToolButtonStyle::Default, "open", "開く");
    Toolbar1.addButton("scale", ui::ToolButtonStyle::Placeholder, {}, {}, {}, 1500);
    ui::TextBox txtScale{f, "txtScale", &Toolbar1};
    ui::Grid grdForce{f, "grdForce"};
    grdForce.move(120, 600, 6000, 1500);
    grdForce.setCols(3);
    grdForce.setRows(4);
    grdForce.setTextMatrix(0, 1, "Fx");
    ui::ComboBox Combo1{f, "Combo1"};
    Combo1.style = ui::ComboStyle::DropDownList;
    Combo1.move(120, 2400, 2000, 300);
    Combo1.addItem("IRON");
    Combo1.addItem("AIR");
    ui::ListBox lstGroup{f, "lstGroup"};
    lstGroup.multiSelect = ui::MultiSelect::Simple;
    lstGroup.move(120, 3000, 2000, 1500);
    lstGroup.addItem("1");
    lstGroup.addItem("2");
    std::vector<std::string> log;
    Toolbar1.onButtonClick = [&](ui::ToolButton& b) { log.push_back("button " + b.key); };
    grdForce.onSelChange = [&] { log.push_back("sel " + std::to_string(grdForce.row()) + "," + std::to_string(grdForce.col())); };
    Combo1.onClick = [&] { log.push_back("combo " + Combo1.text()); };
    lstGroup.onClick = [&] { log.push_back("list " + std::to_string(lstGroup.selCount())); };
    f.show();

    auto* bar = qobject_cast<QToolBar*>(host.widgetOf(Toolbar1));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->width(), 600);  // spans the client area
    QAction* open = nullptr;
    for (QAction* a : bar->actions())
        if (a->toolTip() == QString("開く"))
            open = a;
    ASSERT_TRUE(open);
    EXPECT_FALSE(open->icon().isNull());
    open->trigger();
    auto* table = qobject_cast<QTableWidget*>(host.widgetOf(grdForce));
    EXPECT_EQ(table->item(0, 1)->text(), QString("Fx"));
    emit table->cellClicked(2, 1);  // as a click on the cell does
    auto* combo = qobject_cast<QComboBox*>(host.widgetOf(Combo1));
    emit combo->activated(1);
    auto* list = qobject_cast<QListWidget*>(host.widgetOf(lstGroup));
    emit list->itemPressed(list->item(1));
    emit list->itemPressed(list->item(0));
    const std::vector<std::string> expected = {"button open", "sel 2,1", "combo AIR", "list 1", "list 2"};
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(list->item(0)->isSelected());
    EXPECT_EQ(combo->currentIndex(), 1);
    f.unload();
}

TEST(QtHost, qtsOwnButtonsAndDialogsSpeakJapanese)
{
    // The forms are Japanese; Qt's standard buttons and dialogs must not answer in English.
    qt::QtHost host;
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QString("キャンセル"));
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QString("はい(&Y)"));
    EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith(QString("いいえ"))) << box.button(QMessageBox::No)->text().toStdString();
    QColorDialog colour;
    EXPECT_EQ(colour.windowTitle(), QString("色を選択"));

    // A second host shares the one translation.
    qt::QtHost second;
    EXPECT_TRUE(qt::loadJapaneseQtTranslations());
    EXPECT_EQ(qApp->findChildren<QTranslator*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
}

namespace {

std::string problemsOf(const QLabel& label, const char* text)
{
    std::string out;
    for (const qt::LayoutProblem& p : qt::labelProblems(label, QString::fromUtf8(text), "label"))
        out += p.what + "\n";
    return out;
}

/// The problems `found` hold `problem` (a piece of the text of one), or none when it is empty.
void expectProblem(const std::string& found, const char* problem)
{
    if (*problem == 0)
        EXPECT_EQ(found, "");
    else
        EXPECT_NE(found.find(problem), std::string::npos) << found;
}

} // namespace

TEST(LayoutCheck, findsTextCutAtTheFootOrTheSideAndWordsBrokenWhereTheyWouldFit)
{
    struct Case {
        const char* name;
        const char* text;
        QSize size;
        bool wrap, framed;
        const char* problem;  ///< a piece of the problem reported, empty for none
        const char* shown = nullptr;  ///< the text as the label shows it, broken by its owner; nullptr: `text`
    };
    const char* kUK932 = "磁気モーメントが計算されていない要素があり、磁束密度を計算できません";
    const char* kUL005 = "引数ファイルの形式が正しくないため使いません（ファイルは削除しません）";
    const Case cases[] = {
        {"a compound broken though the label holds it", "磁気モーメント絶対値", {81, 60}, true, false, "breaks the word"},
        {"a loan word broken", "プリ／ポストプロセッサ", {110, 60}, true, false, "breaks the word"},
        {"a word wider than the label may break", "モーメントモーメントモーメント", {80, 100}, true, false, ""},
        {"a framed box one line high cuts the foot", "六面体一定要素", {120, 17}, false, true, "px of height"},
        {"a number wider than its box", "0.0008787716", {40, 20}, false, false, "needs"},
        {"two lines in a label of one", "要素の形状が\n正しくありません", {200, 17}, false, false, "px of height"},
        {"a text that fits", "要素の形状が正しくありません", {200, 20}, false, false, ""},
        {"a word's last kana alone on a line", kUK932, {420, 60}, false, false, "begins line 2 with \"ん\"",
         "磁気モーメントが計算されていない要素があり、磁束密度を計算できませ\nん"},
        {"a bracket's last kana on the next line", kUL005, {420, 60}, false, false, "begins line 2 with \"ん）\"",
         "引数ファイルの形式が正しくないため使いません（ファイルは削除しませ\nん）"},
        {"kana parted from its word", kUK932, {420, 60}, false, false, "begins line 2 with \"があり",
         "磁気モーメントが計算されていない要素\nがあり、磁束密度を計算できません"},
        {"a phrase after a comma begins a line", kUK932, {420, 60}, false, false, "",
         "磁気モーメントが計算されていない要素があり、\n磁束密度を計算できません"},
        {"a phrase wider than the label leaves kana on the next line", "体積がありません。", {100, 60}, false, false, "",
         "体積がありませ\nん。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QLabel label;
        label.setFont(qt::toQFont(draw::Font{}));
        label.setWordWrap(c.wrap);
        label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        if (c.framed)
            label.setFrameStyle(QFrame::Box | QFrame::Plain);
        label.setText(QString::fromUtf8(c.shown ? c.shown : c.text));
        label.resize(c.size);
        expectProblem(problemsOf(label, c.text), c.problem);
    }
}

// A message box that broke a paragraph into lines though, grown to its largest, it would hold
// it on one line; one at its largest, or not allowed to grow, breaks it as it must.
TEST(LayoutCheck, findsAMessageBoxThatBreaksALineItCouldHaveGrownToHold)
{
    qt::QtHost host;
    ui::HostScope scope(host);
    ui::Form f("frmMessage");
    f.setClientSize(3630, 2535);  // 242 x 169 pixels
    ui::Label l(f, "lblInf");
    l.caption = "磁気モーメントが計算されていない要素があり\n短い行";  // 240 pixels, then a short line
    l.wordWrap = true;
    l.move(240, 600, 3135, 1095);  // 209 x 73 pixels: the first line is broken
    f.show();
    const auto problems = qt::messageBoxProblems(host, f, 600);
    ASSERT_EQ(problems.size(), 1u) << qt::describe(f, problems);
    EXPECT_NE(problems[0].what.find("over 2 lines"), std::string::npos) << problems[0].what;
    EXPECT_EQ(qt::describe(f, qt::messageBoxProblems(host, f, 242)), "");
    f.setClientSize(7695, 2535);
    l.width = 7200;  // 480 pixels: one line each
    EXPECT_EQ(qt::describe(f, qt::messageBoxProblems(host, f, 600)), "");
    f.unload();
}

// A label without a background of its own over a line the form draws: through its text, or
// right under a line whose brackets reach the foot of the line box, is found; two
// rows under it, one row over digits (whose box keeps room above them) or behind a label with
// its own background, not. A text in a part of the form kept for a drawing is found too.
TEST(LayoutCheck, findsTextOverTheFormsLinesOrInAPartKeptForADrawing)
{
    qt::QtHost host;
    ui::HostScope scope(host);
    ui::Form f("frmPlot");
    f.setClientSize(4500, 1500);  // 300 x 100 pixels
    f.setBackColor(draw::white);
    const char* kNote = "磁化の影響を含みません（再計算が必要です）";
    ui::Label l(f, "lblNote");
    l.backStyle = ui::BackStyle::Transparent;
    l.autoSize = true;
    l.font.sizePt = 8;
    f.show();
    struct Case {
        const char* name;
        const char* text;
        int lineRow;  ///< the line's pixel row, from the text box's top (12 rows for 8 points)
        bool opaque;
        const char* problem;  ///< a piece of the problem reported, empty for none
    };
    const Case cases[] = {
        {"a line through the text", kNote, 6, false, "stands over the form's drawing"},
        {"a line under the foot of the brackets", kNote, 12, false, "stands over the form's drawing"},
        {"a line two rows under it", kNote, 13, false, ""},
        {"a line just over digits", "100000", -1, false, ""},
        {"a line behind a label with its own background", kNote, 6, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        l.caption = c.text;
        l.backStyle = c.opaque ? ui::BackStyle::Opaque : ui::BackStyle::Transparent;
        l.backColor = draw::white;
        l.move(300, 600);  // 20, 40 pixels
        f.surface().cls();
        f.surface().foreColor = draw::black;
        f.surface().line(0, (40 + c.lineRow) * 15, 4500, (40 + c.lineRow) * 15);
        expectProblem(qt::describe(f, qt::layoutProblems(host, f)), c.problem);
    }
    // Kept for a drawing: the text's box reaches into it, the label's empty margin does not count.
    f.surface().cls();
    l.caption = "[10^3 A/m]";
    l.backStyle = ui::BackStyle::Transparent;
    auto problems = qt::layoutProblems(host, f, {{"the plot", 100, 0, 200, 100}});
    EXPECT_TRUE(problems.empty()) << qt::describe(f, problems);
    problems = qt::layoutProblems(host, f, {{"the plot", 60, 0, 200, 100}});
    ASSERT_EQ(problems.size(), 1u) << qt::describe(f, problems);
    EXPECT_NE(problems[0].what.find("stands in the plot"), std::string::npos) << problems[0].what;
    f.unload();
}

TEST(QtHost, aWrappingLabelShowsItsWordsWholeOnTheLinesItWasLaidOutFor)
{
    qt::QtHost host;
    ui::HostScope scope(host);
    ui::Form f("frmWrap");
    f.setClientSize(3000, 1500);
    ui::Label l(f, "Label1");
    l.caption = "磁気モーメント絶対値";
    l.wordWrap = true;
    l.move(120, 120, 1290, 495);  // two lines of a 9-point font, 86 pixels wide
    ui::Label box(f, "Label2");
    box.caption = "六面体一定要素";
    box.border = true;
    box.move(120, 900, 1935, 255);  // one line high
    f.show();
    auto problems = qt::layoutProblems(host, f);
    EXPECT_TRUE(problems.empty()) << qt::describe(f, problems);
    EXPECT_EQ(static_cast<QLabel*>(host.widgetOf(l))->text(), QString::fromUtf8("磁気モーメント\n絶対値"));

    l.width = 1215;  // 81 pixels: the three words need three lines
    problems = qt::layoutProblems(host, f);
    ASSERT_EQ(problems.size(), 1u) << qt::describe(f, problems);
    EXPECT_NE(problems[0].what.find("3 line(s)"), std::string::npos) << problems[0].what;
    f.unload();
}
