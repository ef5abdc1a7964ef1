// The message box form, the discard question, the version box with its logo, and help.
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/UserInput.h"
#include "prepost/mainwin/HelpOpener.h"
#include "prepost/mainwin/Question.h"
#include "prepost/mainwin/VersionBox.h"
#include "prepost/windowapi/FrmInf.h"
#include "prepost/windowapi/FrmLogo.h"
#include "testsupport/FakeOpener.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <thread>

using namespace kv;
using namespace kv::mainwin;

namespace {

// A headless host installed for the test, and the message pointer owner cleared after it.
struct MessageTest : ::testing::Test {
    ui::HeadlessHost host;
    ui::HostScope scope{host};
    MessageTest()
    {
        host.onUnexpected = [](const std::string& what) { ADD_FAILURE() << what; };
    }
    ~MessageTest() override { prepost::setMessagePointerOwner(nullptr); }
};

} // namespace

TEST_F(MessageTest, messageShowsCaptionCodeTextAndResetsTheHourglass)
{
    ui::Form frmMain("frmMain");
    frmMain.mousePointer = ui::MousePointer::Hourglass;
    prepost::setMessagePointerOwner(&frmMain);
    bool seen = false;
    host.respondTo<prepost::FrmInf>("frmInf", [&](prepost::FrmInf& inf) {
        EXPECT_EQ(frmMain.mousePointer, ui::MousePointer::Default);  // already on load
        EXPECT_EQ(inf.caption, "ファイル");
        EXPECT_EQ(inf.lblInfNo.caption, "UK584");
        EXPECT_EQ(inf.lblInf.caption, "ファイルの読み込みに失敗しました");
        EXPECT_EQ(inf.activeControl(), &inf.Command1);
        seen = true;
        ui::pressKey(inf, ui::key::Return);  // Ok is the default button
    });
    prepost::showMessage("ファイル", "UK584", "ファイルの読み込みに失敗しました");
    EXPECT_TRUE(seen);
    EXPECT_EQ(host.modalLog(), std::vector<std::string>{"frmInf"});
}

TEST_F(MessageTest, batchControllerMessagesLeaveOtherWindowsAlone)
{
    ui::Form window("Cont_Calc");
    window.mousePointer = ui::MousePointer::Hourglass;
    host.respondTo<prepost::FrmInf>("frmInf", [](prepost::FrmInf& inf) { ui::click(inf.Command1); });
    prepost::showMessage("ファイル", "UL001", "材質ファイルの読み込みに失敗しました");
    EXPECT_EQ(window.mousePointer, ui::MousePointer::Hourglass);
}

TEST_F(MessageTest, messageFormHasTheLayoutOfItsDesign)
{
    prepost::FrmInf inf;
    EXPECT_EQ(inf.clientWidth(), 3630);
    EXPECT_EQ(inf.clientHeight(), 2535);
    EXPECT_FALSE(inf.controlBox);
    EXPECT_FALSE(inf.showInTaskbar);
    EXPECT_EQ(inf.borderStyle, ui::BorderStyle::FixedDialog);
    EXPECT_TRUE(inf.Command1.isDefault);
    EXPECT_EQ(inf.Command1.caption, "Ok");
    EXPECT_EQ(inf.lblInf.top, 600);
    EXPECT_EQ(inf.lblInf.height, 1095);
}

