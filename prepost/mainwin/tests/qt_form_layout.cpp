// Every form of Vorel04 on the Qt host, offscreen, at the default font: each is shown as its
// command shows it, over the shipped example solved by the real Torvane, and must keep all
// its controls inside its window, none covering another, every text (numbers above all)
// whole in its control. (The start-up logo, frmLogo, is an animation of words sliding over
// one another that closes itself; it is left out.) Escape closes every dialog that has a Cancel button, and dialogs
// open centred on the window they belong to. Each form is saved as a PNG into the build
// folder (testtmp/form_layout/) to look at.
#include "prepost/view/tests/BlockModel.h"  // before Qt, which defines `slots`

#include "platform/qt/FormLayoutCheck.h"
#include "platform/qt/QtHost.h"
#include "platform/qt/tests/ModalLook.h"
#include "platform/qt/tests/QtTestMain.h"
#include "platform/ui/UserInput.h"
#include "prepost/edit/AnalysisConditions.h"
#include "prepost/edit/EditDialogs.h"
#include "prepost/edit/ElementShape.h"
#include "prepost/edit/ForceConditions.h"
#include "prepost/edit/GroupSources.h"
#include "prepost/edit/SymmetryPlanes.h"
#include "prepost/field/FieldLibrary.h"
#include "prepost/field/FieldMessages.h"
#include "prepost/field/FrmBCal.h"
#include "prepost/field/FrmCrossSection.h"
#include "prepost/field/FrmGraph.h"
#include "prepost/field/FrmGraphCond.h"
#include "prepost/field/FrmGraphDialogs.h"
#include "prepost/mainwin/FrmCustom.h"
#include "prepost/mainwin/FrmInfoDialogs.h"
#include "prepost/mainwin/FrmIniset.h"
#include "prepost/mainwin/FrmMain.h"
#include "prepost/mainwin/FrmPrintSetUp.h"
#include "prepost/mainwin/FrmStartUp.h"
#include "prepost/mainwin/HelpOpener.h"
#include "prepost/mainwin/Question.h"
#include "prepost/mainwin/VersionBox.h"
#include "prepost/mainwin/main/Vorel04Program.h"
#include "prepost/model/SettingsStore.h"
#include "prepost/results/FrmArwlen.h"
#include "prepost/results/FrmForceInf.h"
#include "prepost/results/FrmVectLengDisp.h"
#include "prepost/results/tests/ResultsTestSupport.h"
#include "prepost/view/FrmColor2.h"
#include "prepost/view/FrmDrawopt.h"
#include "prepost/view/FrmScale.h"
#include "prepost/view/FrmSelect.h"
#include "prepost/view/FrmViewpoint.h"
#include "prepost/view/ViewCommands.h"
#include "prepost/windowapi/FrmInf.h"

#include <QImage>
#include <QKeyEvent>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

using namespace kv;
using namespace kv::prepost;
namespace fs = std::filesystem;

int main(int argc, char** argv) { return runQtTests(argc, argv); }

namespace {

/// The shipped example solved once for all cases: the forms show its real numbers.
const fs::path& solvedExample()
{
    static const fs::path model = [] {
        const auto solved = test::solveShippedExample(test::freshResultsFolder());
        return solved ? *solved : fs::path();
    }();
    return model;
}

struct EveryForm : ::testing::Test {
    qt::QtHost host;
    ui::HostScope scope{host};
    ModelStore store;
    RecordingMessageSink messages;
    MemorySettingsStore settings;
    ProgramEnvironment env{KV_BIN_DIR};
    mainwin::DialogsContext dialogs{store, env, settings, messages, {}, {}};
    SourcesContext sources{store, messages, {}};
    EditEnv edit;
    ui::PrintSetup printer;
    std::int16_t exchangeFlag = 0;
    std::int32_t divisions = 4;

    void SetUp() override
    {
        ASSERT_FALSE(solvedExample().empty()) << "the shipped example could not be solved";
        ASSERT_TRUE(test::openSolvedModel(store, solvedExample(), messages));
        setFieldLibraryFolder(KV_BIN_DIR);
        edit.messages = &messages;
        store.selection.pickedElements = {0, 1};
        store.selection.pickedElementCount = 1;
        store.selection.pickedNodes = {0, 1};
        store.selection.pickedNodeCount = 1;
        store.exchangeValue = 1;
    }

