// The field library as the pre/post-processor binds it: by absolute path from the program
// folder, without changing the current folder; a missing or broken library is reported and
// nothing else happens; through the real library the field of a model solved by Torvane
// prints as the solver's own "-B" table.
#include "Solver/program/PointList.h"
#include "testsupport/ModelBuilder.h"
#include "prepost/field/FieldLibrary.h"
#include "prepost/field/tests/FieldTestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <fstream>
#include <limits>

namespace kv::prepost::test {
namespace {

struct LibraryTest : FieldTest {
    /// A 1 cm copper cube at the origin, carrying 1 MA/m² along z when `withCurrent`, opened
    /// and packed as a request for the library.
    FieldRequest copperCube(bool withCurrent)
    {
        ModelBuilder b;
        b.material(1, "COPPER");
        b.box({0, 0, 0}, {0.01, 0.01, 0.01}, 1, 1, 1);
        if (withCurrent)
            b.current(1, {0, 0, 1e6});
        open(b);
        FieldRequest q;
        EXPECT_TRUE(PackFieldRequest(store, q));
        return q;
    }
};

TEST_F(LibraryTest, missingOrBrokenLibrariesAreReportedNotLoaded)
{
    std::ofstream(dir / "libHestor40.so") << "not a shared library\n";
    Dl_info info{};
    ASSERT_NE(::dladdr(reinterpret_cast<void*>(&std::printf), &info), 0);
    struct Case {
        const char* name;
        fs::path file;
    };
    const Case cases[] = {
        {"missing", dir / "absent" / "libHestor40.so"},
        {"not-a-library", dir / "libHestor40.so"},
        {"library-without-the-entry", fs::absolute(info.dli_fname)},
        {"relative-path", "libHestor40.so"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FieldLibraryBinding b = openFieldLibrary(c.file);
        EXPECT_EQ(b.entry, nullptr);
        EXPECT_FALSE(b.error.empty());
    }
    EXPECT_NE(openFieldLibrary(fs::path(KV_BIN_DIR) / kFieldLibraryFile).entry, nullptr);
}

TEST_F(LibraryTest, bindsFromItsFolderWithoutChangingTheCurrentFolder)
{
    FieldRequest q = copperCube(true);
    const std::vector<Point3> points{{0.05, 0.0, 0.0}};
    std::vector<Point3> h;
    const fs::path cwd = fs::current_path();

    setFieldLibraryFolder(dir); // no library there
    std::string why;
    EXPECT_EQ(evaluateField(q, points, h, 1, &why), FieldEvaluation::LibraryMissing);
    EXPECT_FALSE(why.empty());
    setFieldLibraryFolder(KV_BIN_DIR); // the next calculation tries again
    EXPECT_EQ(evaluateField(q, points, h, 1), FieldEvaluation::Done);
    EXPECT_GT(std::fabs(h[0].y), 1.0); // a current along z makes a field along y here
    EXPECT_EQ(fs::current_path(), cwd);
}

TEST_F(LibraryTest, aRequestTheLibraryWouldRefuseIsNotHandedToIt)
{
    FieldRequest q = copperCube(false);
    q.elementGroup[0] = 5; // beyond the groups: the library would leave the points as they were
    std::vector<Point3> h;
    std::string why;
    EXPECT_EQ(evaluateField(q, std::vector<Point3>{{1, 2, 3}}, h, 1, &why), FieldEvaluation::Refused);
    EXPECT_NE(why.find("group 5"), std::string::npos) << why;
}

TEST_F(LibraryTest, aFieldThatIsNotFiniteIsReportedNotPassedOn)
{
    FieldRequest q = copperCube(true);
    q.nodeX[0] = std::numeric_limits<double>::quiet_NaN();
    std::vector<Point3> h;
    EXPECT_EQ(evaluateField(q, std::vector<Point3>{{1, 2, 3}, {0.5, 0, 0}}, h, 1), FieldEvaluation::NotFinite);
}

TEST_F(LibraryTest, valuesDoNotDependOnTheNumberOfCalls)
{
    ModelBuilder b;
    b.material(1, "NDFEB-N38").material(2, "COPPER");
    b.boxMesh({0, 0, 0}, {0.02, 0.02, 0.01}, 2, 2, 1, 1, 1, 1);
    b.box({0.03, 0, 0}, {0.04, 0.01, 0.02}, 1, 2, 2);
    b.current(2, {1e6, 0, 0});
    for (int e = 1; e <= 4; ++e)
        b.moment(e, {0, 1e5 * e, 9e5});
    b.plane(1, 1, {0, 0, 1}, {0, 0, -0.01});
    open(b);
    FieldRequest q;
    ASSERT_TRUE(PackFieldRequest(store, q));
    std::vector<Point3> points;
    for (int k = 0; k < 3000; ++k)
        points.push_back({-0.05 + 1e-4 * k, 0.013, 0.004 + 1e-6 * k});
    std::vector<Point3> one, many;
    ASSERT_EQ(evaluateField(q, points, one, 1), FieldEvaluation::Done);
    ASSERT_EQ(evaluateField(q, points, many, 5), FieldEvaluation::Done);
    EXPECT_EQ(one, many); // each point is computed alone: bit for bit the same
}

// A magnet, compound iron hexahedra, a coil and a symmetric plane, solved by Torvane.
ModelBuilder solvableModel()
{
    ModelBuilder b;
    b.material(1, "NDFEB-N38").material(2, "IRON-1000").material(3, "COPPER");
    b.box({0.0, 0.0, 0.0}, {0.02, 0.02, 0.01}, 4, 1, 1);
    b.magnet(1, {0, 0, 1});
    b.boxMesh({0.0, 0.0, 0.015}, {0.02, 0.02, 0.025}, 2, 1, 1, 5, 2, 2);
    b.box({-0.03, 0.0, 0.0}, {-0.02, 0.02, 0.01}, 1, 2, 2);
    b.boxMesh({-0.01, 0.04, -0.01}, {0.03, 0.05, 0.01}, 2, 1, 1, 1, 3, 3);
    b.current(3, {2e6, 0, 0});
    b.plane(1, 0, {0, 0, 1}, {0, 0, -0.005});
    return b;
}

const std::vector<Point3> kProbe{{0.01, 0.01, 0.05}, {0.045, 0.03, 0.012}, {-0.06, 0.015, 0.004},
                                 {0.015, 0.035, 0.0022}, {0.12, -0.05, 0.07}, {0.005, 0.01, 0.0125}};

TEST_F(LibraryTest, fieldOfATorvaneSolvedModelPrintsAsTheSolversPointTable)
{
    const fs::path points = dir / "points.txt";
    {
        std::ofstream out(points);
        char line[128];
        for (const Point3& p : kProbe) {
            std::snprintf(line, sizeof line, "%.17g, %.17g, %.17g\n", p.x, p.y, p.z);
            out << line;
        }
    }
    solveAndOpen(solvableModel(), points);
    ASSERT_GT(store.results.faceCharge.count, 0) << "the compound elements should carry face charges";
    FieldRequest q;
    ASSERT_TRUE(PackFieldRequest(store, q));
    std::vector<Point3> h;
    ASSERT_EQ(evaluateField(q, kProbe, h), FieldEvaluation::Done);
    std::vector<solver::PointFieldRow> rows;
    for (std::size_t i = 0; i < kProbe.size(); ++i)
        rows.push_back({{kProbe[i].x, kProbe[i].y, kProbe[i].z}, {h[i].x, h[i].y, h[i].z}});
    std::ifstream in(points);
    const std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(solver::FormatPointTable(rows), table);
}

} // namespace
} // namespace kv::prepost::test