// A message with a reason on further lines grows the form; Ok stays below the text and
// inside the window. A short one keeps the design size. A line wider than the design takes
// the width it needs; a paragraph too wide for the largest box, 9000 twips of client area, is
// broken and the box grows no wider, only taller once its lines pass the design height.
TEST_F(MessageTest, aLongMessageGrowsTheFormAndAShortOneKeepsItsSize)
{
    enum class Width { Design, AsNeeded, Largest };
    struct Case {
        const char* name;
        std::string text;
        Width width;
        bool taller;
    };
    std::string endless;
    for (int i = 0; i < 12; ++i)
        endless += "磁気モーメントが計算されていない要素があり、";
    const Case cases[] = {
        {"short", "要素の形状が正しくありません", Width::Design, false},
        {"one line wider than the design", "磁気モーメントが計算されていない要素があり、磁束密度を計算できません",
         Width::AsNeeded, false},
        {"with a reason", "要素の形状が正しくありません\n角を選ぶ順番が節点順と違います。六面体の節点順：1 の隣に 2 と"
                          " 3、1 の対角に 4（面は 1→2→4→3 と回ります）。5〜8 は 1〜4 と辺で結ばれた角を同じ順に選びます。",
         Width::Largest, false},
        {"a paragraph wider than the largest box", endless, Width::Largest, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.respondTo<prepost::FrmInf>("frmInf", [&](prepost::FrmInf& inf) {
            EXPECT_EQ(inf.clientWidth() > 3630, c.width != Width::Design);
            if (c.width == Width::AsNeeded) {
                EXPECT_LT(inf.clientWidth(), 9000);
            }
            if (c.width == Width::Largest) {
                EXPECT_EQ(inf.clientWidth(), 9000);
            }
            EXPECT_EQ(inf.lblInf.height > 1095, c.taller) << inf.lblInf.height;
            EXPECT_GE(inf.Command1.top, inf.lblInf.top + inf.lblInf.height);
            EXPECT_LE(inf.Command1.top + inf.Command1.height, inf.clientHeight());
            EXPECT_LE(inf.lblInf.left + inf.lblInf.width, inf.clientWidth());
            EXPECT_GE(inf.lblInf.height, 1095);
            inf.Command1.press();
        });
        prepost::showMessage("要素の作成", "UK146", c.text);
    }
}

TEST_F(MessageTest, discardQuestionAnsweredWithEnterGivesNo)
{
    host.respondToMessageBox(ui::HeadlessHost::pressEnter());
    EXPECT_FALSE(askQuestion("IK103", "モデルが変更されています。保存せずに終了しますか。"));
    host.respondToMessageBox(ui::HeadlessHost::answer(ui::MsgResult::Yes));
    EXPECT_TRUE(askQuestion("IK104", "モデルが変更されています。保存せずに終了しますか。"));
    const ui::MessageBoxRequest& q = host.messageBoxes().front();
    EXPECT_EQ(q.text, "IK103\r\rモデルが変更されています。保存せずに終了しますか。");
    EXPECT_EQ(q.title, "KAVRO Moment");
    EXPECT_EQ(q.buttons, ui::MsgButtons::YesNo);
    EXPECT_EQ(q.defaultResult(), ui::MsgResult::No);
}

TEST_F(MessageTest, keyOnTheVersionBoxOkOpensTheLogoAndAClickOnlyCloses)
{
    struct Case { const char* name; bool keyFirst; bool versionBox; std::vector<std::string> modals; };
    const Case cases[] = {
        {"key then click on the version box", true, true, {"frmInf", "frmLogo"}},
        {"click only", false, true, {"frmInf"}},
        {"key on another message", true, false, {"frmInf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::HeadlessHost h;
        ui::HostScope scope(h);
        h.respondTo("frmInf", [&](ui::Form& f) {
            auto& inf = static_cast<prepost::FrmInf&>(f);
            if (c.keyFirst) {
                ui::pressKey(f, 'A');
                EXPECT_TRUE(inf.isVisible());  // the box is in front again after the logo
            }
            ui::click(inf.Command1);
        });
        if (c.versionBox) {
            showVersionBox();
        } else {
            prepost::showMessage("ファイル", "UK600", "ファイルの書き込み失敗しました");
        }
        EXPECT_EQ(h.modalLog(), c.modals);
        EXPECT_TRUE(h.loadedForms().empty());
    }
    ASSERT_FALSE(host.messageBoxes().size());
}

TEST_F(MessageTest, versionBoxShowsTheVersionText)
{
    host.respondTo<prepost::FrmInf>("frmInf", [](prepost::FrmInf& inf) {
        EXPECT_EQ(inf.caption, "バージョン情報");
        EXPECT_EQ(inf.lblInfNo.caption, "IK101");
        EXPECT_EQ(inf.lblInf.caption, "ＫＡＶＲＯ ＭＯＭＥＮＴ  プリ／ポストプロセッサ  Ver. 2.1");
        ui::click(inf.Command1);
    });
    showVersionBox();
}

// The logo on the virtual clock: each wait is a frame, and the labels must stand where the
// animation's steps put them. w = 0.05 x 9795 = 489.75 twips; b = 0.45 w.
TEST_F(MessageTest, logoLabelsFollowTheAnimationStepsOnTheClock)
{
    struct Frame { std::int64_t t; std::array<double, 6> left; std::array<bool, 6> visible; std::array<std::string, 6> caption; };
    std::vector<Frame> frames;
    prepost::FrmLogo logo;
    host.onWait = [&](std::int64_t t) {
        Frame fr{t, {}, {}, {}};
        for (int i = 0; i < 6; ++i) {
            fr.left[i] = logo.lblWord[i]->left;
            fr.visible[i] = logo.lblWord[i]->visible;
            fr.caption[i] = logo.lblWord[i]->caption;
        }
        frames.push_back(fr);
    };
    logo.showModal();  // animates in Activate and unloads itself
    EXPECT_FALSE(logo.isLoaded());

    const float w = 489.75f;
    // Step 2: half a second with nothing shown.
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[0].t, 500);
    EXPECT_EQ(frames[0].visible, (std::array<bool, 6>{}));
    // Step 3: word k appears at 20 w, then stands at n w for n = 20 down to 0, 20 ms apart,
    // while the words after it stay hidden.
    std::size_t f = 1;
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k + 1);
        EXPECT_DOUBLE_EQ(frames[f].left[k], 20 * w);
        EXPECT_TRUE(frames[f].visible[k]);
        for (int n = 20; n >= 0; --n) {
            ++f;
            EXPECT_DOUBLE_EQ(frames[f].left[k], float(n * w));
            EXPECT_EQ(frames[f].t - frames[f - 1].t, 20);
            if (k < 5) {
                EXPECT_FALSE(frames[f].visible[k + 1]);
            }
        }
        ++f;  // the pause after the word
        ++f;
    }
    --f;
    EXPECT_EQ(frames[f].t, 500 + 6 * 460);
    // Step 4 and 5: a second later the words are initials, the fourth empty.
    ++f;
    EXPECT_EQ(frames[f].t - frames[f - 1].t, 1000);
    // Step 6: the initials spread out in 21 steps of 100 ms.
    const float b = float(0.45 * w);
    for (int i = 0; i <= 20; ++i) {
        ++f;
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[f].caption, (std::array<std::string, 6>{"K", "A", "V", "", "R", "O"}));
        EXPECT_DOUBLE_EQ(frames[f].left[0], 0);
        EXPECT_DOUBLE_EQ(frames[f].left[1], float(0.25 * b * i));
        EXPECT_DOUBLE_EQ(frames[f].left[2], float(0.5 * b * i));
        EXPECT_DOUBLE_EQ(frames[f].left[3], 0);
        EXPECT_DOUBLE_EQ(frames[f].left[4], float(0.75 * b * i));
        EXPECT_DOUBLE_EQ(frames[f].left[5], float(b * i));
    }
    EXPECT_EQ(logo.lblWord[3]->backStyle, ui::BackStyle::Transparent);
    // Step 7: two seconds more, then the window is gone.
    ++f;
    ASSERT_EQ(f + 1, frames.size());
    EXPECT_EQ(frames[f].t, 500 + 6 * 460 + 1000 + 21 * 100 + 2000);
}

