// Point-list evaluation ("-B") and the single-point field dialog logic ("-C").
#include "Solver/program/FieldDialogCalc.h"
#include "Solver/program/PointList.h"
#include "Solver/core/FieldAtPoint.h"
#include "testsupport/FieldModels.h"
#include "testsupport/TempFolder.h"
#include "platform/text/Numbers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kv::solver {
namespace {

namespace fs = std::filesystem;
using testing::FieldModelBuilder;
using testing::PrivateTempDir;
using testing::readText;
using testing::writeText;

/// A small solved model: a magnetised box and a current-carrying box.
ComModul smallModel()
{
    // Material 1 has kind 3 and material 2 has kind 1. The value returned by box is what moment
    // attaches the magnetisation to.
    FieldModelBuilder b;
    b.material(1, 3);
    b.material(2, 1);
    b.moment(b.box(4, 1, 1, {0, 0, 0}, {0.1, 0.2, 0.3}), {0.5, -0.2, 0.8});
    b.box(4, 2, 2, {0.3, 0, 0}, {0.4, 0.1, 0.1});
    b.current(2, {1e6, 0, 2e5});
    return b.build();
}

// Only names starting with "$Fd" are collected. That is the prefix the stop test expects on a
// registered scratch file.
std::vector<fs::path> scratchFiles(const fs::path& folder)
{
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().starts_with("$Fd"))
            out.push_back(e.path());
    return out;
}

/// A point-list file in a private folder, which is also the temporary folder while the test
/// runs (so scratch files of tests running in parallel are not counted); removed afterwards.
class PointListFile : public ::testing::Test {
protected:
    // Counting covers only this test's private folder, so scratch files of parallel tests never
    // inflate it.
    std::size_t scratchCount() const { return scratchFiles(dir_).size(); }
    // tmp_ must stay declared before dir_ and path_. Members are initialised in declaration order,
    // and dir_ reads tmp_.path().
    PrivateTempDir tmp_;
    fs::path dir_ = tmp_.path();
    fs::path path_ = dir_ / "points.txt";
};

// Blank lines are skipped and numbers gather across lines until three make a point. Tokens after
// the third number on a line are dropped. A D exponent is read like E, so "+2.D2" is 200 and "3d0"
// is 3.
TEST(ParsePointList, readsFreeFormPoints)
{
    struct Case { const char* name; const char* text; std::vector<Vec3> points; };
    const Case cases[] = {
        {"empty", "", {}},
        {"only blank lines", "\n  \n\t\n", {}},
        {"one per line", "1 2 3\n4,5,6\n", {{1, 2, 3}, {4, 5, 6}}},
        {"blank lines between", "\n1 2 3\n\n\n4 5 6", {{1, 2, 3}, {4, 5, 6}}},
        {"split over lines", "1\n2\n\n3 9\n4 5 6\n", {{1, 2, 3}, {4, 5, 6}}},
        {"fourth number and text ignored", "1 2 3 4\n5 6 7 abc\n", {{1, 2, 3}, {5, 6, 7}}},
        {"exponents and signs", "-1.5e-3 +2.D2 .5\r\n1E+1,-0.,3d0\r\n", {{-1.5e-3, 200, 0.5}, {10, -0.0, 3}}},
        {"commas and blanks mixed", " 1 , 2 ,3\n", {{1, 2, 3}}},
        {"trailing comma continues the point", "1, 2,\n3,,\n", {{1, 2, 3}}},
        {"empty values after the third number ignored", "1 2 3,,,x\n", {{1, 2, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = ParsePointList(c.text);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, c.points);
    }
}

// An unfinished last point ("1 2") is refused, as are an overflowing value (1e999), nan, and an
// empty value before the third number ("1,,3"). Empty values after the third number, as in "3,,",
// are accepted.
TEST(ParsePointList, refusesTextThatIsNotPoints)
{
    for (const char* text : {"1 2 x\n", "abc\n", "1 2\n", "1 2 3\n4\n", "1 2 1e999\n", "1 -- 3\n", "1 2 3.4.5\n",
                             "nan 1 2\n", "1,,3\n", ",1,2,3\n", "1,2,,\n3\n", ",\n1 2 3\n"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ParsePointList(text).has_value());
    }
}

// Each row is one blank followed by six 16-character fields, 1 + 6·16 = 97. Values use a
// leading-dot mantissa with six digits, so 1.234567 becomes .123457E+01. A three-digit exponent
// drops the E: 1e123 gives .100000+124.
TEST(FormatPointTable, writesTheHeadingAndFixedColumnRows)
{
    const std::string table = FormatPointTable({{{1.234567, -0.5, 0}, {1e5, -2.5e-7, 1e123}}});
    std::istringstream in(table);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line))
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "  Flux Density Calculation Result");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "       Point (X,Y,Z)                                   Magnetic Field (Hx,Hy,Hz)");
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4].size(), 97u);
    EXPECT_EQ(lines[4], "      .123457E+01    -.500000E+00     .000000E+00     .100000E+06    -.250000E-06     .100000+124");
}

