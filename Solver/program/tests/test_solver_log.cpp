// The solver log, section by section: fixed headings, number formats, the force-range
// blocks, materials by where their data came from, and column alignment by display width.
#include "Solver/program/SolverLog.h"

#include "platform/text/Cp932.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace kv::solver;

namespace {

// Binary mode does no newline translation, so a stray carriage return would stay in a line and
// fail the exact comparisons.
std::vector<std::string> lines(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

bool hasLine(const std::vector<std::string>& ls, const std::string& line)
{
    return std::find(ls.begin(), ls.end(), line) != ls.end();
}

/// Index of the first line equal to `line`; -1 when none.
long indexOf(const std::vector<std::string>& ls, const std::string& line)
{
    // The iterator difference gives the position, and -1 means no match.
    const auto it = std::find(ls.begin(), ls.end(), line);
    return it == ls.end() ? -1 : it - ls.begin();
}

// Entries are indexed from 1, so entry 0 is unused. Names are padded to 20 bytes. Elements use
// materials 3, 3 and 5, which leaves material 7 with no elements. The magnetic targets include 9,
// which matches no entry.
ComModul sampleModel()
{
    ComModul m;
    m.materials.materialCount = 3;
    m.materials.entry.resize(4);
    m.materials.entry[1] = {3, kv::text::utf8ToCp932("電磁鋼板") + std::string(12, ' '), 4};
    m.materials.entry[2] = {5, "AIR                 ", 1};
    m.materials.entry[3] = {7, "UNUSED              ", 1};
    m.materials.standardMaterialPath = "/opt/kv/bin/STANDARD.KMF";
    m.materialFilePaths = {"/data/extra.kmf"};
    m.elements.elementCount = 3;
    m.elements.element.resize(4);
    m.elements.element[1].material = 3;
    m.elements.element[2].material = 3;
    m.elements.element[3].material = 5;
    m.sources.magnetCount = 1;
    m.sources.magnet = {{}, {1.5, -0.0025, 0.0}};
    m.analysis.linearOn = 1;
    m.analysis.total.mode = 1;
    m.analysis.total.targetIds = {1, 2, 3};
    m.analysis.magnetic.mode = 2;
    m.analysis.magnetic.targetIds = {5, 3, 9};
    m.analysis.magnetic.sourceMode = 2;
    m.analysis.surfaceDivisionCount = 4;
    return m;
}

// Each test writes its own log, named after the test, under KV_TEST_TMP/log.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = fs::path(KV_TEST_TMP) / "log" / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".LOG");
        fs::create_directories(path.parent_path());
    }
    fs::path path;
};

// The material message, written between banner and summary, appears in that position with a
// leading blank.
TEST_F(LogTest, BannerSummaryAndMessagesInRunOrder)
{
    SolverLog log;
    ASSERT_TRUE(log.open(path.string()));
    log.writeBanner(LocalTime{2026, 12, 3, 14, 5, 7});
    log.writeMaterialMessage("UA303  材質データファイルABC.KMFが開けません");
    log.writeModelSummary(ModelCounts{27, 8, 6, 2, 1, 18});
    log.close();
    const auto ls = lines(path);
    const std::vector<std::string> expected{
        "", "", "          KAVRO MOMENT", "", "  磁気モーメント法 ", "        三次元磁場解析プログラム", "", "",
        "  Started at 12/ 3/2026 14: 5: 7", "", "", "",
        " UA303  材質データファイルABC.KMFが開けません", "", "",
        "", "",
        "          節点数             =    27",
        "          要素数             =     8",
        "            磁性体           =     6",
        "            非磁性体         =     2",
        "            永久磁石         =     1",
        "", ""};
    EXPECT_EQ(ls, expected);
}