namespace {

/// A window with the help command, loaded so that its timer runs.
struct HelpWindow : ui::Form {
    HelpOpener help{*this};
    HelpWindow() : ui::Form("frmHelp") { load(); }
    ~HelpWindow() override
    {
        if (isLoaded())
            unload();
    }
};

} // namespace

TEST_F(MessageTest, helpOpensTheProgramFolderHelpFileWithTheDesktopOpener)
{
    const std::filesystem::path dir = std::filesystem::path(KV_TEST_TMP) / "help-present";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "Vorel.html") << "help";
    std::vector<std::string> args;
    std::filesystem::path program;
    HelpWindow window;
    window.help.launcher = [&](const std::filesystem::path& p, const std::vector<std::string>& a) {
        program = p;
        args = a;
        return process::startProgram("/bin/sh", {"-c", "exit 0"});  // the viewer opened it
    };
    window.help.open(helpFilePath(dir));
    if (program.empty()) {
        // No opener on PATH: reported, not ignored.
        ASSERT_EQ(host.messageBoxes().size(), 1u);
    } else {
        EXPECT_EQ(program.filename(), "xdg-open");
        EXPECT_EQ(args, std::vector<std::string>{(dir / "Vorel.html").string()});  // one argument, no shell
        EXPECT_TRUE(solver::testing::runTimersUntil(host, [&] { return window.help.runningCount() == 0; },
                                                    std::chrono::seconds(10)));
        EXPECT_TRUE(host.messageBoxes().empty());
    }
}

TEST_F(MessageTest, helpWithoutItsFileSaysSoAndStartsNothing)
{
    const std::filesystem::path dir = std::filesystem::path(KV_TEST_TMP) / "help-missing";
    std::filesystem::create_directories(dir);
    std::filesystem::remove(dir / "Vorel.html");
    bool started = false;
    HelpWindow window;
    window.help.launcher = [&](const auto&, const auto&) -> process::ChildProcess {
        started = true;
        throw process::SpawnError("not to be started", 0);
    };
    window.help.open(helpFilePath(dir));
    EXPECT_FALSE(started);
    ASSERT_EQ(host.messageBoxes().size(), 1u);
    EXPECT_NE(host.messageBoxes()[0].text.find("Vorel.html"), std::string::npos);
}