    struct Case {
        const char* name;
        std::function<std::unique_ptr<ui::Form>()> make;
        std::function<void(ui::Form&)> fill;  ///< after showing, as the user would fill it
    };

    std::vector<Case> cases()
    {
        auto& s = store;
        std::vector<Case> c;
        const auto add = [&c](const char* name, auto make, std::function<void(ui::Form&)> fill = {}) {
            c.push_back({name, make, std::move(fill)});
        };
        add("frmInf", [] {
            auto f = std::make_unique<prepost::FrmInf>();
            f->lblInfNo.caption = "UK146";
            f->lblInf.caption = "要素の形状が正しくありません";
            return f;
        });
        add("frmEleinf", [&s] { return std::make_unique<mainwin::FrmEleinf>(s); });
        add("frmNodeinf", [&s] { return std::make_unique<mainwin::FrmNodeinf>(s); });
        add("frmIniset", [this] { return std::make_unique<mainwin::FrmIniset>(dialogs); });
        add("frmMdlMtrl", [this] { return std::make_unique<mainwin::FrmMdlMtrl>(dialogs); });
        add("frmCustom", [this] { return std::make_unique<mainwin::FrmCustom>(store, messages, [] {}, [] {}); });
        add("frmPrintSetUp", [this] { return std::make_unique<FrmPrintSetUp>(store, printer, 12000, 8000); });
        add("frmNodein", [this] { return std::make_unique<FrmNodein>(store, edit); });
        add("frmElemcon", [this] { return std::make_unique<FrmElemcon>(store, edit); });
        add("frmEdiv", [this] { return std::make_unique<FrmEdiv>(store, edit); });
        add("frmCopymove", [this] { return std::make_unique<FrmCopymove>(store, edit); });
        add("frmAnlcon", [this] { return std::make_unique<FrmAnlcon>(sources); });
        add("frmForcon", [this] { return std::make_unique<FrmForcon>(sources); });
        add("frmForsel", [this] { return std::make_unique<FrmForsel>(sources, divisions); });
        add("frmCurmagin", [this] { return std::make_unique<FrmCurmagin>(sources); });
        add("frmGrVectEd", [this] { return std::make_unique<FrmGrVectEd>(sources); });
        add("frmMirror", [this] { return std::make_unique<FrmMirror>(sources); });
        add("frmMirrorEd", [this] { return std::make_unique<FrmMirrorEd>(sources); });
        // On the axis of the example the cross components are rounding noise (about 1E-12):
        // the longest numbers the window shows.
        add("frmBCal", [&s] { return std::make_unique<FrmBCal>(s); },
            [](ui::Form& f) {
                auto& d = static_cast<FrmBCal&>(f);
                d.txtPosX.setText("0");
                d.txtPosY.setText("0");
                d.txtPosZ.setText("0.1");
                ui::click(d.cmdCalc);
                EXPECT_NE(d.lblHx.caption.find("E-"), std::string::npos) << d.lblHx.caption;
            });
        add("frmCrossSection", [&s] { return std::make_unique<FrmCrossSection>(s, [](ModelStore&) {}); });
        add("frmGraphCond", [&s] { return std::make_unique<FrmGraphCond>(s); });
        add("frmDialogIn", [this] { return std::make_unique<FrmDialogIn>(exchangeFlag); });
        add("frmGraphScale", [&s] {
            auto f = std::make_unique<FrmGraphScale>(s.graph);
            f->fill();
            return f;
        });
        add("frmGraphOpt", [&s] {
            auto f = std::make_unique<FrmGraphOpt>(s.graph, nullptr);
            f->fill();
            return f;
        });
        // The graph's texts as the program fills them: the caption is the model's path.
        add("frmGraph", [&s] {
            return std::make_unique<FrmGraph>(s, GraphShowRequest{"Z", "Bz", "磁場分布", s.file.modelPath,
                                                                  "2026/01/02 03:04:05 Kavro PRE/POST", {}});
        },
            [&s](ui::Form& f) {
                auto& g = static_cast<FrmGraph&>(f);
                g.lblTitle.caption = "磁場分布";
                g.lblCaption.caption = solvedExample().string();
                g.lblComent.caption = "2026/01/02 03:04:05 Kavro PRE/POST";
                g.redraw();
            });
        // Auto proposes scales from the results: the numbers the boxes really get.
        add("frmArwlen", [&s] { return std::make_unique<FrmArwlen>(s); },
            [](ui::Form& f) {
                auto& d = static_cast<FrmArwlen&>(f);
                for (ui::CommandButton* b : {&d.cmdMomAuto, &d.cmdBAuto, &d.cmdCurrentAuto, &d.cmdMagAuto,
                                             &d.cmdForceAuto, &d.cmdEMForceAuto, &d.cmdMMForceAuto, &d.cmdBAbsAuto,
                                             &d.cmdPermAuto})
                    if (b->isUsable())
                        ui::click(*b);
            });
        add("frmForceInf", [&s] { return std::make_unique<FrmForceInf>(s); });
        add("frmVectLengDisp", [&s] { return std::make_unique<FrmVectLengDisp>(s); },
            [](ui::Form& f) { static_cast<FrmVectLengDisp&>(f).fill(); });
        add("frmDrawopt", [&s] { return std::make_unique<FrmDrawopt>(s, [](ModelStore&) {}); });
        add("frmScale", [this] { return std::make_unique<FrmScale>(store, messages); });
        add("frmSelect", [&s] { return std::make_unique<FrmSelect>(s, [](ModelStore&) {}); });
        add("frmViewpoint", [&s] { return std::make_unique<FrmViewpoint>(s); });
        add("frmColor2", [&s] { return std::make_unique<FrmColor2>(s, [](Colour) {}); });
        return c;
    }

