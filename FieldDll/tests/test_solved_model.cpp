// End to end: a model file is solved, by the solver's own stages in this process or by the
// solver program with a point list ("-B"), and packed as the pre/post-processor packs it.
// Through the library it gives the field that prints as the solver's point-list table and
// equals the solver's own FieldAtPoint.
#include "FieldDll/tests/LibraryTestSupport.h"

#include "Solver/modelfile/Matread.h"
#include "Solver/moment/MomentStages.h"
#include "Solver/moment/RunControl.h"
#include "Solver/program/PointList.h"
#include "Solver/modelfile/ReadData.h"
#include "Solver/core/Orientation.h"
#include "Solver/core/Symmetry.h"
#include "testsupport/ModelBuilder.h"
#include "testsupport/TempFolder.h"
#include "platform/process/Process.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace kv::fielddll::testing {
namespace {

namespace fs = std::filesystem;
using solver::ComModul;
using solver::Vec3;

/// A magnet, iron of constant and compound elements and a copper coil, in a half space of a
/// symmetric plane and a quarter of an antisymmetric one. Some node numbers leave gaps.
solver::testing::ModelBuilder solvableModel()
{
    solver::testing::ModelBuilder b;
    b.material(1, "NDFEB-N38").material(2, "IRON-1000").material(3, "COPPER");
    b.box({0.0, 0.0, 0.0}, {0.02, 0.02, 0.01}, 4, 1, 1);         // fixed magnet
    b.magnet(1, {0, 0, 1});
    b.boxMesh({0.0, 0.0, 0.015}, {0.02, 0.02, 0.025}, 2, 1, 1, 5, 2, 2); // compound hexahedra
    b.box({0.03, 0.0, 0.0}, {0.04, 0.01, 0.02}, 8, 2, 2);        // compound box
    b.box({-0.03, 0.0, 0.0}, {-0.02, 0.02, 0.01}, 1, 2, 2);      // constant iron
    // A compound prism and tetrahedron on sparse node numbers.
    b.node(501, {0.05, 0.0, 0.0}).node(733, {0.07, 0.0, 0.0}).node(910, {0.05, 0.02, 0.0});
    b.node(1203, {0.05, 0.0, 0.01}).node(1999, {0.07, 0.0, 0.01}).node(2500, {0.05, 0.02, 0.01});
    b.element(6, {501, 733, 910, 1203, 1999, 2500, 0, 0}, 2, 2);
    b.node(3001, {0.05, 0.03, 0.0}).node(3017, {0.07, 0.03, 0.0}).node(3100, {0.05, 0.05, 0.0});
    b.node(3333, {0.055, 0.035, 0.02});
    b.element(7, {3001, 3017, 3100, 3333, 0, 0, 0, 0}, 2, 2);
    b.boxMesh({-0.01, 0.04, -0.01}, {0.03, 0.05, 0.01}, 2, 1, 1, 1, 3, 3); // coil
    b.current(3, {2e6, 0, 0});
    b.plane(1, 0, {0, 0, 1}, {0, 0, -0.005});
    b.plane(2, 1, {1, 0, 0}, {-0.04, 0, 0});
    return b;
}

const std::vector<Vec3> kProbe{{0.01, 0.01, 0.05},    {0.045, 0.03, 0.012}, {-0.06, 0.015, 0.004},
                               {0.015, 0.035, 0.0022}, {0.12, -0.05, 0.07}, {0.0051, 0.0102, 0.0125}};

/// A private folder for one test's files, removed afterwards.
class SolvedModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::path(KV_TEST_TMP) / ("hestor40-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        modelPath_ = dir_ / "model.kdf";
        pointsPath_ = dir_ / "points.txt";
        solvableModel().write(modelPath_);
        std::ofstream out(pointsPath_);
        char line[128];
        for (const Vec3& p : kProbe) {
            std::snprintf(line, sizeof line, "%.17g, %.17g, %.17g\n", p.x, p.y, p.z);
            out << line;
        }
    }
    void TearDown() override { fs::remove_all(dir_); }

    /// The model file read as the solver reads it, with its materials, frames and images.
    ComModul readModel()
    {
        ComModul model;
        const auto status = solver::LoadModelData(model, modelPath_);
        EXPECT_TRUE(status.ok()) << status.code << " " << status.detail;
        EXPECT_FALSE(solver::ReadMaterialFiles(model, KV_BIN_DIR).failed);
        for (int e = 1; e <= model.elements.elementCount; ++e)
            solver::BuildTriangleFrames(model, e);
        solver::SetUpSymmetry(model);
        return model;
    }

