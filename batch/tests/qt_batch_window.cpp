// The batch window on the Qt host, offscreen: real widgets, the Qt timer driving the watch of
// real solver processes, and the close box refused while a batch runs; both of the program's
// forms with every control whole inside them, the material dialog over the window it
// belongs to and closed by Escape; the program's messages, the longest with a deep path,
// holding their whole text and closed by Escape.
#include "batch/BatchMessage.h"
#include "batch/ContCalc.h"
#include "batch/FrmMtrl.h"
#include "batch/SolverRun.h"
#include "platform/qt/FormLayoutCheck.h"
#include "platform/qt/QtHost.h"
#include "platform/qt/tests/ModalLook.h"
#include "platform/qt/tests/QtTestMain.h"
#include "platform/ui/UserInput.h"
#include "testsupport/ModelBuilder.h"
#include "testsupport/TempFolder.h"

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMainWindow>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <deque>
#include <fstream>
#include <sstream>
#include <thread>

using namespace kv;
namespace fs = std::filesystem;

int main(int argc, char** argv) { return runQtTests(argc, argv); }

namespace {

/// The Qt host with the file dialog answered by the test instead of a user.
class AnsweringHost : public qt::QtHost {
public:
    std::deque<std::optional<ui::FileDialogResult>> answers;
    std::optional<ui::FileDialogResult> fileDialog(const ui::FileDialogRequest&) override
    {
        if (answers.empty())
            return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
};

// The widest a message box grows, its client area in pixels: a paragraph it could hold on one
// line that wide must not be broken.
constexpr int kLargestMessagePx = 600;

std::string fileText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(BatchWindowOnQt, qtTimerWatchesRealSolversToTheEnd)
{
    setenv("KV_CONSOLE", "1", 1);
    solver::testing::TempFolder dir;
    std::vector<std::string> paths;
    std::vector<std::string> before;
    for (const char* name : {"q 1.KDF", "q2.KDF"}) {
        solver::testing::ModelBuilder b;
        b.boxMesh({0, 0, 0}, {0.1, 0.1, 0.1}, 1, 1, 1, 1, 1, 1);
        b.material(1, "IRON-1000");
        b.externalField(1, {0, 0, 1000});
        b.write(dir / name);
        paths.push_back((dir / name).string());
        before.push_back(fileText(dir / name));
    }

    AnsweringHost host;
    ui::HostScope scope(host);
    host.answers.push_back(ui::FileDialogResult{paths, 1});
    host.answers.push_back(std::nullopt);
    batch::BatchOptions options;
    batch::ContCalc w(options, {"-D"});
    w.programFolder = KV_BIN_DIR;
    w.show();
    ASSERT_NE(host.windowOf(w), nullptr);
    EXPECT_EQ(w.chkDetail.value(), 1);
    ASSERT_EQ(w.lstC_Calc_File.listCount(), 2);
    const QImage idle = host.grabClient(w);
    EXPECT_EQ(idle.size(), QSize(450, 216));  // 6750 x 3240 twips
    idle.save(QString::fromStdString((fs::path(KV_TEST_TMP) / "Cont_Calc.png").string()));

    ui::click(w.cmdStart);
    EXPECT_FALSE(ui::closeByUser(w)) << "a close during the batch is refused";
    EXPECT_TRUE(w.lblCancel.visible);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (w.runState().phase != 0 && std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(w.runState().phase, 0);
    // The refused close acted as Stop: the first model solved, the second not started.
    EXPECT_EQ(w.lstC_Calc_File.list(0), paths[0] + std::string(batch::kDoneSuffix));
    EXPECT_EQ(w.lstC_Calc_File.list(1), paths[1]);
    EXPECT_NE(fileText(paths[0]), before[0]);
    EXPECT_EQ(fileText(paths[1]), before[1]);
    EXPECT_TRUE(ui::closeByUser(w));
}

TEST(BatchWindowOnQt, bothFormsShowEveryControlWholeAndTheDialogBelongsToTheWindow)
{
    AnsweringHost host;
    ui::HostScope scope(host);
    host.answers.push_back(ui::FileDialogResult{{"/home/user/models/coil one.KDF", "/home/user/models/magnet.KDF"}, 1});
    host.answers.push_back(std::nullopt);
    batch::BatchOptions options;
    options.materialFiles = {"/home/user/materials/magnets-2026.kmf", "/home/user/materials/steel.kmf"};
    batch::ContCalc w(options, {});
    w.programFolder = KV_BIN_DIR;
    w.show();
    host.windowOf(w)->move(150, 150);  // room round it for the dialog on the 800 x 600 screen
    auto problems = qt::layoutProblems(host, w);
    EXPECT_TRUE(problems.empty()) << qt::describe(w, problems);

    batch::FrmMtrl d(options);
    bool looked = false;
    QTimer::singleShot(0, [&] {
        looked = true;
        problems = qt::layoutProblems(host, d);
        EXPECT_TRUE(problems.empty()) << qt::describe(d, problems);
        QWidget* dialog = host.windowOf(d);
        EXPECT_EQ(dialog->parentWidget(), host.windowOf(w));
        const QPoint offset = dialog->geometry().center() - host.windowOf(w)->geometry().center();
        EXPECT_LE(offset.manhattanLength(), 4);
        QWidget* focus = dialog->focusWidget() ? dialog->focusWidget() : static_cast<QMainWindow*>(dialog)->centralWidget();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(focus, &press);
        EXPECT_FALSE(d.isLoaded()) << "Escape does not close the material dialog";
        d.unload();  // ends the modal loop whatever happened
    });
    d.showModal();
    EXPECT_TRUE(looked);
    EXPECT_TRUE(ui::closeByUser(w));
}

TEST(BatchWindowOnQt, messagesHoldTheirWholeTextAndEscapeClosesThem)
{
    AnsweringHost host;
    ui::HostScope scope(host);
    solver::testing::TempFolder dir;
    const fs::path deep = dir / "プロジェクト" / "磁気回路の検討" / "2026年度" / "解析モデル" / "electromagnet-final.kdf";
    fs::create_directories(deep.parent_path());
    std::ofstream(deep, std::ios::binary) << std::string("HEAD\x0b\0\0\0\0\0MAGNETIC FIELD ANALIZING", 30);
    batch::BatchOptions options;
    // A model file given as the argument file, the program's own way to its longest message.
    batch::ContCalc w(options, {"-I" + deep.string(), "-K"});
    w.programFolder = KV_BIN_DIR;
    const auto look =
        qt::testing::lookAtModal(host, [&] { w.show(); }, {}, "batch_messages/UL005.png", kLargestMessagePx);
    EXPECT_TRUE(look.seen);
    EXPECT_EQ(look.problems, "");
    EXPECT_TRUE(look.closedByEscape);
    EXPECT_TRUE(fs::exists(deep));
    EXPECT_TRUE(ui::closeByUser(w));

    const std::string longPath = (dir / "プロジェクト" / "材質データ" / "電磁石コア用" / "magnets-2026-revised.kmf").string();
    const std::pair<const char*, std::string> others[] = {
        {"UL003", "ソルバを起動できません\n" + (dir / "bin" / "Torvane").string() + "\nファイルがありません"},
        {"UL004", std::string(batch::kUnpassableMaterialText) + "\n" + longPath + "\n長すぎます (252 桁まで)"},
    };
    for (const auto& [code, text] : others) {
        SCOPED_TRACE(code);
        const auto l = qt::testing::lookAtModal(host, [&] { batch::showBatchMessage("連続起動", code, text); }, {},
                                                std::string("batch_messages/") + code + ".png", kLargestMessagePx);
        EXPECT_TRUE(l.seen);
        EXPECT_EQ(l.problems, "");
        EXPECT_TRUE(l.closedByEscape);
    }
}