// The file reads as three points: a blank line, a point split over lines, trailing text, and a
// fourth number are all handled. The expected rows convert the model's field with kInvMu0.
TEST_F(PointListFile, rewritesTheFileWithTheFieldInAmperePerMetre)
{
    const ComModul model = smallModel();
    writeText(path_, "0.5 0.5 0.5\n\n-0.2, 0.1,\n 0.05  extra\n1 1 1 7\n");
    RunControl run;
    EXPECT_EQ(EvaluatePointList(model, run, path_), PointListOutcome::Rewritten);

    std::vector<PointFieldRow> rows;
    for (const Vec3& p : {Vec3{0.5, 0.5, 0.5}, Vec3{-0.2, 0.1, 0.05}, Vec3{1, 1, 1}})
        rows.push_back({p, FieldAtPoint(model, p) * kInvMu0});
    EXPECT_EQ(readText(path_), FormatPointTable(rows));
    // This guards against both sides being all zeros, which would make the table comparison pass
    // trivially.
    EXPECT_GT(std::abs(rows[0].field.x), 1.0);  // a real field, not zeros
    // The scratch file is gone and no longer registered.
    EXPECT_EQ(scratchCount(), 0u);
    // After a successful rewrite the scratch file is both deleted and unregistered.
    EXPECT_TRUE(run.scratchFiles().empty());
}

// A file of blank lines parses to zero points. It still counts as Rewritten and receives the
// heading alone.
TEST_F(PointListFile, emptyFileGetsTheHeadingOnly)
{
    writeText(path_, "\n\n");
    RunControl run;
    EXPECT_EQ(EvaluatePointList(smallModel(), run, path_), PointListOutcome::Rewritten);
    EXPECT_EQ(readText(path_), FormatPointTable({}));
}

// A parse failure leaves the original text in place and neither creates nor registers a scratch
// file.
TEST_F(PointListFile, fileThatDoesNotReadAsPointsIsLeftAsItWas)
{
    const std::string text = "0.5 0.5 0.5\n1 2 three\n";
    writeText(path_, text);
    RunControl run;
    EXPECT_EQ(EvaluatePointList(smallModel(), run, path_), PointListOutcome::NotNumbers);
    EXPECT_EQ(readText(path_), text);
    EXPECT_EQ(scratchCount(), 0u);
    EXPECT_TRUE(run.scratchFiles().empty());
}

// A missing input is not created by the evaluation.
TEST_F(PointListFile, missingFileChangesNothing)
{
    RunControl run;
    EXPECT_EQ(EvaluatePointList(smallModel(), run, dir_ / "absent.txt"), PointListOutcome::NotOpened);
    EXPECT_FALSE(fs::exists(dir_ / "absent.txt"));
    EXPECT_EQ(scratchCount(), 0u);
}

// With a stop already requested, evaluation throws before rewriting. The $Fd…TMP scratch file it
// made in the temporary folder stays on disk and registered.
TEST_F(PointListFile, stopLeavesTheFileAndHandsTheScratchFileToTheStopHandler)
{
    const std::string text = "0.5 0.5 0.5\n";
    writeText(path_, text);
    RunControl run;
    run.stopRequested = 1;
    EXPECT_THROW(EvaluatePointList(smallModel(), run, path_), StopRequested);
    EXPECT_EQ(readText(path_), text);
    const auto registered = run.scratchFiles();
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_TRUE(registered[0].filename().string().starts_with("$Fd"));
    EXPECT_TRUE(registered[0].filename().string().ends_with(".TMP"));
    EXPECT_EQ(registered[0].parent_path(), dir_);
    EXPECT_EQ(scratchCount(), 1u);
    // Deleting the scratch file here keeps the private folder clean.
    fs::remove(registered[0]);  // what the stop handler does
}

