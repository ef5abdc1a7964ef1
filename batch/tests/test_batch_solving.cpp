// Batches solved by the real solver program of the program folder: models rewritten and
// marked done, the batch's argument file gone, no child process left; Stop during a batch;
// a solver that cannot be started.
#include "batch/SolverRun.h"
#include "BatchFixture.h"
#include "testsupport/ModelBuilder.h"
#include "testsupport/TempFolder.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

using namespace kv;
using namespace kv::batch;
using kv::solver::testing::ModelBuilder;
namespace fs = std::filesystem;

namespace {

std::string fileText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// True when this process has no child at all, running or unreaped.
bool noChildLeft()
{
    int status = 0;
    return ::waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD;
}

struct BatchSolving : kv::batch::testing::BatchFixture {
    solver::testing::PrivateTempDir tmp;  // the batch's argument file goes here
    solver::testing::TempFolder dir;

    BatchSolving() { setenv("KV_CONSOLE", "1", 1); }  // the solvers run without windows

    /// One iron cube in a uniform applied field: solved in a moment.
    fs::path writeModel(const std::string& name)
    {
        ModelBuilder b;
        b.boxMesh({0, 0, 0}, {0.1, 0.1, 0.1}, 1, 1, 1, 1, 1, 1);
        b.material(1, "IRON-1000");
        b.externalField(1, {0, 0, 1000});
        const fs::path p = dir / name;
        b.write(p);
        return p;
    }
    std::vector<std::string> tempEntries() const
    {
        std::vector<std::string> names;
        for (const auto& p : solver::testing::tempFilesWithPrefix("PP4"))
            names.push_back(p.filename().string());
        return names;
    }
};

} // namespace

TEST_F(BatchSolving, threeModelsWithMaterialsAndLogAreSolvedOneAfterAnother)
{
    const std::vector<fs::path> models = {writeModel("plain.KDF"), writeModel("with blank.KDF"),
                                          writeModel("磁石モデル.KDF")};
    std::vector<std::string> before, paths;
    for (const auto& m : models) {
        before.push_back(fileText(m));
        paths.push_back(m.string());
    }
    // A user material file (a copy of the standard one) makes the batch write its argument file.
    const fs::path userMaterials = dir / "user materials.kmf";
    fs::copy_file(fs::path(KV_BIN_DIR) / "STANDARD.KMF", userMaterials);

    auto& w = open({paths}, {"-L", "-U" + userMaterials.string()});
    EXPECT_EQ(w.chkLog.value(), 1);
    ui::click(w.cmdStart);
    EXPECT_FALSE(w.cmdAdd.visible || w.cmdCancel.visible || w.chkLog.visible || w.cmdMatFile.visible);
    EXPECT_TRUE(w.cmdStop.visible && w.cmdStop.enabled);
    const auto argumentFiles = tempEntries();
    ASSERT_EQ(argumentFiles.size(), 1u);
    EXPECT_EQ(argumentFiles.front().substr(0, 3), "PP4");
    EXPECT_EQ(fileText(tmp.path() / argumentFiles.front()), " -L\r\n\"-U" + userMaterials.string() + "\"\r\n");

    host.advance(250);
    EXPECT_EQ(items()[0], paths[0] + std::string(kRunningSuffix));
    EXPECT_EQ(items()[1], paths[1]);

    ASSERT_TRUE(watchUntilIdle());
    for (std::size_t i = 0; i < models.size(); ++i) {
        EXPECT_EQ(items()[i], paths[i] + std::string(kDoneSuffix));
        EXPECT_NE(fileText(models[i]), before[i]) << models[i] << " rewritten by the solver";
        fs::path log = models[i];
        EXPECT_TRUE(fs::exists(log.replace_extension(".LOG"))) << "the log option reached the solver: " << log;
    }
    EXPECT_TRUE(tempEntries().empty()) << "the argument file is deleted when the batch ends";
    EXPECT_TRUE(noChildLeft());
    EXPECT_TRUE(w.cmdStart.enabled && w.cmdMatFile.enabled && w.cmdCancel.enabled);
    EXPECT_FALSE(w.cmdDel.enabled);
    EXPECT_FALSE(w.cmdStop.visible);

    // Started again: every done item is solved again from the first.
    ui::click(w.cmdStart);
    host.advance(250);
    EXPECT_EQ(items()[0], paths[0] + std::string(kRunningSuffix));
    EXPECT_EQ(items()[1], paths[1] + std::string(kDoneSuffix));
    ASSERT_TRUE(watchUntilIdle());
    EXPECT_TRUE(noChildLeft());
}

TEST_F(BatchSolving, stopDuringTheSecondOfFourLeavesTheLaterItemsUnrun)
{
    std::vector<std::string> paths;
    for (const char* name : {"m1.KDF", "m2.KDF", "m3.KDF", "m4.KDF"})
        paths.push_back(writeModel(name).string());
    const std::string third = fileText(paths[2]);
    auto& w = open({paths}, {"-L"});  // no material files: the switch goes straight to the solver
    ui::click(w.cmdStart);
    ASSERT_TRUE(watchUntil([&] { return w.runState().currentItem == 2; }));
    ui::click(w.cmdStop);
    EXPECT_TRUE(w.lblCancel.visible);

    // A close during the batch is refused and acts as Stop.
    EXPECT_FALSE(ui::closeByUser(w));
    EXPECT_TRUE(w.isLoaded());

    ASSERT_TRUE(watchUntilIdle());
    EXPECT_EQ(items(), (std::vector<std::string>{paths[0] + std::string(kDoneSuffix),
                                                 paths[1] + std::string(kDoneSuffix), paths[2], paths[3]}));
    EXPECT_EQ(fileText(paths[2]), third) << "no solver ran on the third model";
    EXPECT_TRUE(fs::exists(dir / "m2.LOG"));
    EXPECT_FALSE(fs::exists(dir / "m3.LOG"));
    EXPECT_TRUE(tempEntries().empty()) << "no argument file without material files";
    EXPECT_FALSE(w.lblCancel.visible);
    EXPECT_TRUE(noChildLeft());
    EXPECT_TRUE(ui::closeByUser(w)) << "idle: the window closes";
}