    /// Closes any modal window that comes up while a form is filled, and fails the test:
    /// the fill is meant to go through without a message.
    QTimer modalGuard;
    void watchForMessages()
    {
        QObject::connect(&modalGuard, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "unexpected window \"" << modal->windowTitle().toStdString() << "\"";
                modal->close();
            }
        });
        modalGuard.start(100);
    }

    void save(ui::Form& f)
    {
        const fs::path dir = fs::path(KV_TEST_TMP) / "form_layout";
        fs::create_directories(dir);
        host.grabClient(f).save(QString::fromStdString((dir / (f.name() + ".png")).string()));
    }
};

} // namespace

TEST_F(EveryForm, showsAllItsControlsWholeInsideItsWindow)
{
    watchForMessages();
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ui::Form> f = c.make();
        f->show();
        if (c.fill)
            c.fill(*f);
        save(*f);
        const auto problems = qt::layoutProblems(host, *f);
        EXPECT_TRUE(problems.empty()) << qt::describe(*f, problems);
        f->unload();
    }
}

// Without results of their own (here the flag cleared, as an edit leaves it) the three field
// tools compute from the sources and say so: the note shows whole, the window grown to hold it.
TEST_F(EveryForm, theSourcesOnlyNoteShowsWholeInTheFieldTools)
{
    watchForMessages();
    store.resultsValid = 0;
    store.selection.pickedNodes = {0, 1, 2, 3};
    store.selection.pickedNodeCount = 3;
    FrmBCal point(store);
    FrmCrossSection section(store, [](ModelStore&) {});
    GraphShowRequest request{"Z", "Hz", "磁場分布", store.file.modelPath, "2026/01/02 03:04:05 Kavro PRE/POST", {}};
    request.note = kSourcesOnlyNote;
    FrmGraph graph(store, request);
    for (ui::Form* f : std::initializer_list<ui::Form*>{&point, &section, &graph}) {
        SCOPED_TRACE(f->name());
        f->show();
        if (f == &graph)
            graph.redraw();
        const ui::Label* note = f == &point ? &point.lblNote : f == &section ? &section.lblNote : &graph.lblNote;
        EXPECT_TRUE(note->visible);
        const fs::path dir = fs::path(KV_TEST_TMP) / "form_layout";
        fs::create_directories(dir);
        host.grabClient(*f).save(QString::fromStdString((dir / (f->name() + "_sources_only.png")).string()));
        const auto problems = qt::layoutProblems(host, *f);
        EXPECT_TRUE(problems.empty()) << qt::describe(*f, problems);
        f->unload();
    }
}

