// The batch window without a solver: start-up from the command line and the model dialog,
// editing the list, the idle and running layouts, and resizing.
#include "BatchFixture.h"
#include "platform/ui/UserInput.h"
#include "batch/SolverRun.h"
#include "testsupport/FakeOpener.h"
#include "testsupport/TempFolder.h"

#include <chrono>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>

using namespace kv;
using namespace kv::batch;
using kv::batch::testing::BatchFixture;
namespace fs = std::filesystem;

using BatchWindow = BatchFixture;

TEST_F(BatchWindow, startUpReadsTheCommandLineAndAsksForModelsUntilCancelled)
{
    solver::testing::TempFolder dir;
    const fs::path list = dir / "PP3 1.TMP";
    std::ofstream(list, std::ios::binary) << "\"-U/mat/a.kmf\"\r\n\"-U/mat/b c.kmf\"\r\n";
    auto& w = open({{"/m/a.KDF", "/m/b.KDF"}, {"/m/a.KDF"}}, {"-q", "-K", "-I" + list.string()});

    EXPECT_EQ(items(), (std::vector<std::string>{"/m/a.KDF", "/m/b.KDF", "/m/a.KDF"}));
    EXPECT_EQ(host.fileDialogs().size(), 3u) << "asked again after each answer, until Cancel";
    EXPECT_TRUE(host.fileDialogs().front().multiSelect);
    EXPECT_EQ(host.fileDialogs().front().title, "ファイルを開く");
    EXPECT_EQ(options.materialFiles, (std::vector<std::string>{"/mat/a.kmf", "/mat/b c.kmf"}));
    EXPECT_FALSE(fs::exists(list));
    EXPECT_EQ(w.chkQuiet.value(), 1);
    EXPECT_EQ(w.chkLog.value(), 0);
    EXPECT_EQ(w.chkDetail.value(), 0);
    EXPECT_TRUE(w.cmdStart.enabled);
    EXPECT_TRUE(w.cmdMatFile.enabled);
    EXPECT_TRUE(w.cmdAdd.enabled && w.cmdCancel.enabled);
    EXPECT_FALSE(w.cmdDel.enabled);
    EXPECT_FALSE(w.cmdStop.visible);
    EXPECT_FALSE(w.lblCancel.visible);
    EXPECT_EQ(w.helpFile, fs::path(KV_BIN_DIR) / "Ruskel.html");
}