// Entries are trimmed of blanks and tabs, and the trimmed text is returned as the point. Each
// component is the field in A/m formatted by formatFree. Feeding the trimmed entries back gives
// identical results.
TEST(FieldDialogCalc, showsTheFieldInFreeFormAndTrimsTheEntries)
{
    const ComModul model = smallModel();
    const FieldDialogResult r = FieldDialogCalc(model, "  0.5 ", "0.25", "\t-0.1  ");
    ASSERT_TRUE(r.calculated);
    EXPECT_EQ(r.invalidEdit, -1);
    EXPECT_EQ(r.point, (std::array<std::string, 3>{"0.5", "0.25", "-0.1"}));
    const Vec3 f = FieldAtPoint(model, {0.5, 0.25, -0.1});
    EXPECT_EQ(r.field[0], kv::text::formatFree(f.x * kInvMu0));
    EXPECT_EQ(r.field[1], kv::text::formatFree(f.y * kInvMu0));
    EXPECT_EQ(r.field[2], kv::text::formatFree(f.z * kInvMu0));
    const FieldDialogResult again = FieldDialogCalc(model, r.point[0], r.point[1], r.point[2]);
    EXPECT_EQ(again.field, r.field);
}

// invalidEdit is the index of the first bad entry. An empty, blank, or trailing-garbage entry
// ("1x") computes nothing and leaves all three field strings empty.
TEST(FieldDialogCalc, anEntryThatIsNotANumberComputesNothing)
{
    const ComModul model = smallModel();
    struct Case { const char* x; const char* y; const char* z; int invalid; };
    const Case cases[] = {{"", "1", "2", 0}, {"1", "abc", "2", 1}, {"1", "2", "  ", 2}, {"1x", "2", "3", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.invalid);
        const FieldDialogResult r = FieldDialogCalc(model, c.x, c.y, c.z);
        EXPECT_FALSE(r.calculated);
        EXPECT_EQ(r.invalidEdit, c.invalid);
        EXPECT_EQ(r.field, (std::array<std::string, 3>{}));
    }
}

// Blank lines produce no output. "1, 2" lacks Z, so it reports Z with an empty value. "x 1 2"
// fails first on X.
TEST(RunFieldConsole, answersEachLineOfPoints)
{
    const ComModul model = smallModel();
    std::istringstream in("0.5 0.25 -0.1\n\n1, 2\nx 1 2\n");
    std::ostringstream out;
    EXPECT_EQ(RunFieldConsole(model, in, out), 1);
    const FieldDialogResult r = FieldDialogCalc(model, "0.5", "0.25", "-0.1");
    EXPECT_EQ(out.str(), r.field[0] + " " + r.field[1] + " " + r.field[2] + "\n" +
                             "Z is not a number: \"\"\n" + "X is not a number: \"x\"\n");
}

// The console dialog asks a user at a terminal for each point; the answers are the same.
TEST(RunFieldConsole, promptsBeforeEachLineWhenAsked)
{
    const ComModul model = smallModel();
    std::istringstream in("0.5 0.25 -0.1\n1 2 y\n");
    std::ostringstream out, prompt;
    // This adapter puts the dialog calculation behind the FieldDialogCalcFn interface that the
    // prompting overload takes.
    const FieldDialogCalcFn calc = [&model](const std::array<std::string, 3>& e) {
        const FieldDialogResult r = FieldDialogCalc(model, e[0], e[1], e[2]);
        return FieldDialogAnswer{r.point, r.field, r.invalidEdit};
    };
    EXPECT_EQ(RunFieldConsole(calc, in, out, &prompt), 1);
    // Two input lines give three prompts: one before each line and one before the read that finds
    // end of input. That last prompt is followed by a newline.
    EXPECT_EQ(prompt.str(), std::string(kFieldConsolePrompt) + kFieldConsolePrompt + kFieldConsolePrompt + "\n");
    const FieldDialogResult r = FieldDialogCalc(model, "0.5", "0.25", "-0.1");
    EXPECT_EQ(out.str(), r.field[0] + " " + r.field[1] + " " + r.field[2] + "\n" + "Z is not a number: \"y\"\n");
}

} // namespace
} // namespace kv::solver
