// The texts and names of the file and solver commands: the command-line path, the Save As
// proposal, where the solver's log lies, and the argument files the solver must read back.
#include "prepost/mainwin/SolveFiles.h"
#include "Solver/program/CommandLine.h"
#include "Solver/program/RunState.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace kv::prepost;

TEST(CommandLinePath, takesTheQuotedOrFirstWordAsThePath)
{
    struct Case {
        const char* line;
        const char* path;
    };
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {"/m/coil.kdf", "/m/coil.kdf"},
        {"  /m/coil.kdf  ", "/m/coil.kdf"},
        {"/m/coil.kdf more words", "/m/coil.kdf"},
        {"\"/m/my model.kdf\"", "/m/my model.kdf"},
        {"\"/m/my model.kdf\" -x", "/m/my model.kdf"},
        {"\"/m/unclosed model.kdf", "\"/m/unclosed model.kdf"},
        {"/m/coil.kdf\"", "/m/coil.kdf"},
        {"/m/a\r\nb", "/m/a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(commandLinePath(std::string_view(c.line)), c.path) << "[" << c.line << "]";
}

TEST(CommandLinePath, anArgumentTheShellKeptWholeIsThePathWhole)
{
    EXPECT_EQ(commandLinePath(std::vector<std::string>{}), "");
    EXPECT_EQ(commandLinePath(std::vector<std::string>{"/m/磁石 モデル/my model.kdf"}), "/m/磁石 モデル/my model.kdf");
    EXPECT_EQ(commandLinePath(std::vector<std::string>{"/m/a.kdf", "extra"}), "/m/a.kdf");
    EXPECT_EQ(commandLinePath(std::vector<std::string>{"\"/m/my", "model.kdf\""}), "/m/my model.kdf");
}

TEST(AbsoluteFilePath, joinsTheCurrentFolderAndDropsOnlyDotSteps)
{
    const std::string here = std::filesystem::current_path().string();
    struct Case {
        std::string path, absolute;
    };
    const Case cases[] = {
        {"", ""},
        {"coil.kdf", here + "/coil.kdf"},
        {"./ex/./coil.kdf", here + "/ex/coil.kdf"},
        {"ex/../coil.kdf", here + "/ex/../coil.kdf"},  // ".." after a link is not the folder before it
        {"/m/磁石 モデル/my coil.kdf", "/m/磁石 モデル/my coil.kdf"},
        {"/m//a/./coil.kdf", "/m/a/coil.kdf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(absoluteFilePath(c.path), c.absolute) << "[" << c.path << "]";
}

TEST(SaveProposal, replacesTheFileNamesExtensionOnly)
{
    EXPECT_EQ(proposeSaveName(""), "");
    EXPECT_EQ(proposeSaveName("/m/coil"), "/m/coil.KDF");
    EXPECT_EQ(proposeSaveName("/m/coil.kdf"), "/m/coil.kdf");
    EXPECT_EQ(proposeSaveName("/m/coil.KDF"), "/m/coil.kdf");
    EXPECT_EQ(proposeSaveName("/ver.2/coil.kdf"), "/ver.2/coil.kdf");
    EXPECT_EQ(proposeSaveName("/ver.2/coil"), "/ver.2/coil.KDF");
}

TEST(SolverLog, liesWhereTheSolverWritesIt)
{
    for (const std::string model : {"/tmp/PP2abc.TMP", "/m/coil.kdf", "/m/ver.2/coil.kdf", "/m/ver.2/coil",
                                    "/tmp/dots.in.folder/PP2x.TMP"})
        EXPECT_EQ(logPathFor(model), kv::solver::LogPathFor(model)) << model;
    EXPECT_EQ(logPathFor("/m/ver.2/coil.kdf"), "/m/ver.2/coil.LOG");
}

TEST(SolverTitle, isTheFileNameOrTheProductName)
{
    EXPECT_EQ(solverTitle(""), "KAVRO-MOMENT");
    EXPECT_EQ(solverTitle("/m/coil.kdf"), "coil.kdf");
}

namespace {

/// What the solver reads from an argument file, through its own line reader.
kv::solver::RunState readBack(const std::string& text)
{
    kv::solver::RunState run;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find("\r\n", start);
        kv::solver::ApplyArgumentFileLine(text.substr(start, end - start), run);
        start = end == std::string::npos ? text.size() : end + 2;
    }
    return run;
}

} // namespace

TEST(SolverArgumentFile, writesTheLinesInOrderWithCrLf)
{
    const auto two = solverArgumentFileText("/tmp/PP2a.TMP", "KAVRO-MOMENT", false, false, {});
    EXPECT_EQ(two.text, "\"-F/tmp/PP2a.TMP\"\r\n\"-TKAVRO-MOMENT\"\r\n");
    const auto all = solverArgumentFileText("/tmp/PP2a.TMP", "coil.kdf", true, true, {"/u/one.kmf", "/u/two.kmf"});
    EXPECT_EQ(all.text, "\"-F/tmp/PP2a.TMP\"\r\n\"-Tcoil.kdf\"\r\n-D\r\n-L\r\n\"-U/u/one.kmf\"\r\n\"-U/u/two.kmf\"\r\n");
    EXPECT_TRUE(all.refused.empty());
}

TEST(SolverArgumentFile, theSolverReadsEveryPathBackWhole)
{
    const std::string model = "/tmp/my folder/磁石 モデル/PP2 x.TMP";
    const std::vector<std::string> materials{"/u/a b/鉄 材質.kmf", "/u/c.kmf"};
    const auto f = solverArgumentFileText(model, "a b.kdf", true, true, materials);
    ASSERT_TRUE(f.refused.empty());
    const auto run = readBack(f.text);
    EXPECT_EQ(run.modelPath, model);
    EXPECT_EQ(run.titleText, "a b.kdf");
    EXPECT_TRUE(run.writeLog);
    EXPECT_TRUE(run.detailed);
    EXPECT_EQ(run.materialFiles, materials);
}

TEST(SolverArgumentFile, refusesWhatTheSolverCouldNotReadBack)
{
    const std::string longPath = "/tmp/" + std::string(260, 'a') + ".kmf";
    const struct {
        const char* name;
        std::string model;
        std::vector<std::string> materials;
        std::string refused;
    } cases[] = {
        {"double quote in the model copy", "/tmp/a\"b.TMP", {}, "/tmp/a\"b.TMP"},
        {"line break in a material file", "/tmp/a.TMP", {"/u/x\ny.kmf"}, "/u/x\ny.kmf"},
        {"tab in a material file", "/tmp/a.TMP", {"/u/x\ty.kmf"}, "/u/x\ty.kmf"},
        {"line longer than the solver reads", "/tmp/a.TMP", {"/u/ok.kmf", longPath}, longPath},
    };
    for (const auto& c : cases) {
        const auto f = solverArgumentFileText(c.model, "t", false, false, c.materials);
        EXPECT_EQ(f.refused, c.refused) << c.name;
        EXPECT_TRUE(f.text.empty()) << c.name;
    }
    // A title is only a window caption: quotes are dropped instead of refusing the run.
    const auto t = solverArgumentFileText("/tmp/a.TMP", "say \"hi\".kdf", false, false, {});
    EXPECT_TRUE(t.refused.empty());
    EXPECT_EQ(readBack(t.text).titleText, "say hi.kdf");
}

TEST(BatchMaterialList, oneQuotedLinePerFile)
{
    EXPECT_EQ(batchMaterialListText({"/u/one.kmf", "/u/t w o.kmf"}).text, "\"-U/u/one.kmf\"\r\n\"-U/u/t w o.kmf\"\r\n");
    EXPECT_EQ(batchMaterialListText({"/u/a\"b.kmf"}).refused, "/u/a\"b.kmf");
}
