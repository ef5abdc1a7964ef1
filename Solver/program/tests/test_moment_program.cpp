// The moment solution through the solver program: a model file and a material file in, the
// rewritten model file (and log) out.
#include "Solver/modelfile/ReadData.h"
#include "testsupport/ModelBuilder.h"
#include "data/kmfwriter/KmfWriter.h"
#include "platform/process/Process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kv::solver {
namespace {

namespace fs = std::filesystem;

class MomentProgram : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::path(KV_TEST_TMP) / "moment-program" / info->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
    }

    /// Runs the solver in console mode on the model with extra switches; returns its exit code.
    int runSolver(const fs::path& model, std::vector<std::string> switches)
    {
        // No display and no platform plugin: the solver runs in console mode.
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("QT_QPA_PLATFORM");
        switches.insert(switches.begin(), model.string());
        process::ChildProcess child = process::startProgram(fs::path(KV_BIN_DIR) / "Torvane", switches);
        return child.wait();
    }

    fs::path ironFile(double mur, const std::vector<std::pair<double, double>>& curve = {})
    {
        kmf::KmfMaterial iron;
        iron.kind = 3;
        iron.name = "IRON";
        iron.value = mur * kmf::kMu0;
        iron.points = curve;
        const fs::path p = dir / "iron.kmf";
        kmf::writeMaterialFile(p, std::vector<kmf::KmfMaterial>{iron});
        return p;
    }
};

std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(MomentProgram, LinearCubeIsSolvedAndItsMomentWrittenBack)
{
    const double mur = 1000.0, h0 = 80000.0;
    testing::ModelBuilder b;
    b.box({0, 0, 0}, {0.02, 0.02, 0.02}, 1, 1, 1).material(1, "IRON").externalField(1, {0, 0, h0});
    b.materialFile(ironFile(mur).string(), 1);
    b.cntl->linearOn = 1;
    const fs::path model = dir / "cube.kdf";
    b.write(model);

    ASSERT_EQ(runSolver(model, {}), 0);
    ComModul m;
    ASSERT_EQ(LoadModelData(m, model).code, std::string());
    ASSERT_GE(m.results.momentCount, 1);
    const double expected = 3 * (mur - 1) / (mur + 2) * h0;
    EXPECT_NEAR(m.results.moment[1].z * kInvMu0 / expected, 1.0, 1e-6);
    ASSERT_GE(m.results.permeabilityCount, 1);
    EXPECT_NEAR(m.results.permeability[1] / (mur * kMu0), 1.0, 1e-9);
}

TEST_F(MomentProgram, NonlinearRunWritesItsConvergenceHistoryIntoTheLog)
{
    testing::ModelBuilder b;
    b.boxMesh({0, 0, 0}, {0.02, 0.02, 0.02}, 2, 1, 1, 1, 1, 1).material(1, "IRON");
    b.externalField(1, {0, 0, 300000}).externalField(2, {0, 0, 300000});
    // A saturating B-H curve.
    const std::vector<std::pair<double, double>> curve{
        {0, 0}, {100, 0.5}, {300, 1.0}, {1000, 1.4}, {5000, 1.7}, {50000, 2.0}, {500000, 2.5}};
    b.materialFile(ironFile(1000, curve).string(), 1);
    b.cntl->linearOn = 0;
    b.cntl->maxIterations = 30;
    b.cntl->convergenceValue = 0.0;
    const fs::path model = dir / "pair.kdf";
    b.write(model);

    // A scratch folder of its own: other tests running at the same time have theirs in the
    // shared one.
    const fs::path scratch = dir / "tmp";
    fs::create_directories(scratch);
    const std::string sharedTmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    ::setenv("TMPDIR", scratch.c_str(), 1);
    const int exitCode = runSolver(model, {"-L"});
    if (sharedTmp.empty())
        ::unsetenv("TMPDIR");
    else
        ::setenv("TMPDIR", sharedTmp.c_str(), 1);
    ASSERT_EQ(exitCode, 0);
    const std::string log = slurp(dir / "pair.LOG");
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.find("*** 収束過程 ***"), std::string::npos) << log;
    EXPECT_NE(log.find("繰り返し"), std::string::npos);
    ComModul m;
    ASSERT_EQ(LoadModelData(m, model).code, std::string());
    EXPECT_GT(m.results.moment[1].z, 0.0);
    EXPECT_LT(m.results.moment[1].z, 2.6); // saturated, not linear
    // No scratch file is left behind.
    for (const auto& entry : fs::directory_iterator(scratch))
        ADD_FAILURE() << "left behind: " << entry.path();
}

} // namespace
} // namespace kv::solver