TEST_F(EveryForm, mainWindowAndStartUpPictureShowAllTheirControls)
{
    mainwin::FrmMain w(store, env, settings);
    w.show();
    save(w);
    auto problems = qt::layoutProblems(host, w);
    EXPECT_TRUE(problems.empty()) << qt::describe(w, problems);
    mainwin::FrmStartUp start(w);
    start.show();
    save(start);
    problems = qt::layoutProblems(host, start);
    EXPECT_TRUE(problems.empty()) << qt::describe(start, problems);
    start.unload();
    store.file.modelModified = 0;
    w.unload();
}

namespace {

/// The Cancel button of a form, nullptr when it has none.
ui::CommandButton* cancelCaptioned(ui::Form& f)
{
    for (ui::Control* c : f.controls())
        if (c->kind() == ui::ControlKind::CommandButton && c->visible)
            if (const std::string& t = static_cast<ui::CommandButton*>(c)->caption; t == "Cancel" || t == "キャンセル")
                return static_cast<ui::CommandButton*>(c);
    return nullptr;
}

/// Presses and releases a key in a window as the keyboard does: to the widget with the focus.
void typeKey(QWidget* window, int key)
{
    QWidget* target = window->focusWidget();
    if (!target)
        target = static_cast<QMainWindow*>(window)->centralWidget();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

} // namespace

TEST_F(EveryForm, escapeClosesEveryDialogThatHasACancelButton)
{
    int dialogs = 0;
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ui::Form> f = c.make();
        f->show();
        if (!cancelCaptioned(*f)) {
            f->unload();
            continue;
        }
        ++dialogs;
        typeKey(host.windowOf(*f), Qt::Key_Escape);
        EXPECT_FALSE(f->isVisible()) << c.name << " stays open on Escape";
        f->unload();
    }
    EXPECT_GE(dialogs, 15);
}

TEST_F(EveryForm, dialogsOpenCentredOnTheWindowTheyBelongToAndStayAboveIt)
{
    mainwin::FrmMain w(store, env, settings);
    w.show();
    QWidget* main = host.windowOf(w);
    main->setGeometry(120, 60, 560, 480);
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ui::Form> f = c.make();
        if (f->startUpPosition == ui::StartUpPosition::Manual || f->startUpPosition == ui::StartUpPosition::CenterScreen)
            continue;  // placed where the program puts it
        // Shown as the commands show them: modally, looked at from inside the modal loop.
        QTimer::singleShot(0, [&] {
            QWidget* dialog = host.windowOf(*f);
            EXPECT_EQ(dialog->parentWidget(), main) << "not owned by the main window";
            // Centred on the main window, moved no further than needed to stay on the screen.
            const QRect screen = main->screen()->availableGeometry();
            QRect expected(QPoint(), dialog->frameGeometry().size());
            expected.moveCenter(main->frameGeometry().center());
            expected.moveLeft(std::clamp(expected.left(), screen.left(), screen.right() - expected.width()));
            expected.moveTop(std::clamp(expected.top(), screen.top(), screen.bottom() - expected.height()));
            const QPoint offset = dialog->frameGeometry().topLeft() - expected.topLeft();
            EXPECT_LE(offset.manhattanLength(), 4)  // half pixels of the centres
                << c.name << " opens at " << dialog->x() << "," << dialog->y() << " " << dialog->width() << "x"
                << dialog->height();
            EXPECT_NEAR(f->left, dialog->x() * 15.0, 15) << "the form knows where it stands";
            f->unload();
        });
        f->showModal();
    }
    store.file.modelModified = 0;
    w.unload();
}