TEST_F(BatchSolving, stopBeforeTheFirstTickStillSolvesTheFirstModelOnly)
{
    const std::vector<std::string> paths = {writeModel("a.KDF").string(), writeModel("b.KDF").string()};
    auto& w = open({paths});
    ui::click(w.cmdStart);
    ui::click(w.cmdStop);
    ASSERT_TRUE(watchUntilIdle());
    EXPECT_EQ(items(), (std::vector<std::string>{paths[0] + std::string(kDoneSuffix), paths[1]}));
    EXPECT_TRUE(noChildLeft());
}

TEST_F(BatchSolving, missingSolverEndsTheBatchWithAMessageAndTheWindowCloses)
{
    const std::string model = writeModel("m.KDF").string();
    options.materialFiles = {(dir / "any.kmf").string()};  // so an argument file is made too
    auto& w = open({{model, model}}, {}, dir.path());     // a program folder without the solver
    std::string shown;
    host.respondTo("frmInf", [&](ui::Form& f) {
        auto& inf = static_cast<prepost::FrmInf&>(f);
        shown = inf.lblInfNo.caption + " " + inf.lblInf.caption;
        ui::click(inf.Command1);
    });
    ui::click(w.cmdStart);
    ASSERT_TRUE(watchUntilIdle());
    EXPECT_NE(shown.find("UL003"), std::string::npos) << shown;
    EXPECT_NE(shown.find((dir / "Torvane").string()), std::string::npos) << shown;
    EXPECT_NE(shown.find("ファイルがありません"), std::string::npos) << "the reason in the user's words: " << shown;
    EXPECT_EQ(items(), (std::vector<std::string>{model, model})) << "nothing was run";
    EXPECT_TRUE(tempEntries().empty());
    EXPECT_TRUE(w.cmdStart.enabled);
    EXPECT_TRUE(ui::closeByUser(w));
}

TEST_F(BatchSolving, aModelTheSolverRefusesIsMarkedFailedNotDone)
{
    // Not a model file at all: the solver ends with its read message and exit code 1.
    const fs::path broken = dir / "broken.KDF";
    std::ofstream(broken, std::ios::binary) << "this is no model";
    const std::vector<std::string> paths = {broken.string(), writeModel("good.KDF").string()};
    auto& w = open({paths});
    ui::click(w.cmdStart);
    ASSERT_TRUE(watchUntilIdle());
    EXPECT_EQ(items(), (std::vector<std::string>{paths[0] + std::string(kFailedSuffix),
                                                 paths[1] + std::string(kDoneSuffix)}));
    EXPECT_TRUE(noChildLeft());

    // Started again, the failed item is run again like any other.
    ui::click(w.cmdStart);
    host.advance(250);
    EXPECT_EQ(items()[0], paths[0] + std::string(kRunningSuffix));
    ASSERT_TRUE(watchUntilIdle());
    EXPECT_EQ(items()[0], paths[0] + std::string(kFailedSuffix));
}

TEST_F(BatchSolving, eachItemIsMarkedByItsSolversExitCode)
{
    // A stand-in solver that ends with the code written in its model file, so that every
    // ending (completed, error, stopped in its window, crashed) can be produced at will.
    const fs::path folder = dir / "program";
    fs::create_directories(folder);
    const fs::path fake = folder / "Torvane";
    std::ofstream(fake) << "#!/bin/sh\nread code < \"${1#-F}\"\nexit \"$code\"\n";
    fs::permissions(fake, fs::perms::owner_all);
    std::vector<std::string> paths;
    for (const char* code : {"0", "1", "2", "134"}) {
        const fs::path m = dir / (std::string("exit") + code + ".KDF");
        std::ofstream(m) << code << "\n";
        paths.push_back(m.string());
    }
    auto& w = open({paths}, {}, folder);
    ui::click(w.cmdStart);
    ASSERT_TRUE(watchUntilIdle());
    EXPECT_EQ(items(), (std::vector<std::string>{paths[0] + "    計算済", paths[1] + "    計算失敗",
                                                 paths[2] + "    計算中止", paths[3] + "    計算失敗 (終了コード 134)"}));
    EXPECT_TRUE(noChildLeft());
}

TEST_F(BatchSolving, aMaterialPathFromTheCommandLineTheSolverWouldSplitStopsTheStart)
{
    // Such a path never passes the material dialog, but the command line can bring one.
    const std::string model = writeModel("m.KDF").string();
    const std::string before = fileText(model);
    const std::string awkward = (dir / "a\" -Q b.kmf").string();
    std::ofstream(awkward) << "";
    auto& w = open({{model}}, {"-U" + awkward});
    ShownMessage shown;
    keepNextMessage(shown);
    ui::click(w.cmdStart);
    EXPECT_EQ(shown.code, "UL004");
    EXPECT_NE(shown.text.find(awkward), std::string::npos) << shown.text;
    EXPECT_EQ(w.runState().phase, 0);
    EXPECT_TRUE(w.cmdStart.enabled && w.cmdMatFile.enabled);
    host.advance(1000);
    EXPECT_EQ(items(), std::vector<std::string>{model}) << "no solver started";
    EXPECT_EQ(fileText(model), before);
    EXPECT_TRUE(tempEntries().empty());
}