    /// The library's field at the probe points of a request packed from the solved model
    /// equals the solver's FieldAtPoint and prints as the solver's point-list table.
    void expectLibraryMatches(const ComModul& solved, const std::string& table)
    {
        bool anyCharge = false;
        for (int e = 1; e <= solved.results.chargeCount; ++e)
            for (int f = 1; f <= 6; ++f)
                anyCharge |= solved.results.faceCharge[e][f] != 0.0;
        ASSERT_TRUE(anyCharge) << "the compound elements should carry solved face charges";

        const ComModul model = WithSymmetrySetUp(solved);
        const std::vector<Vec3> field = LibraryField(PackRequest(model), kProbe);
        const std::vector<Vec3> want = SolverField(model, kProbe);
        for (std::size_t i = 0; i < kProbe.size(); ++i)
            EXPECT_LE(solver::norm(field[i] - want[i]), 1e-9 * solver::norm(want[i])) << "point " << i;

        std::vector<solver::PointFieldRow> rows;
        for (std::size_t i = 0; i < kProbe.size(); ++i)
            rows.push_back({kProbe[i], field[i] * solver::kInvMu0});
        EXPECT_EQ(table, solver::FormatPointTable(rows));
    }

    fs::path dir_, modelPath_, pointsPath_;
};

TEST_F(SolvedModel, SolvedByTheSolverStagesTheLibraryGivesTheSolversField)
{
    ComModul model = readModel();
    solver::MomentSystem system;
    ASSERT_EQ(solver::allocateMomentSystem(system, solver::numberUnknowns(model)), solver::MomentStatus::Ok);
    solver::RunControl run;
    solver::StaticField(model, system, run);
    solver::AddExternalField(model, system, run);
    solver::StaticFieldImages(model, system, run);
    solver::BuildMatrix(model, system, run);
    solver::AddImageMatrix(model, system, run);
    ASSERT_EQ(solver::SolveLinear(model, system, run), solver::MomentStatus::Ok);
    solver::PrepareMoments(model, system);
    solver::CalcPermeability(model, system);
    ASSERT_EQ(solver::EvaluatePointList(model, run, pointsPath_), solver::PointListOutcome::Rewritten);
    expectLibraryMatches(model, solver::testing::readText(pointsPath_));
}

/// Element number -> face charges (A/m) of the CHRG record the solver writes (item: int32
/// element number, six doubles), found by its tag, count and item size in the solved file.
std::map<int, std::array<double, 6>> readFaceCharges(const std::string& file)
{
    std::map<int, std::array<double, 6>> out;
    const std::size_t at = file.rfind("CHRG");
    if (at == std::string::npos || at + 10 > file.size())
        return out;
    std::int32_t count = 0;
    std::int16_t itemSize = 0;
    std::memcpy(&count, file.data() + at + 4, 4);
    std::memcpy(&itemSize, file.data() + at + 8, 2);
    if (itemSize != 52 || count < 0 || at + 10 + 52 * static_cast<std::size_t>(count) > file.size())
        return out;
    const char* item = file.data() + at + 10;
    for (std::int32_t k = 0; k < count; ++k, item += 52) {
        std::int32_t element = 0;
        std::memcpy(&element, item, 4);
        std::memcpy(out[element].data(), item + 4, 48);
    }
    return out;
}

TEST_F(SolvedModel, SolvedByTorvaneTheLibraryGivesTheSolversField)
{
    const fs::path torvane = fs::path(KV_BIN_DIR) / "Torvane";
    ASSERT_TRUE(fs::exists(torvane));
    ::setenv("KV_CONSOLE", "1", 1);
    auto run = process::startProgram(torvane, {modelPath_.string(), "-B" + pointsPath_.string()});
    ASSERT_EQ(run.wait(), 0) << "the solver run did not complete";

    // The solved file as the pre/post-processor reads it: moments from MOME, face charges
    // from CHRG (the solver's reader leaves CHRG aside).
    ComModul model = readModel();
    const auto charges = readFaceCharges(solver::testing::readText(modelPath_));
    ASSERT_EQ(charges.size(), static_cast<std::size_t>(model.elements.elementCount));
    model.results.chargeCount = model.elements.elementCount;
    model.results.faceCharge.assign(static_cast<std::size_t>(model.elements.elementCount) + 1, {});
    for (int e = 1; e <= model.elements.elementCount; ++e) {
        const auto& sigma = charges.at(model.elements.element[e].number);
        for (int f = 1; f <= 6; ++f)
            model.results.faceCharge[e][f] = sigma[f - 1] * solver::kMu0;
    }
    expectLibraryMatches(model, solver::testing::readText(pointsPath_));
}

} // namespace
} // namespace kv::fielddll::testing