TEST_F(LogTest, ReportSections)
{
    const ComModul m = sampleModel();
    LogReport r;
    r.model = &m;
    // Stage times print with two decimals and no leading zero: 0.5 gives .50, 12.3456 gives 12.35,
    // and the total 12.8456 gives 12.85.
    r.materials.source = {-1, 0, 1, -1};
    r.materials.standardPath = m.materials.standardMaterialPath;
    r.stageTime = {0, 0.5, 12.3456, 0, 0, 0, 0, 0, 0};
    r.totalTime = 12.8456;
    SolverLog log;
    ASSERT_TRUE(log.open(path.string()));
    log.writeReport(r);
    log.close();
    const auto ls = lines(path);
    EXPECT_TRUE(hasLine(ls, " *** 解析条件 ***   磁気モーメント計算 ： 線型計算            "));
    for (const char* l : {" 力計算           ： On", " 電磁力計算       ： Off", " 磁気力計算       ： On", " 磁束密度計算     ： Off"})
        EXPECT_TRUE(hasLine(ls, l)) << l;
    // Force ranges: groups listed, material names by id (unknown ids left out), division count.
    const long total = indexOf(ls, "  力の計算範囲   ： グループ");
    ASSERT_GT(total, 0);
    // The range block is preceded by a line holding a single blank.
    EXPECT_EQ(ls[static_cast<std::size_t>(total - 1)], " ");
    EXPECT_EQ(ls[static_cast<std::size_t>(total + 1)], "       1      2      3");
    const long magnetic = indexOf(ls, "磁気力の計算範囲 ： 材質");
    ASSERT_GT(magnetic, 0);
    // Names follow the target list order (5, then 3). Id 9 has no material entry and gets no line.
    EXPECT_EQ(ls[static_cast<std::size_t>(magnetic + 1)], " " + kv::text::padToWidth("AIR", 40));
    EXPECT_EQ(ls[static_cast<std::size_t>(magnetic + 2)], " " + kv::text::padToWidth("電磁鋼板", 40));
    EXPECT_EQ(ls[static_cast<std::size_t>(magnetic + 3)], " ");
    EXPECT_EQ(ls[static_cast<std::size_t>(magnetic + 4)], "  磁場の発生源   ： 全材質");
    EXPECT_EQ(ls[static_cast<std::size_t>(magnetic + 6)], "      磁気力計算の表面分割数 ：      4");
    // The em force is off in the sample, so its range block is absent.
    EXPECT_EQ(indexOf(ls, "電磁力の計算範囲 ： 全グループ"), -1) << "no block for a force that is off";
    // Materials used: only those elements use, aligned by display width.
    EXPECT_TRUE(hasLine(ls, " " + kv::text::padToWidth("電磁鋼板", 40) + std::string(10, ' ') + "     2 要素"));
    EXPECT_TRUE(hasLine(ls, "      /opt/kv/bin/STANDARD.KMF  (標準材質ファイル)"));
    EXPECT_TRUE(hasLine(ls, "      /data/extra.kmf"));
    // Material 7 is used by no element, so it is not listed.
    EXPECT_EQ(indexOf(ls, " " + kv::text::padToWidth("UNUSED", 40) + std::string(10, ' ') + "     0 要素"), -1);
    // Initial magnetisation in exponent fields; no currents.
    EXPECT_TRUE(hasLine(ls, "          1       .15000E+01      -.25000E-02       .00000E+00"));
    EXPECT_TRUE(hasLine(ls, "    強制電流は定義されていません"));
    EXPECT_EQ(indexOf(ls, " *** 収束過程 ***"), -1);
    // Stage times: 20 columns of label, five blanks, F10.2.
    auto timeLine = [](const char* label, const char* field) { return kv::text::padToWidth(label, 20) + "     " + field; };
    EXPECT_TRUE(hasLine(ls, timeLine("モデルの読み込み", "       .50")));
    EXPECT_TRUE(hasLine(ls, timeLine("静磁場の計算", "     12.35")));
    EXPECT_TRUE(hasLine(ls, timeLine("その他", "       .00")));
    // The total line is checked by display width rather than byte length, because its label is
    // wide text: 20 + 5 + 10 = 35.
    EXPECT_EQ(kv::text::displayWidth(timeLine("合計", "     12.85")), 20u + 5 + 10);
    EXPECT_EQ(ls.back(), timeLine("合計", "     12.85"));
}

// Clearing the analysis turns every force off. sourceMode alone does not produce a source line.
TEST_F(LogTest, AllPostProcessingOffWritesNoRangesAndDiscardRemovesTheFile)
{
    ComModul m = sampleModel();
    m.analysis = {};
    m.analysis.skipMomentsOn = 1;
    m.analysis.magnetic.sourceMode = 2; // without a force switched on, no range section at all
    LogReport r;
    r.model = &m;
    SolverLog log;
    ASSERT_TRUE(log.open(path.string()));
    log.writeReport(r);
    log.close();
    const auto ls = lines(path);
    EXPECT_TRUE(hasLine(ls, " *** 解析条件 ***   磁気モーメント計算 ： スキップ            "));
    EXPECT_EQ(indexOf(ls, "      磁気力計算の表面分割数 ：      4"), -1);
    for (const auto& l : ls)
        EXPECT_EQ(l.find("発生源"), std::string::npos) << l;

    // Reopening the same path and discarding it removes the file.
    SolverLog again;
    ASSERT_TRUE(again.open(path.string()));
    again.discard();
    EXPECT_FALSE(fs::exists(path));
}

} // namespace