namespace {

/// Whether a message reads in Japanese: once the path it names and the program's own name
/// are taken out, no Latin word is left in it.
bool readsInJapanese(std::string text, const std::string& path)
{
    for (const std::string& name : {path, std::string("xdg-open")})
        for (std::size_t at; (at = text.find(name)) != std::string::npos;)
            text.erase(at, name.size());
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (std::isalpha(static_cast<unsigned char>(text[i])) && std::isalpha(static_cast<unsigned char>(text[i + 1])))
            return false;
    return true;
}

} // namespace

// The desktop's opener as the program starts it, replaced by scripts on PATH: one that finds
// no viewer (xdg-open ends with 3 then), one killed, one that opens the file and ends, none,
// and one the system refuses to start. The message waits for the opener's end; the window
// never waits. It names the file and says in Japanese which program failed and how.
TEST_F(MessageTest, helpThatNoViewerOpensSaysSoAndNamesTheFile)
{
    const std::filesystem::path dir = std::filesystem::path(KV_TEST_TMP) / "help-no-viewer";
    std::filesystem::create_directories(dir / "bin");
    std::ofstream(dir / "Vorel.html") << "help";
    solver::testing::FakeOpener opener(dir / "bin");
    struct Case {
        const char* name;
        const char* body;    ///< the opener script; nullptr: no opener on PATH
        const char* reason;  ///< a piece of the reason the message gives; nullptr: no message
        int refused = 0;     ///< the system's error when it refuses to start the opener
    };
    for (const Case& c : {Case{"no viewer", "exit 3", "xdg-open が終了コード 3 で終了しました"},
                          Case{"killed", "kill -9 $$", "xdg-open が終了コード 137 で終了しました"},
                          Case{"viewer opened it", "exit 0", nullptr}, Case{"no opener", nullptr, "xdg-open が見つかりません"},
                          Case{"refused", "exit 0", "xdg-open を起動できません：実行が許可されていません", EACCES}}) {
        SCOPED_TRACE(c.name);
        opener.remove();
        if (c.body)
            opener.script(c.body);
        HelpWindow window;
        pid_t pid = -1;
        window.help.launcher = [&](const std::filesystem::path& p, const std::vector<std::string>& a) {
            if (c.refused)
                throw process::SpawnError("cannot start " + p.string(), c.refused);
            process::ChildProcess child = process::startProgram(p, a);
            pid = child.pid();
            return child;
        };
        const std::size_t before = host.messageBoxes().size();
        window.help.open(helpFilePath(dir));
        ASSERT_TRUE(solver::testing::runTimersUntil(host, [&] { return window.help.runningCount() == 0; },
                                                    std::chrono::seconds(10)));
        ASSERT_EQ(host.messageBoxes().size(), before + (c.reason ? 1 : 0));
        if (c.reason) {
            const std::string& text = host.messageBoxes().back().text;
            EXPECT_NE(text.find((dir / "Vorel.html").string()), std::string::npos) << text;
            EXPECT_NE(text.find(c.reason), std::string::npos) << text;
            EXPECT_TRUE(readsInJapanese(text, (dir / "Vorel.html").string())) << text;
        }
        if (pid > 0) {
            EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1) << "the ended opener was reaped";
            EXPECT_EQ(errno, ECHILD);
        }
    }
}

TEST_F(MessageTest, aWindowClosedWhileItsOpenerRunsSaysNothingAndLeavesNoZombie)
{
    const std::filesystem::path dir = std::filesystem::path(KV_TEST_TMP) / "help-closed";
    std::filesystem::create_directories(dir / "bin");
    std::ofstream(dir / "Vorel.html") << "help";
    solver::testing::FakeOpener opener(dir / "bin");
    opener.script("sleep 0.3; exit 3");
    pid_t pid = -1;
    {
        HelpWindow window;
        window.help.launcher = [&](const std::filesystem::path& p, const std::vector<std::string>& a) {
            process::ChildProcess child = process::startProgram(p, a);
            pid = child.pid();
            return child;
        };
        window.help.open(helpFilePath(dir));
        EXPECT_EQ(window.help.runningCount(), 1u);
    }
    ASSERT_GT(pid, 0);
    // A zombie still answers kill(pid, 0); a reaped child does not.
    solver::testing::runTimersUntil(
        host, [pid] { return ::kill(pid, 0) != 0; }, std::chrono::seconds(10), kOpenerPollMs);
    EXPECT_NE(::kill(pid, 0), 0) << "reaped after its window went";
    EXPECT_TRUE(host.messageBoxes().empty());
}
