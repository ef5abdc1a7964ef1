// The command line and the argument file: switch table, file completion and existence
// rules, the tokenizer, the title, and what -K may delete.
#include "Solver/program/CommandLine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace kv::solver;

namespace {

// Each test gets its own empty folder named after the test, removed and recreated in SetUp, so
// files left by an earlier run cannot make a path exist.
class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::path(KV_TEST_TMP) / "cmdline" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // Writes `content` (default "x") to a file below the test folder, creating parent folders, and
    // returns the path for use as an argument.
    std::string touch(const std::string& name, const std::string& content = "x")
    {
        const fs::path p = dir / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }
    // Prepends a program path as the first argument and passes the program folder with a trailing
    // '/', which the first test checks is dropped; the start time is fixed.
    RunState parse(std::vector<std::string> args)
    {
        args.insert(args.begin(), "/opt/kv/bin/Torvane");
        RunState run;
        ParseCommandLine(args, run, "/opt/kv/bin/", LocalTime{2026, 12, 3, 14, 5, 7});
        return run;
    }
    fs::path dir;
};

TEST_F(CommandLineTest, SwitchesInEitherCaseWithJoinedValues)
{
    const std::string model = touch("m.kdf");
    const std::string mat = touch("a.kmf");
    const std::string points = touch("p.txt");
    // Lower-case switches with values joined to the letter; "-Lxyz" still sets writeLog, and the
    // unknown "-X" sets nothing and stops nothing.
    const RunState run = parse({"-f" + model, "-Lxyz", "-d", "-Q", "-b" + points, "-C", "-u" + mat, "-TMy title", "-X"});
    EXPECT_TRUE(run.modelNamed);
    EXPECT_EQ(run.modelPath, model);
    EXPECT_TRUE(run.writeLog);
    EXPECT_TRUE(run.detailed);
    EXPECT_TRUE(run.startMinimised);
    EXPECT_TRUE(run.pointListWanted);
    EXPECT_EQ(run.pointListPath, points);
    EXPECT_TRUE(run.fieldDialogWanted);
    EXPECT_EQ(run.materialFiles, std::vector<std::string>{mat});
    EXPECT_TRUE(run.titleGiven);
    EXPECT_EQ(run.titleText, "My title");
    EXPECT_EQ(run.slotCount, 34);
    EXPECT_EQ(run.programFolder, "/opt/kv/bin");
    EXPECT_EQ(run.startTime.day, 3);
}