TEST_F(BatchWindow, aModelGivenAsArgumentFileIsReportedAndNotDeleted)
{
    solver::testing::TempFolder dir;
    const fs::path model = dir / "coil.kdf";
    const std::string bytes("HEAD\x0b\0\0\0\0\0MAGNETIC FIELD ANALIZING", 30);
    std::ofstream(model, std::ios::binary) << bytes;
    ShownMessage shown;
    keepNextMessage(shown);
    auto& w = open({}, {"-Q", "-I" + model.string(), "-K"});
    EXPECT_EQ(shown.code, "UL005");
    EXPECT_NE(shown.text.find(model.string()), std::string::npos) << shown.text;
    std::ifstream in(model, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
    EXPECT_EQ(w.chkQuiet.value(), 1) << "the command line's own switches still hold";
}

TEST_F(BatchWindow, f1OpensTheProgramHelpFileOrSaysItIsMissing)
{
    solver::testing::TempFolder dir;
    auto& w = open({});
    w.helpFile = dir / "Ruskel.html";
    std::vector<std::string> args;
    w.helpOpener.launcher = [&](const fs::path&, const std::vector<std::string>& a) {
        args = a;
        return process::startProgram("/bin/sh", {"-c", "exit 0"});
    };

    ui::pressKey(w, 112, 0, 0);
    EXPECT_TRUE(args.empty());
    ASSERT_EQ(host.messageBoxes().size(), 1u) << "a missing help file is reported";
    EXPECT_NE(host.messageBoxes()[0].text.find("Ruskel.html"), std::string::npos);

    std::ofstream(w.helpFile) << "help";
    ui::pressKey(w, 112, 0, 0);
    if (host.messageBoxes().size() == 1u) { // an opener is on PATH: the file goes as one argument
        EXPECT_EQ(args, std::vector<std::string>{w.helpFile.string()});
    }
}

// Without a browser the desktop's opener fails only after trying every viewer it knows: the
// window goes on meanwhile and says so when the opener ends.
TEST_F(BatchWindow, f1SaysTheHelpCannotBeShownWhenASlowOpenerFails)
{
    solver::testing::TempFolder dir;
    auto& w = open({});
    w.helpFile = dir / "Ruskel.html";
    std::ofstream(w.helpFile) << "help";
    solver::testing::FakeOpener opener(dir.path());
    opener.script("sleep 3; exit 3");
    const auto pressed = std::chrono::steady_clock::now();
    ui::pressKey(w, ui::key::F1, 0, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, std::chrono::seconds(1)) << "the window does not wait";
    EXPECT_TRUE(host.messageBoxes().empty());
    ASSERT_TRUE(watchUntil([&] { return !host.messageBoxes().empty(); }, std::chrono::seconds(15)));
    EXPECT_GE(std::chrono::steady_clock::now() - pressed, std::chrono::milliseconds(2900)) << "not before it failed";
    EXPECT_NE(host.messageBoxes().back().text.find("ヘルプを表示できません"), std::string::npos);
    EXPECT_NE(host.messageBoxes().back().text.find(w.helpFile.string()), std::string::npos);
    EXPECT_EQ(w.helpOpener.runningCount(), 0u);
}

TEST_F(BatchWindow, emptyListStartsNothingAndClosesAtOnce)
{
    auto& w = open({});
    EXPECT_FALSE(w.cmdStart.enabled);
    w.cmdStart.press();  // even when pressed from code
    EXPECT_EQ(w.runState().phase, 0);
    EXPECT_FALSE(w.Timer1.isEnabled());
    ui::click(w.cmdCancel);
    EXPECT_FALSE(w.isLoaded());
}

TEST_F(BatchWindow, deleteRemovesTheFocusedItemOnly)
{
    auto& w = open({{"/m/1.KDF", "/m/2.KDF", "/m/3.KDF"}});
    w.lstC_Calc_File.clickItem(0);
    w.lstC_Calc_File.clickItem(2);  // the last clicked item is the focused one
    EXPECT_TRUE(w.cmdDel.enabled);
    ui::click(w.cmdDel);
    EXPECT_EQ(items(), (std::vector<std::string>{"/m/1.KDF", "/m/2.KDF"}));
    EXPECT_EQ(w.lstC_Calc_File.listIndex(), 1) << "the new last item";
    EXPECT_TRUE(w.cmdStart.enabled);

    ui::click(w.cmdDel);
    ui::click(w.cmdDel);
    EXPECT_EQ(w.lstC_Calc_File.listCount(), 0);
    EXPECT_FALSE(w.cmdDel.enabled);
    EXPECT_FALSE(w.cmdStart.enabled);

    // Adding again: the dialog appends to the list.
    host.respondToFileDialog(ui::FileDialogResult{{"/m/new.KDF"}, 1});
    host.respondToFileDialog(std::nullopt);
    ui::click(w.cmdAdd);
    EXPECT_EQ(items(), std::vector<std::string>{"/m/new.KDF"});
    EXPECT_TRUE(w.cmdStart.enabled);
}

TEST_F(BatchWindow, smallerThanTheMinimumSnapsBackAndControlsFollowTheSize)
{
    auto& w = open({{"/m/a.KDF"}});
    w.setOuterSize(3000, 1000);
    EXPECT_DOUBLE_EQ(w.width(), 6870);
    EXPECT_DOUBLE_EQ(w.height(), 1600);
    w.setOuterSize(9000, 5000);
    EXPECT_DOUBLE_EQ(w.lstC_Calc_File.width, w.clientWidth() - 240);
    EXPECT_DOUBLE_EQ(w.lstC_Calc_File.height, w.clientHeight() - 120 - 900);
    EXPECT_DOUBLE_EQ(w.chkQuiet.top, w.clientHeight() - 840);
    EXPECT_DOUBLE_EQ(w.cmdStop.top, w.clientHeight() - 480);
    EXPECT_DOUBLE_EQ(w.cmdStop.left, (9000 - 1335) * 0.5);
    EXPECT_DOUBLE_EQ(w.lblCancel.top, 2400) << "the notice keeps its place";
}

TEST_F(BatchWindow, theShippedHelpFileNamesEveryButtonAndSwitch)
{
    const fs::path help = fs::path(KV_BIN_DIR) / "Ruskel.html";
    ASSERT_TRUE(fs::is_regular_file(help)) << "the build copies it into the program folder";
    std::ifstream in(help, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto& w = open({});
    for (const ui::Control* c : std::initializer_list<const ui::Control*>{&w.cmdAdd, &w.cmdDel, &w.cmdStart, &w.cmdStop,
                                                                          &w.cmdCancel, &w.cmdMatFile})
        EXPECT_NE(text.str().find(static_cast<const ui::CommandButton*>(c)->caption), std::string::npos) << c->name();
    for (const ui::CheckBox* c : {&w.chkLog, &w.chkDetail, &w.chkQuiet})
        EXPECT_NE(text.str().find(c->caption), std::string::npos) << c->name();
    for (const char* option : {"-U", "-I", "-K", "-L", "-D", "-Q", "id=\"tutorial\""})
        EXPECT_NE(text.str().find(option), std::string::npos) << option;
}

// Every message code the program's sources show has a row in the help's message table that
// says what happened.
TEST(BatchHelp, explainsEveryMessageTheProgramShows)
{
    const auto text = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string help = text(fs::path(KV_BIN_DIR) / "Ruskel.html");
    std::set<std::string> codes;
    const std::regex literal("\"(UL[0-9]{3})\"");
    for (const auto& entry : fs::directory_iterator(fs::path(KV_SOURCE_DIR) / "batch")) {
        if (entry.path().extension() != ".cpp")
            continue;
        const std::string source = text(entry.path());
        for (auto m = std::sregex_iterator(source.begin(), source.end(), literal); m != std::sregex_iterator(); ++m)
            codes.insert((*m)[1]);
    }
    EXPECT_GE(codes.size(), 6u) << "UL000 to UL005 at least";
    for (const std::string& code : codes) {
        const std::regex row("<tr><td>" + code + "</td><td>([^<]|<code>|</code>){20,}</td></tr>");
        EXPECT_TRUE(std::regex_search(help, row)) << code << " has no row in the help's message table";
    }
}