TEST(ModelessWindows, belongToTheMainWindowAndItsMenuBringsThemBackOpen)
{
    setenv("KV_CONSOLE", "1", 1);
    ASSERT_FALSE(solvedExample().empty());
    qt::QtHost host;
    ui::HostScope scope(host);
    mainwin::Vorel04Program program(host, {solvedExample().string()}, KV_BIN_DIR);
    mainwin::FrmMain& w = program.frmMain;
    w.show();
    QWidget* main = host.windowOf(w);
    ui::choose(w.menu("mnuView"));
    ui::choose(w.menu("mnuVectLengDisp"));
    ui::Form* const windows[] = {&viewpointDialogOf(w), scaleLegendWindow()};
    for (ui::Form* f : windows) {
        SCOPED_TRACE(f->name());
        ASSERT_TRUE(f->isVisible());
        // Owned: the window manager keeps it above the main window, which cannot bury it.
        EXPECT_EQ(host.windowOf(*f)->parentWidget(), main);
        ASSERT_NE(host.windowOf(*f)->windowHandle(), nullptr);
        EXPECT_EQ(host.windowOf(*f)->windowHandle()->transientParent(), main->windowHandle());
    }
    for (const char* item : {"mnuView", "mnuVectLengDisp"}) {
        ui::choose(w.menu(item));
        EXPECT_TRUE(w.menu(item).checked) << item;
    }
    for (ui::Form* f : windows)
        EXPECT_TRUE(f->isVisible()) << f->name() << " was closed by the item meant to bring it back";
    program.store.file.modelModified = 0;
    ui::choose(w.menu("mnuPstop"));
    for (ui::Form* f : windows)
        EXPECT_FALSE(f->isLoaded()) << f->name() << " outlives the main window";
}

namespace {

// The widest a message box grows, its client area in pixels: a paragraph it could hold on one
// line that wide must not be broken.
constexpr int kLargestMessagePx = 600;

// A material file deep in a user's folders, as the material messages name it.
const std::string kLongPath =
    "/home/user/プロジェクト/磁気回路の検討/2026年度/材質データ/電磁石コア用/magnets-2026-revised-final.kmf";

struct MessageCase {
    std::string name;
    std::function<void()> show;
    std::string boxText;  ///< what the system's message box is asked to show (empty for the form)
};

std::vector<MessageCase> longestMessages()
{
    std::vector<MessageCase> c;
    const auto message = [&c](const std::string& name, const CodedMessage& m) {
        c.push_back({name, [m] { showMessage(m.caption, m.code, m.text); }, {}});
    };
    // The refused element with each reason, the hexahedron's and the prism's slot orders
    // being the longest texts of the program.
    for (const auto& [type, fault] : {std::pair{1, ShapeFault::SlotOrder}, std::pair{1, ShapeFault::Twisted},
                                      std::pair{2, ShapeFault::SlotOrder}, std::pair{1, ShapeFault::Flat},
                                      std::pair{1, ShapeFault::RepeatedNode}})
        message("UK146 type " + std::to_string(type) + " fault " + std::to_string(int(fault)),
                editmsg::badShape("要素の作成", fault, type));
    message("UK589 with a long path", {"UK589", "材質ファイル" + kLongPath + "が見つかりません", "ファイル"});
    message("UK7xx with a long path",
            {"UK702", "ユーザ定義材質ファイル " + kLongPath + " のデータに異常が見つかりました", "ファイル"});
    message("UK931", fieldmsg::UK931);
    message("UK932", fieldmsg::UK932);
    message("UK205 with a long number", {"UK205", "印刷サイズ＞用紙サイズ：左余白を49.9823633156966 mmに設定します", "印刷"});
    c.push_back({"the version box", [] { mainwin::showVersionBox(); }, {}});
    const std::string question = "IK103\r\rモデルが変更されています。保存せずに終了しますか。";
    c.push_back({"a discard question", [] { mainwin::askQuestion("IK103", "モデルが変更されています。保存せずに終了しますか。"); },
                 question});
    const std::string help = mainwin::helpNotShownText(kLongPath, {mainwin::OpenerFailure::Kind::Failed, 3});
    c.push_back({"the help that cannot be shown", [help] { ui::msgBox(help, ui::MsgButtons::Ok, "KAVRO Moment"); }, help});
    return c;
}

} // namespace

TEST_F(EveryForm, everyMessageHoldsItsLongestTextsWholeAndEscapeClosesIt)
{
    int n = 0;
    for (const MessageCase& c : longestMessages()) {
        SCOPED_TRACE(c.name);
        const auto look = qt::testing::lookAtModal(host, c.show, c.boxText,
                                                   "form_layout/messages/message" + std::to_string(++n) + ".png",
                                                   kLargestMessagePx);
        ASSERT_TRUE(look.seen);
        EXPECT_EQ(look.problems, "");
        EXPECT_TRUE(look.closedByEscape);
    }
}