TEST_F(CommandLineTest, ModelAndMaterialCompletionAndExistence)
{
    touch("m.kdf");
    touch("ext.dat");
    touch("a.kmf");
    touch("b.kmf");
    const fs::path d = dir;
    // Each case gives a bare argument, whether it names a model, and the completed model and log
    // paths: "m" is completed with ".kdf", another extension is kept, and the log path replaces
    // the extension with ".LOG"; a missing file, a bare ".kdf" or "-F" with no value names none.
    struct Case {
        std::string arg;
        bool named;
        std::string modelPath, logPath;
    } cases[] = {
        {(d / "m").string(), true, (d / "m.kdf").string(), (d / "m.LOG").string()},
        {(d / "m.kdf").string(), true, (d / "m.kdf").string(), (d / "m.LOG").string()},
        {(d / "ext.dat").string(), true, (d / "ext.dat").string(), (d / "ext.LOG").string()},
        {(d / "missing").string(), false, "", ""},
        {(d / ".kdf").string(), false, "", ""},
        {"-F", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        const RunState run = parse({c.arg});
        EXPECT_EQ(run.modelNamed, c.named);
        if (c.named) {
            EXPECT_EQ(run.modelPath, c.modelPath);
            EXPECT_EQ(run.logPath, c.logPath);
        }
    }
    // A dot in a folder name is not the extension.
    touch("a.b/model.kdf");
    const RunState dotted = parse({(d / "a.b" / "model").string()});
    EXPECT_TRUE(dotted.modelNamed) << "a dot in a folder name is not the extension";
    EXPECT_EQ(dotted.modelPath, (d / "a.b" / "model.kdf").string());
    EXPECT_EQ(dotted.logPath, (d / "a.b" / "model.LOG").string());
    // Material files: completed with .kmf, missing ones dropped, order kept.
    const RunState mats = parse({"-U" + (d / "none").string(), "-U" + (d / "b").string(), "-U" + (d / "a.kmf").string()});
    EXPECT_EQ(mats.materialFiles, (std::vector<std::string>{(d / "b.kmf").string(), (d / "a.kmf").string()}));
    // A missing point list switches the point list off.
    EXPECT_FALSE(parse({"-B" + (d / "none.txt").string()}).pointListWanted);
}

TEST_F(CommandLineTest, OneCharacterBareArgumentNamesAModelOnlyOnTheCommandLine)
{
    // The process's current folder changes here and stays changed for later tests; a bare "M"
    // resolves against it on the command line but not when read from the argument file.
    fs::current_path(dir);
    touch("M.kdf");
    EXPECT_TRUE(parse({"M"}).modelNamed);
    const std::string args = touch("args.txt", "M\n");
    EXPECT_FALSE(parse({"-I" + args}).modelNamed);
}

TEST_F(CommandLineTest, TokenizerQuotesAndBlanks)
{
    struct Case {
        std::string line;
        std::vector<std::string> tokens;
    } cases[] = {
        {"  -L   -D ", {"-L", "-D"}},
        {"\"-TA title with blanks\" -K", {"-TA title with blanks", "-K"}},
        {"\"-Fno closing quote -L", {"-Fno closing quote -L"}},
        {"ab\"cd -L", {"ab\"cd", "-L"}},
        {"\"-Tx\"rest", {"-Tx", "rest"}},
        {"\"\"", {""}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string line = c.line;
        std::vector<std::string> got;
        // NextToken removes tokens from the front of `line` until it returns nullopt. An unclosed
        // quote takes the rest of the line, a quote inside a word stays literal, a closing quote
        // ends the token even without a blank, and "" yields one empty token.
        while (auto t = NextToken(line))
            got.push_back(*t);
        EXPECT_EQ(got, c.tokens);
    }
}

TEST_F(CommandLineTest, ArgumentFileOverridesAndIsTheOnlyFileKDeletes)
{
    const std::string a = touch("a.kdf");
    const std::string b = touch("b b.kdf");
    const std::string longTitle(300, 'T');
    // The argument file mixes CRLF and LF endings, quotes a model path containing a blank, holds a
    // 300-character title and an -I naming another file.
    const std::string args = touch("args.txt", "\"-F" + b + "\"\r\n-L\n\"-T" + longTitle + "\"\n-I/etc/passwd\n");
    const RunState run = parse({"-F" + a, "-I" + args, "-K"});
    EXPECT_EQ(run.modelPath, b) << "the argument file's model wins";
    EXPECT_TRUE(run.writeLog);
    EXPECT_EQ(run.titleText.size(), 50u) << "title cut to 50 characters";
    EXPECT_TRUE(run.deleteArgumentFile);
    EXPECT_EQ(run.argumentFileRead, args) << "-I inside the file never redirects the deletion";

    // -K without -I, or with a missing argument file, deletes nothing.
    EXPECT_FALSE(parse({"-F" + a, "-K"}).deleteArgumentFile);
    const RunState missing = parse({"-F" + a, "-I" + (dir / "none.txt").string(), "-K"});
    EXPECT_FALSE(missing.deleteArgumentFile);
    EXPECT_FALSE(missing.argumentFileGiven);
}

TEST_F(CommandLineTest, ArgumentFileLinesAreCutAt256Columns)
{
    // The line is applied directly, without an argument file.
    RunState run;
    // The model token starts at column 250 and runs past 256: only its first 7 characters stay.
    ApplyArgumentFileLine(std::string(249, ' ') + "ABCDEFGHIJK", run);
    EXPECT_EQ(run.modelPath, "ABCDEFG");
}

// The log never lands on a file the run reads: the same file under another spelling, or a
// link to it, counts too; the first free "<name>-n.LOG" beside it is taken.
TEST_F(CommandLineTest, LogPathAvoidsEveryFileTheRunReads)
{
    // A model named with the ".LOG" extension makes the default log path collide with it; link.LOG
    // is a symbolic link to the same file.
    const std::string model = touch("m.LOG");
    const std::string other = touch("m-1.LOG");
    fs::create_symlink(dir / "m.LOG", dir / "link.LOG");
    const std::string d = dir.string();
    struct Case {
        const char* name;
        std::string log;
        std::vector<std::string> read;
        std::string expected;
    } cases[] = {
        {"no clash", d + "/x.LOG", {model}, d + "/x.LOG"},
        {"the model itself", model, {model}, d + "/m-1.LOG"},
        {"the model spelt another way", d + "/./sub/../m.LOG", {model}, d + "/./sub/../m-1.LOG"},
        {"a link to the model", d + "/link.LOG", {model}, d + "/link-1.LOG"},
        {"the next name is read too", model, {other, model}, d + "/m-2.LOG"},
        {"a file not yet there", d + "/new.LOG", {d + "/new.LOG"}, d + "/new-1.LOG"},
        {"empty entries are ignored", d + "/x.LOG", {"", ""}, d + "/x.LOG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LogPathAvoiding(c.log, c.read), c.expected);
    }
}

TEST_F(CommandLineTest, WindowTitleShortensLongPaths)
{
    RunState run;
    auto titleOf = [&](const std::string& path) {
        run.modelPath = path;
        return WindowTitle(run);
    };
    // A path of 34 columns fits whole; one of 35 keeps "..." plus its last 31 characters. The
    // wide-character case checks only the prefix and suffix, since its cut falls by display
    // columns. A given title replaces the path title altogether.
    const std::string p34 = "/" + std::string(29, 'a') + ".kdf"; // 34 columns, dot at 31
    ASSERT_EQ(p34.size(), 34u);
    EXPECT_EQ(titleOf(p34), "KAVRO MOMENT - " + p34);
    const std::string p35 = "/" + std::string(30, 'a') + ".kdf";
    EXPECT_EQ(titleOf(p35), "KAVRO MOMENT - ..." + p35.substr(p35.size() - 31));
    const std::string wide = "/データ/" + std::string(30, 'b') + ".kdf";
    const std::string t = titleOf(wide);
    EXPECT_EQ(t.rfind("KAVRO MOMENT - ...", 0), 0u);
    EXPECT_EQ(t.substr(t.size() - 4), ".kdf");
    run.titleGiven = true;
    run.titleText = "Given";
    EXPECT_EQ(titleOf(p35), "Given");
}

} // namespace
