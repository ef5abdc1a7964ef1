// Temporary-file naming and the lap clock.
#include "Solver/modelfile/Util.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <cstdlib>
#include <filesystem>

namespace kv::solver {
namespace {

namespace fs = std::filesystem;

// Two calls with one prefix must give different paths. Each path must exist as an empty file whose
// name starts with the prefix and ends in .TMP. When TMPDIR is set, the file must sit in that
// folder; both sides go through canonical so links in either path still compare equal. Each file
// is removed at the end.
TEST(TempFileName, createsAnEmptyFileWithThePrefixInTheTempFolder)
{
    const fs::path a = TempFileName("$Fa");
    const fs::path b = TempFileName("$Fa");
    ASSERT_NE(a, b);
    for (const fs::path& p : {a, b}) {
        EXPECT_TRUE(fs::exists(p));
        EXPECT_EQ(fs::file_size(p), 0u);
        EXPECT_EQ(p.filename().string().substr(0, 3), "$Fa");
        EXPECT_EQ(p.extension(), ".TMP");
        if (const char* t = std::getenv("TMPDIR")) {
            EXPECT_EQ(fs::canonical(p.parent_path()), fs::canonical(t));
        }
        fs::remove(p);
    }
}

// The 20 ms sleep lets the first lap reach 0.019 s even with coarse clock ticks. The two laps
// together may not exceed the time measured from just before the clock was built, which holds only
// if laps do not overlap.
TEST(LapClock, lapsAddUpToTheTimeSinceConstruction)
{
    const auto before = std::chrono::steady_clock::now();
    LapClock clock;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const double first = clock.lap();
    const double second = clock.lap();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    EXPECT_GE(first, 0.019);
    EXPECT_GE(second, 0.0);
    EXPECT_LE(first + second, elapsed);
}

} // namespace
} // namespace kv::solver
