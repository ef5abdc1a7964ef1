// Scratch files of the non-linear solution, the convergence measure and the texts the log
// and the console print about convergence.
#include "Solver/moment/MomentScratch.h"
#include "Solver/moment/MomentStages.h"
#include "Solver/moment/MomentSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

namespace kv::solver {
namespace {

namespace fs = std::filesystem;

TEST(MatrixScratchFile, StoresAndRestoresTheMatrixAndIsDeletedAfter)
{
    RunControl run;
    fs::path path;
    {
        auto file = MatrixScratchFile::create(run);
        ASSERT_TRUE(file);
        path = file->path();
        EXPECT_EQ(path.filename().string().substr(0, 3), "$Fb");
        EXPECT_EQ(path.extension(), ".TMP");
        EXPECT_EQ(run.scratchFiles(), std::vector<fs::path>{path});
        const std::vector<double> a{1.5, -2.0, 3.25, 1e-300};
        ASSERT_TRUE(file->store(a));
        EXPECT_EQ(fs::file_size(path), a.size() * 8);
        std::vector<double> back(a.size(), 0.0);
        ASSERT_TRUE(file->restore(back));
        EXPECT_EQ(back, a);
        // Read back twice: every later iteration rewinds.
        std::fill(back.begin(), back.end(), 0.0);
        ASSERT_TRUE(file->restore(back));
        EXPECT_EQ(back, a);
    }
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(run.scratchFiles().empty());
}

TEST(ConvergenceHistoryFile, KeepsAConsistentCountAfterEveryIteration)
{
    RunControl run;
    auto history = ConvergenceHistoryFile::create(run);
    ASSERT_TRUE(history);
    EXPECT_EQ(history->path().filename().string().substr(0, 3), "$Fc");
    ASSERT_TRUE(history->record(1, 1.0));
    ASSERT_TRUE(history->record(2, 0.25));
    EXPECT_EQ(readConvergenceHistory(history->path()), (std::vector<double>{1.0, 0.25}));
    ASSERT_TRUE(history->record(3, 0.0625));

    // Record layout: 8-byte records, record 1 = count in 4 bytes + 4 unused bytes.
    std::ifstream in(history->path(), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(bytes.size(), 32u);
    std::int32_t count = 0;
    std::memcpy(&count, bytes.data(), 4);
    EXPECT_EQ(count, 3);
    double third = 0;
    std::memcpy(&third, bytes.data() + 24, 8);
    EXPECT_EQ(third, 0.0625);
}

TEST(ConvergenceHistoryFile, ReadingLeavesOutRecordsThatAreNotThere)
{
    const fs::path path = fs::path(KV_TEST_TMP) / "history-damaged.TMP";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        const std::int32_t count = 1'000'000'000; // damaged: far more than the file holds
        const std::int32_t zero = 0;
        const double e1 = 0.5;
        out.write(reinterpret_cast<const char*>(&count), 4);
        out.write(reinterpret_cast<const char*>(&zero), 4);
        out.write(reinterpret_cast<const char*>(&e1), 8);
    }
    EXPECT_EQ(readConvergenceHistory(path), (std::vector<double>{0.5}));
    EXPECT_FALSE(readConvergenceHistory(path.string() + ".missing"));
    fs::remove(path);
}

TEST(RelativeChange, CountsOnlyUnknownsAboveOneMillionth)
{
    struct Case {
        std::vector<double> x, previous;
        double expected;
    };
    const Case cases[] = {
        {{2.0, -1.0}, {0.0, 0.0}, 1.0},             // first iteration from zero
        {{2.0, 1.0}, {1.0, 1.0}, 1.0 / 3.0},
        {{2.0, 1e-6}, {1.0, 5.0}, 0.5},              // 1e-6 is not above the limit
        {{2.0, -2e-6}, {2.0, 0.0}, 2e-6 / 2.000002}, // a small unknown still counts
        {{1e-7, -1e-6}, {5.0, 5.0}, 0.0},            // nothing left: converged
        {{}, {}, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(RelativeChange(c.x, c.previous), c.expected);
}

TEST(ConvergenceReport, SaysInOneLineWhenTheLimitWasHitOrTheToleranceRelaxed)
{
    ConvergenceReport r;
    r.ran = true;
    r.converged = true;
    EXPECT_EQ(r.noticeLine(), "");

    r.converged = false;
    r.hitIterationLimit = true;
    r.iterationLimit = 30;
    r.relativeErrors = {1.0, 0.0025};
    const std::string limit = r.noticeLine();
    EXPECT_NE(limit.find("30"), std::string::npos);
    EXPECT_NE(limit.find(".25000E-02"), std::string::npos);
    EXPECT_EQ(limit.find('\n'), std::string::npos);

    ConvergenceReport relaxed;
    relaxed.ran = true;
    relaxed.converged = true;
    relaxed.toleranceDoubled = true;
    relaxed.workingConvergenceValue = 1.0e-5 * 4;
    EXPECT_NE(relaxed.noticeLine().find(".40000E-04"), std::string::npos);

    EXPECT_EQ(ConvergenceReport{}.noticeLine(), "");
}

TEST(MomentSystem, RefusesAMatrixLargerThanTheMemoryLimit)
{
    UnknownLayout layout;
    layout.unknownCount = 1000; // 8 MB of matrix
    MomentSystem sys;
    EXPECT_EQ(allocateMomentSystem(sys, layout, 1'000'000), MomentStatus::OutOfMemory);
    EXPECT_TRUE(sys.a.empty());
    EXPECT_FALSE(momentStatusMessage(MomentStatus::OutOfMemory).empty());

    EXPECT_EQ(allocateMomentSystem(sys, layout, 100'000'000), MomentStatus::Ok);
    EXPECT_EQ(sys.a.size(), 1'000'000u);
    EXPECT_EQ(sys.b.size(), 1000u);

    UnknownLayout huge;
    huge.unknownCount = 1'500'000'000; // n² overflows every memory there is
    MomentSystem none;
    EXPECT_EQ(allocateMomentSystem(none, huge), MomentStatus::OutOfMemory);

    // Against what the system says is available: 320 GB of matrix is refused up front.
    ASSERT_GT(availableMemoryBytes(), 0u);
    UnknownLayout large;
    large.unknownCount = 200'000;
    ASSERT_GT(momentSystemBytes(large.unknownCount), availableMemoryBytes());
    EXPECT_EQ(allocateMomentSystem(none, large), MomentStatus::OutOfMemory);
    EXPECT_TRUE(none.a.empty());
}

} // namespace
} // namespace kv::solver
