// From a model file to a point list: a quarter model with two symmetry planes is read,
// set up and evaluated, and its point-list table equals the field of the whole model
// built out in memory.
#include "Solver/program/PointList.h"
#include "Solver/modelfile/ReadData.h"
#include "Solver/core/FieldAtPoint.h"
#include "Solver/core/Orientation.h"
#include "Solver/core/Symmetry.h"
#include "testsupport/FieldModels.h"
#include "testsupport/ModelBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace kv::solver {
namespace {

namespace fs = std::filesystem;

void setKind(ComModul& m, int id, int kind)
{
    for (auto& e : m.materials.entry)
        if (e.id == id)
            e.kind = kind;
}

TEST(FieldFromModelFile, quarterModelPointListEqualsTheWholeModel)
{
    const fs::path dir = fs::temp_directory_path() / ("kv_field_file_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path modelPath = dir / "quarter.kdf", pointsPath = dir / "points.txt";

    // Quarter: a magnetised box (moment stored in A/m) and a current-carrying box, with a
    // symmetric plane x = 0 and an antisymmetric plane y = 0.
    const Vec3 mAm{2e5, -1e5, 4e5}, j{0, 0, 1e6};
    testing::ModelBuilder file;
    file.box({0.1, 0.1, 0}, {0.3, 0.2, 0.1}, 4, 1, 1);
    file.box({0.05, 0.3, 0}, {0.15, 0.5, 0.2}, 4, 2, 2);
    file.material(1, "MAGNET").material(2, "COPPER");
    file.moment(1, mAm);
    file.current(2, j);
    file.plane(1, 0, {2, 0, 0}, {0, 0, 0});
    file.plane(2, 1, {0, -1, 0}, {0, 0, 0});
    file.write(modelPath);

    ComModul quarter;
    const ModelFileStatus status = LoadModelData(quarter, modelPath);
    ASSERT_TRUE(status.ok()) << status.code << " " << status.detail;
    setKind(quarter, 1, 3);
    setKind(quarter, 2, 1);
    for (int e = 1; e <= quarter.elements.elementCount; ++e)
        BuildTriangleFrames(quarter, e);
    SetUpSymmetry(quarter);
    ASSERT_EQ(quarter.symmetry.imageCount, 3);

    // The whole model: image x (symmetric in x = 0), image y (antisymmetric in y = 0), both.
    const Vec3 m = mAm * kMu0;
    testing::FieldModelBuilder whole;
    whole.material(1, 3);
    whole.material(2, 1);
    struct Image { double sx, sy; Vec3 m, j; int group; };
    // Image transforms: x plane T = diag(-1, 1, 1), y plane T = diag(-1, 1, -1), both
    // diag(1, 1, -1). Magnetisation takes T; current takes -T for one plane, +T for two.
    const Image images[] = {{1, 1, m, j, 2},
                            {-1, 1, {-m.x, m.y, m.z}, {0, 0, -1e6}, 3},
                            {1, -1, {-m.x, m.y, -m.z}, {0, 0, 1e6}, 4},
                            {-1, -1, {m.x, m.y, -m.z}, {0, 0, -1e6}, 5}};
    for (const Image& im : images) {
        auto flip = [&](const Vec3& lo, const Vec3& hi, Vec3& a, Vec3& b) {
            a = {std::min(im.sx * lo.x, im.sx * hi.x), std::min(im.sy * lo.y, im.sy * hi.y), lo.z};
            b = {std::max(im.sx * lo.x, im.sx * hi.x), std::max(im.sy * lo.y, im.sy * hi.y), hi.z};
        };
        Vec3 a, b;
        flip({0.1, 0.1, 0}, {0.3, 0.2, 0.1}, a, b);
        whole.moment(whole.box(4, 1, 1, a, b), im.m);
        flip({0.05, 0.3, 0}, {0.15, 0.5, 0.2}, a, b);
        whole.box(4, im.group, 2, a, b);
        whole.current(im.group, im.j);
    }
    const ComModul full = whole.build();

    std::ofstream(pointsPath) << "0.4 0.45 0.3\n-0.2, -0.6, -0.1\n0.02 -0.25\n 0.5\n";
    RunControl run;
    ASSERT_EQ(EvaluatePointList(quarter, run, pointsPath), PointListOutcome::Rewritten);

    std::vector<PointFieldRow> rows;
    for (const Vec3& p : {Vec3{0.4, 0.45, 0.3}, Vec3{-0.2, -0.6, -0.1}, Vec3{0.02, -0.25, 0.5}}) {
        const Vec3 h = FieldAtPoint(full, p) * kInvMu0;
        EXPECT_GT(norm(h), 100.0);
        rows.push_back({p, h});
    }
    std::ifstream in(pointsPath);
    std::stringstream got;
    got << in.rdbuf();
    // Six significant digits in the table; the two sums differ only in rounding.
    EXPECT_EQ(got.str(), FormatPointTable(rows));
    fs::remove_all(dir);
}

} // namespace
} // namespace kv::solver
