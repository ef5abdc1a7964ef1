// The solver window's content: slot layout of the stage display, the progress bar's
// single-precision scale and the iteration line.
#include "Solver/modelfile/NumberFields.h"
#include "Solver/program/StatusBoard.h"

#include <gtest/gtest.h>

using namespace kv::solver;

namespace {

struct TestBoard : BoardDisplay {
    using BoardDisplay::BoardDisplay;
    void showMessage(const std::string&) override {}
};

TEST(NumberFields, FortranStyleFields)
{
    EXPECT_EQ(FixedField(0.5, 10, 2), "       .50");
    EXPECT_EQ(FixedField(12.3456, 10, 2), "     12.35");
    EXPECT_EQ(FixedField(0.00001, 12, 6), "     .000010");
    EXPECT_EQ(FixedField(-0.5, 6, 2), "  -.50");
    EXPECT_EQ(FixedField(0.001234, 9, 6), "  .001234");
    EXPECT_EQ(FixedField(123456.0, 5, 2), "*****");
    EXPECT_EQ(ExponentField(1.5, 12, 5), "  .15000E+01");
    EXPECT_EQ(ExponentField(-0.0025, 12, 5), " -.25000E-02");
    EXPECT_EQ(ExponentField(0.0, 12, 5), "  .00000E+00");
    EXPECT_EQ(ExponentField(1.234567, 16, 6), "     .123457E+01");
    EXPECT_EQ(ExponentField(9.999996, 12, 5), "  .10000E+02");
    EXPECT_EQ(IntField(123, 5), "  123");
}

TEST(StatusBoard, ProgressBarEndsOnePixelShortWithThreeItems)
{
    StatusBoard board(false);
    board.stageProgress(2, 3);
    for (long k = 1; k <= 3; ++k)
        board.progressStep(k);
    const BoardSnapshot s = board.snapshot();
    EXPECT_TRUE(s.barShown);
    EXPECT_EQ(s.barEnd, 399);
    EXPECT_EQ(s.lines[2].text, "静磁場の計算");
    EXPECT_EQ(s.lines[2].y, 32);
    board.stageProgress(0, 3);
    EXPECT_FALSE(board.snapshot().barShown);
    EXPECT_EQ(board.snapshot().lines[2].length, 0);
}

TEST(StatusBoard, ZeroTotalDrawsNothing)
{
    StatusBoard board(true);
    board.stageProgress(3, 0);
    const BoardSnapshot s = board.snapshot();
    EXPECT_FALSE(s.barShown);
    EXPECT_EQ(s.lines[19].length, 0);
}

TEST(BoardDisplay, DetailedDisplayLaysOutBannerListSummaryAndTimes)
{
    TestBoard d(true);
    d.writeBanner(LocalTime{2026, 12, 3, 14, 5, 7});
    StageRows rows{0, 1, 0, 0, 0, 2, 0, 0, 3}; // moments skipped, flux and total force listed
    d.showStageList(rows);
    d.showModelSummary(ModelCounts{27, 8, 6, 2, 1, 18});
    d.markStage(5, false, 0.0, rows);
    BoardSnapshot s = d.board().snapshot();
    EXPECT_EQ(s.layout.height, 272);
    EXPECT_EQ(s.layout.buttonX, 288);
    EXPECT_EQ(s.lines[1].text, "  KAVRO MOMENT 12/ 3/2026 14: 5: 7");
    EXPECT_EQ(s.lines[1].x, 62);
    EXPECT_EQ(s.lines[1].colour, kBlue);
    EXPECT_EQ(s.lines[2].text, "計算時間(s)");
    EXPECT_EQ(s.lines[2].length, 11);
    EXPECT_EQ(s.lines[3].colour, kBlack) << "stage 1 redrawn in black by the list";
    EXPECT_EQ(s.lines[7].y, (2 + 2) * 16) << "flux density in row 2";
    EXPECT_EQ(s.lines[7].colour, kRed) << "a running stage is red";
    EXPECT_EQ(s.lines[15].text, "計算中");
    EXPECT_EQ(s.lines[10].y, (3 + 2) * 16);
    EXPECT_EQ(s.lines[30].text, "   27 ");
    EXPECT_EQ(s.lines[34].y, 112);
    d.markStage(5, true, 0.5, rows);
    s = d.board().snapshot();
    EXPECT_EQ(s.lines[15].text, "       .50");
    EXPECT_EQ(s.lines[7].colour, kBlack);

    d.showIterationHeader(1);
    d.showIteration(12, 0.001234);
    s = d.board().snapshot();
    EXPECT_EQ(s.lines[21].text, "    12");
    EXPECT_EQ(s.lines[24].text, "  .001234");
    EXPECT_EQ(s.lines[20].text, "繰り返し計算");
    d.showIterationHeader(0);
    s = d.board().snapshot();
    for (int slot = 20; slot <= 24; ++slot)
        EXPECT_EQ(s.lines[static_cast<std::size_t>(slot)].length, 0);
}

TEST(BoardDisplay, PlainDisplayOnlyBannerAndProgress)
{
    TestBoard d(false);
    d.writeBanner(LocalTime{2026, 1, 2, 3, 4, 5});
    StageRows rows{0, 1, 2, 3, 4, 0, 0, 0, 0};
    d.showStageList(rows);
    d.showModelSummary(ModelCounts{1, 1, 1, 0, 0, 3});
    d.markStage(2, false, 0.0, rows);
    const BoardSnapshot s = d.board().snapshot();
    EXPECT_EQ(s.layout.height, 128);
    EXPECT_EQ(s.lines.size(), 3u);
    EXPECT_EQ(s.lines[2].length, 0);
}

} // namespace
