// The batch controller's switches: the token rule, one string of switches, the argument file
// read once and deleted only when it was the file read; and the argument file a batch writes.
#include "batch/BatchOptions.h"
#include "batch/SolverRun.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace kv::batch;
namespace fs = std::filesystem;
using kv::solver::testing::PrivateTempDir;
using kv::solver::testing::TempFolder;

namespace {

std::vector<std::string> allTokens(std::string in)
{
    std::vector<std::string> out;
    while (auto t = takeToken(in))
        out.push_back(*t);
    return out;
}

std::string fileText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

} // namespace

TEST(TokenRule, splitsAtBlanksAndGroupsOnlyAnOpeningQuote)
{
    struct Case { const char* in; std::vector<std::string> tokens; };
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"-Q  -K", {"-Q", "-K"}},
        {"\"-I/tmp/a b.TMP\" -Q", {"-I/tmp/a b.TMP", "-Q"}},
        {"-I\"/tmp/a b\"", {"-I\"/tmp/a", "b\""}},    // a quote inside a token is a character
        {"-U/a b.kmf", {"-U/a", "b.kmf"}},
        {"\"\" -L", {"", "-L"}},                      // an empty pair is an empty token
        {"-L \"-U/never closed", {"-L", "-U/never closed"}},
        {"-L \"", {"-L"}},                           // a lone quote at the end ends the string
        {"\t-L", {"\t-L"}},                          // only the space is a blank
    };
    for (const auto& c : cases)
        EXPECT_EQ(allTokens(c.in), c.tokens) << c.in;

    std::string lone = "-D  \"";
    ASSERT_TRUE(takeToken(lone));
    EXPECT_FALSE(takeToken(lone));
    EXPECT_EQ(lone, "  \"") << "the lone quote stays unread";
}

TEST(CheckArg, appliesSwitchesByTheirFirstTwoCharacters)
{
    BatchOptions o;
    std::string line = "-q -Lxyz -d -X /models/m.KDF \"-U /mat/a b.kmf \" -uB.KMF -K";
    checkArg(line, o);
    EXPECT_EQ(o.qCount, 1);
    EXPECT_EQ(o.lCount, 1);
    EXPECT_EQ(o.dCount, 1);
    EXPECT_EQ(o.kCount, 0) << "-K counts only with an -I in the same string";
    EXPECT_EQ(o.iCount, 0);
    EXPECT_EQ(o.materialFiles, (std::vector<std::string>{"/mat/a b.kmf", "B.KMF"}));

    std::string second = "-I/x -i/y -K";
    checkArg(second, o);
    EXPECT_EQ(o.iCount, 2);
    EXPECT_EQ(o.argumentFilePath, "/y");
    EXPECT_EQ(o.kCount, 1);

    BatchOptions modelOnly;
    checkArgTokens({"/models/only a model.KDF"}, modelOnly);
    EXPECT_EQ(modelOnly.materialFiles.size(), 0u);
    EXPECT_EQ(modelOnly.lCount + modelOnly.dCount + modelOnly.qCount + modelOnly.iCount, 0);
}

class ArgumentFile : public ::testing::Test {
protected:
    TempFolder dir;
};

TEST_F(ArgumentFile, materialListFromThePrePostProcessorIsReadOnceAndDeleted)
{
    // The path has a blank and ".tmp" twice: it is used whole.
    const fs::path list = dir / "PP3a.tmp x.tmp";
    writeText(list, "\"-U/mat/first file.kmf\"\r\n\"-U/mat/second.kmf\"\r\n");
    BatchOptions o;
    checkArgTokens({"-Q", "-K", "-I" + list.string()}, o);
    ASSERT_EQ(readArg(o), list);
    EXPECT_EQ(o.materialFiles, (std::vector<std::string>{"/mat/first file.kmf", "/mat/second.kmf"}));
    EXPECT_EQ(o.qCount, 1);
    EXPECT_FALSE(fs::exists(list));

    writeText(list, "");
    BatchOptions empty;
    checkArgTokens({"-Q", "-K", "-I" + list.string()}, empty);
    readArg(empty);
    EXPECT_TRUE(empty.materialFiles.empty());
    EXPECT_FALSE(fs::exists(list));
}

