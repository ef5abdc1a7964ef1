// Temporary-file naming and the lap clock.
#include "Solver/modelfile/Util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace kv::solver {
namespace {

namespace fs = std::filesystem;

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

TEST(LapTime, returnsTheDifferenceOfTwoReadings)
{
    LapTime();
    const double lap = LapTime();
    EXPECT_GE(lap, 0.0);
    EXPECT_LT(lap, 1.0);
}

} // namespace
} // namespace kv::solver