TEST_F(ArgumentFile, deletesOnlyTheFileItRead)
{
    const fs::path read = dir / "args.txt", named = dir / "other.txt";
    writeText(read, "-L\r\n-I" + named.string() + "\r\n");
    writeText(named, "-D\r\n");
    BatchOptions o;
    checkArgTokens({"-K", "-I" + read.string()}, o);
    EXPECT_EQ(readArg(o), read);
    EXPECT_FALSE(fs::exists(read));
    EXPECT_TRUE(fs::exists(named)) << "a file named inside the argument file is neither read nor deleted";
    EXPECT_EQ(o.lCount, 1);
    EXPECT_EQ(o.dCount, 0);
}

TEST_F(ArgumentFile, nothingIsDeletedWithoutAFileRead)
{
    const fs::path kept = dir / "kept.txt";
    writeText(kept, "-L\r\n");
    // "-K" without "-I": nothing read, nothing deleted.
    BatchOptions noI;
    checkArgTokens({"-K", "-Q"}, noI);
    EXPECT_FALSE(readArg(noI));
    EXPECT_EQ(noI.qCount, 1);
    // An argument file that does not exist: no message, the presets stay.
    BatchOptions missing;
    checkArgTokens({"-K", "-Q", "-I" + (dir / "missing.txt").string()}, missing);
    EXPECT_FALSE(readArg(missing));
    EXPECT_EQ(missing.qCount, 1);
    EXPECT_TRUE(fs::exists(kept));
}

TEST(SolverArgumentFile, carriesTheOptionsLineAndOneQuotedLinePerMaterialFile)
{
    PrivateTempDir tmp;
    const fs::path withOptions = writeSolverArgumentFile({"-L", "-Q"}, {"/m/a b.kmf", "/m/ユーザ.kmf"});
    EXPECT_EQ(withOptions.parent_path(), tmp.path());
    EXPECT_EQ(withOptions.filename().string().substr(0, 3), "PP4");
    EXPECT_EQ(fileText(withOptions), " -L -Q\r\n\"-U/m/a b.kmf\"\r\n\"-U/m/ユーザ.kmf\"\r\n");
    const fs::path materialsOnly = writeSolverArgumentFile({}, {"/m/a.kmf"});
    EXPECT_NE(materialsOnly, withOptions);
    EXPECT_EQ(fileText(materialsOnly), "\"-U/m/a.kmf\"\r\n");

    // The batch's switches: the options, or the whole argument-file path alone.
    EXPECT_EQ(batchSwitches({"-L", "-Q"}, {}), (std::vector<std::string>{"-L", "-Q"}));
    const fs::path odd = "/t/PP4x.tmp.d/PP4AB12.TMP";
    EXPECT_EQ(batchSwitches({"-L"}, odd), std::vector<std::string>{"-I" + odd.string()});
    EXPECT_EQ(solverArguments("/m/ a .KDF", {"-L"}), (std::vector<std::string>{"-F/m/ a .KDF", "-L"}));
}

TEST(ItemText, theModelPathIsKeptWholeAcrossStatusSuffixes)
{
    const std::string longPath = "/m/" + std::string(300, 'x') + " .KDF ";
    for (const std::string& path : {std::string("/m/a.KDF"), longPath, std::string(" /m/磁石 1.KDF")}) {
        EXPECT_EQ(modelPathOfItem(path), path);
        EXPECT_EQ(modelPathOfItem(path + std::string(kRunningSuffix)), path);
        EXPECT_EQ(modelPathOfItem(path + std::string(kDoneSuffix)), path);
    }
    EXPECT_EQ(optionsLine(optionSwitches(true, false, true)), " -L -Q");
    EXPECT_EQ(optionsLine(optionSwitches(false, false, false)), "");
}
