// The graph picture: tick labels and unit texts, the axis loops and their cap, the window
// layout, the axes of both styles and the curve on a recording surface, dragging texts, and
// the printed page's range and custom-sheet fitting.
#include "prepost/field/GraphDrawing.h"

#include "platform/draw/RecordingSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace kv;
using namespace kv::prepost;
using Kind = draw::Primitive::Kind;

namespace {

// A graph of values −3..7 over 0..0.1 m, with the axes AutoScaleAxis gives them: −5..10
// in steps of 2 (labels at −5, −3, …, 9, none at zero) and 0..0.1 in steps of 0.02.
GraphSettings sampleGraph()
{
    GraphSettings g;
    g.dataCount = 5;
    g.dataX = {0, 0, 0.025, 0.05, 0.075, 0.1};
    g.dataY = {0, -3, 0, 2, 7, 5};
    g.xMin = 0, g.xMax = 0.1, g.xStep = 0.02, g.xLabelStep = 0.02, g.xExponent = 2;
    g.yMin = -5, g.yMax = 10, g.yStep = 2, g.yLabelStep = 2, g.yExponent = 1;
    return g;
}

std::vector<std::string> texts(const draw::RecordingSurface& s)
{
    std::vector<std::string> out;
    for (const auto& p : s.primitives())
        if (p.kind == Kind::Text)
            out.push_back(p.text);
    return out;
}

std::size_t count(const draw::RecordingSurface& s, Kind kind, draw::Color colour)
{
    return static_cast<std::size_t>(std::count_if(s.primitives().begin(), s.primitives().end(), [&](const auto& p) {
        return p.kind == kind && p.pen.color == colour;
    }));
}

} // namespace

TEST(GraphTickLabel, writesTheValueByItsExponentAndReturnsThePowerShown)
{
    struct Case {
        const char* name;
        double value;
        std::int16_t exponent;
        const char* text;
        std::int16_t power;
    };
    const Case cases[] = {
        {"e5-scaled", 0.0003, 5, "30", -5},      {"e-4-scaled", 200000, -4, "20", 4},
        {"e1-one-decimal", 0.5, 1, "0.5", 0},    {"e-1-integer", 500, -1, "500", 0},
        {"e2-two-decimals", 0.25, 2, "0.25", 0}, {"e3-times-1000", 0.0012, 3, "1", -3},
        {"e0-negative", -3, 0, "-3", 0},         {"summed-near-zero", -1e-17, 1, "0.0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TickLabel l = tickLabel(c.value, c.exponent);
        EXPECT_EQ(l.text, c.text);
        EXPECT_EQ(l.power, c.power);
    }
}

TEST(GraphTickLabel, unitTextCarriesThePowerOnlyWhenThereIsOne)
{
    EXPECT_EQ(graphUnitText(-5, "m"), "[10^-5 m]");
    EXPECT_EQ(graphUnitText(4, "A/m"), "[10^4 A/m]");
    EXPECT_EQ(graphUnitText(-3, "T"), "[10^-3 T]");
    EXPECT_EQ(graphUnitText(0, "T"), "[T]");
}

TEST(GraphAxisMarks, stopAtTheEndAndAreCappedForATinyStep)
{
    EXPECT_EQ(axisMarks(-5, 2, 10), (std::vector<double>{-5, -3, -1, 1, 3, 5, 7, 9}));
    EXPECT_TRUE(axisMarks(0, 0, 1).empty());
    EXPECT_TRUE(axisMarks(0, -1, 1).empty());
    EXPECT_TRUE(axisMarks(0, 1, INFINITY).empty());
    // A step too small to change the running value would loop for ever without the cap.
    EXPECT_EQ(axisMarks(1, 1e-20, 2).size(), static_cast<std::size_t>(kMaxAxisMarks));
    EXPECT_EQ(axisMarks(0, 1e-9, 1).size(), static_cast<std::size_t>(kMaxAxisMarks));
}

TEST(GraphLayout, smallWindowIsEnlargedAndAxesSpanTheirTwips)
{
    const GraphFrameSize small = clampGraphFrame(4000, 3000);
    EXPECT_EQ(small.width, 5000);
    EXPECT_EQ(small.height, 4000);

    GraphSettings g = sampleGraph();
    layoutGraphAxes(g, {8745, 6495});
    EXPECT_NEAR(1500 * g.xFactor + g.xOffset, g.xMin, 1e-12);
    EXPECT_NEAR(7045 * g.xFactor + g.xOffset, g.xMax, 1e-12);
    EXPECT_NEAR(700 * g.yFactor + g.yOffset, g.yMax, 1e-9);
    EXPECT_NEAR(4995 * g.yFactor + g.yOffset, g.yMin, 1e-9);
    EXPECT_LT(g.yFactor, 0);

    // Default layout: the axis label starts 30 % along the axis, 6 % of the span below it.
    const draw::PointF x = graphTextPosition(g, GraphText::XLabel, 6495);
    EXPECT_NEAR(x.x, 0.03, 1e-12);
    EXPECT_NEAR(x.y, -5 - 0.06 * 15, 1e-12);
    // The caption keeps its distance from the bottom edge: 550 twips above it.
    const draw::PointF c = graphTextPosition(g, GraphText::Caption, 6495);
    EXPECT_NEAR((c.y - g.yOffset) / g.yFactor, 6495 - 550, 1e-6);
}

TEST(GraphPicture, gridStyleDrawsFrameGridLabelsAndTheCurve)
{
    GraphSettings g = sampleGraph();
    draw::RecordingSurface s(583, 433);
    const GraphUnitTexts units = drawGraph(s, g, {8745, 6495}, true);
    EXPECT_EQ(units.xUnit, "[m]");
    EXPECT_EQ(units.yUnit, "[A/m]");
    EXPECT_EQ(s.scaleLeft(), g.xOffset);
    EXPECT_NEAR(s.scaleHeight(), 6495 * g.yFactor, 1e-9);

    // Tick labels: six horizontal ones with two decimals, eight vertical ones, none at zero.
    const std::vector<std::string> want{"0.00", "0.02", "0.04", "0.06", "0.08", "0.10",
                                        "-5.0", "-3.0", "-1.0", "1.0",  "3.0",  "5.0", "7.0", "9.0"};
    EXPECT_EQ(texts(s), want);
    // Every vertical label ends at least a blank's width left of the axis line, however
    // wide its digits are in the font: the line must not cross its last digit.
    int vertical = 0;
    for (const auto& p : s.primitives())
        if (p.kind == Kind::Text && ++vertical > 6) {
            EXPECT_LE(p.points[0].x + s.textWidth(p.text), g.xMin - s.textWidth(" ") + 1e-12) << p.text;
        }
    // Curve: n − 1 dark red lines from point to point.
    EXPECT_EQ(count(s, Kind::Line, kGraphCurveColour), 4u);
    // Grid: 6 vertical lines (0 … 0.1) and 8 horizontal ones (−5 … 9), black.
    EXPECT_EQ(count(s, Kind::Line, draw::black), 14u);
    // Outer frame and axis frame.
    EXPECT_EQ(count(s, Kind::Rect, draw::black), 2u);
}

TEST(GraphPicture, boxStyleTicksAreTwoPercentOfTheOtherSpanAndPointInwards)
{
    GraphSettings g = sampleGraph();
    g.yMin = -1, g.yMax = 1, g.yStep = 0.5, g.yLabelStep = 0.5;
    g.axisStyle = 1;
    draw::RecordingSurface s(583, 433);
    drawGraph(s, g, {8745, 6495}, false);
    int lower = 0;
    for (const auto& p : s.primitives()) {
        if (p.kind != Kind::Line || p.pen.color != draw::black)
            continue;
        const auto a = p.points[0], b = p.points[1];
        if (a.x == b.x && std::fabs(a.y - (-1)) < 1e-6) {
            EXPECT_NEAR(b.y - a.y, 0.04, 1e-6);
            ++lower;
        }
    }
    EXPECT_EQ(lower, 6);
}

TEST(GraphPicture, unknownAxisStyleDrawsNoAxesButTheCurve)
{
    GraphSettings g = sampleGraph();
    g.axisStyle = 7;
    draw::RecordingSurface s(583, 433);
    drawGraph(s, g, {8745, 6495}, true);
    EXPECT_TRUE(texts(s).empty());
    EXPECT_EQ(count(s, Kind::Line, kGraphCurveColour), 4u);
    EXPECT_EQ(count(s, Kind::Rect, draw::black), 1u); // the outer frame only
}

TEST(GraphTextDrop, pressAndReleaseInPlaceKeepsEveryTextWhereItWas)
{
    GraphSettings g = sampleGraph();
    layoutGraphAxes(g, {8745, 6495});
    const auto before = g.labelLayout;
    const double gxo = 150, gyo = 60; // press point inside the text, twips
    for (GraphText t : kGraphTexts) {
        SCOPED_TRACE(static_cast<int>(t));
        const draw::PointF at = graphTextPosition(g, t, 6495);
        ASSERT_TRUE(dropGraphText(g, t, at.x + gxo * g.xFactor, at.y + gyo * g.yFactor, gxo, gyo, 6495));
        for (std::size_t i = 1; i < before.size(); ++i)
            EXPECT_NEAR(g.labelLayout[i], before[i], 1e-9) << i;
    }
}

TEST(GraphTextDrop, dropMovesOnlyTheDroppedTextAndRefusesEmptySpans)
{
    GraphSettings g = sampleGraph();
    layoutGraphAxes(g, {8745, 6495});
    // Drop the caption with its corner at layout twip (1000, 5000): 1495 above the bottom.
    ASSERT_TRUE(dropGraphText(g, GraphText::Caption, 1000 * g.xFactor + g.xOffset, 5000 * g.yFactor + g.yOffset, 0,
                              0, 6495));
    EXPECT_NEAR(g.labelLayout[11], 1000, 1e-6);
    EXPECT_NEAR(g.labelLayout[12], 1495, 1e-6);
    EXPECT_EQ(g.labelLayout[9], 120);

    // The Y label dropped at the axes' centre: fractions one half.
    ASSERT_TRUE(dropGraphText(g, GraphText::YLabel, 0.05, 2.5, 0, 0, 6495));
    EXPECT_NEAR(g.labelLayout[5], 0.5, 1e-12);
    EXPECT_NEAR(g.labelLayout[6], 0.5, 1e-12);

    const auto kept = g.labelLayout;
    g.xMax = g.xMin;
    EXPECT_FALSE(dropGraphText(g, GraphText::XUnit, 0.05, 2.5, 0, 0, 6495));
    g.xFactor = 0;
    EXPECT_FALSE(dropGraphText(g, GraphText::Title, 0.05, 2.5, 0, 0, 6495));
    EXPECT_EQ(g.labelLayout, kept);
}

TEST(GraphSheet, customBoxIsFittedToThePaperPairByPair)
{
    struct Case {
        const char* name;
        std::array<double, 4> box;
        std::vector<std::string> codes;
        std::array<double, 4> fitted;
    };
    const double pw = 11906, ph = 16838, k = 56.7;
    const Case cases[] = {
        {"fits", {15, 15, 160, 220}, {}, {15, 15, 160, 220}},
        // Both fit alone (8505 and 9072 twips) but not together: the margin gives way.
        {"left-and-width-together", {150, 15, 160, 220}, {"UK207"}, {(pw - 160 * k) / k, 15, 160, 220}},
        {"left-beyond", {250, 15, 160, 220}, {"UK205"}, {(pw - 160 * k) / k, 15, 160, 220}},
        {"width-beyond", {15, 15, 300, 220}, {"UK206"}, {15, 15, (pw - 15 * k) / k, 220}},
        {"both-beyond", {300, 15, 300, 220}, {"UK208"}, {0, 15, pw / k, 220}},
        {"zero-width", {20, 15, 0, 220}, {"UK209"}, {0, 15, pw / k, 220}},
        {"zero-height", {15, 40, 160, 0}, {"UK214"}, {15, 0, 160, ph / k}},
        {"both-pairs", {150, 15, 160, 400}, {"UK207", "UK211"}, {(pw - 160 * k) / k, 15, 160, (ph - 15 * k) / k}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<double, 4> box = c.box;
        const auto notices = fitGraphSheet(box, pw, ph);
        std::vector<std::string> codes;
        for (const auto& n : notices) {
            codes.push_back(n.code);
            EXPECT_EQ(n.caption, "印刷");
            EXPECT_TRUE(n.text.ends_with(" mmに設定します")) << n.text;
        }
        EXPECT_EQ(codes, c.codes);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(box[static_cast<std::size_t>(i)], c.fitted[static_cast<std::size_t>(i)], 1e-9) << i;
    }
    std::array<double, 4> box{150, 15, 160, 220};
    EXPECT_EQ(fitGraphSheet(box, pw, ph).front().text, "印刷サイズ＞用紙サイズ：左余白を49.9823633156966 mmに設定します");
}

TEST(GraphSheet, keepingTheAspectWidensTheNarrowerRangeAboutItsCentre)
{
    // A window 10000 × 5000 twips on paper 10000 × 10000: the vertical range doubles.
    const auto r = graphPageRange(1, {}, 0, 100, 50, -50, {10000, 5000}, 10000, 10000);
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->x1, 0);
    EXPECT_DOUBLE_EQ(r->x2, 100);
    EXPECT_DOUBLE_EQ(r->y1, 100);
    EXPECT_DOUBLE_EQ(r->y2, -100);
    // Custom: the window range lands on the paper from the margin for the box's size.
    const auto c = graphPageRange(2, {10, 20, 100, 50}, 0, 1, 0, -1, {8745, 6495}, 11906, 16838);
    ASSERT_TRUE(c);
    const double k = 56.7;
    EXPECT_NEAR(c->x1 + (c->x2 - c->x1) * (10 * k) / 11906, 0, 1e-12);
    EXPECT_NEAR(c->x1 + (c->x2 - c->x1) * (110 * k) / 11906, 1, 1e-12);
    EXPECT_NEAR(c->y1 + (c->y2 - c->y1) * (70 * k) / 16838, -1, 1e-12);
    EXPECT_FALSE(graphPageRange(3, {}, 0, 1, 0, 1, {8745, 6495}, 1, 1));
}

// A model's path as the caption, longer than the page is wide, and the title dragged off to
// the window's left: on paper both stay whole inside the printable area, the path broken
// into lines after its separators.
TEST(GraphPrint, textsStayWholeInsideThePrintableArea)
{
    GraphSettings g = sampleGraph();
    layoutGraphAxes(g, {8745, 6495});
    g.labelLayout[9] = -3000;  // the title's left edge, window twips
    std::string path;
    for (int i = 0; i < 12; ++i)
        path += "/長いフォルダ名 folder " + std::to_string(i);
    path += "/electromagnet.kdf";
    const std::array<std::string, 7> names{"磁場分布", path, "2026/01/02 Kavro PRE/POST", "Z", "Bz", "[m]", "[T]"};
    RecordingMessageSink notices;
    for (std::int16_t option : {0, 1}) {
        SCOPED_TRACE(option);
        g.sheetOption = option;
        draw::RecordingSurface page(4608, 6528, 1440.0 / 600);
        const GraphPaper paper{11906, 16838, 360, 360, 11520, 16320};
        printGraph(page, g, {8745, 6495}, paper, names, notices);
        std::string caption;
        for (const auto& p : page.primitives()) {
            if (p.kind != Kind::Text)
                continue;
            const double x = page.toDeviceX(p.points[0].x), y = page.toDeviceY(p.points[0].y);
            std::size_t lines = 0;
            for (std::size_t at = 0; at != std::string::npos; ++lines) {
                const std::size_t end = p.text.find('\n', at);
                const std::string line = p.text.substr(at, end == std::string::npos ? end : end - at);
                EXPECT_GE(x, -0.5) << line;
                EXPECT_LE(x + std::fabs(page.lengthToDeviceX(page.textWidth(line))), page.widthPx() + 0.5) << line;
                at = end == std::string::npos ? end : end + 1;
            }
            EXPECT_GE(y, -0.5) << p.text;
            EXPECT_LE(y, page.heightPx()) << p.text;
            if (p.text.find("electromagnet.kdf") != std::string::npos)
                caption = p.text;
        }
        // Every character of the path is printed, in order, the lines broken after a "/".
        std::string joined = caption;
        joined.erase(std::remove(joined.begin(), joined.end(), '\n'), joined.end());
        EXPECT_EQ(joined, path);
        EXPECT_NE(caption.find("/\n"), std::string::npos) << caption;
    }
}

TEST(GraphPrint, printsTheSevenTextsAxesAndCurveOrFailsForAnUnknownSheetOption)
{
    GraphSettings g = sampleGraph();
    layoutGraphAxes(g, {8745, 6495});
    const std::array<std::string, 7> names{"T", "C", "K", "X", "H", "[m]", "[A/m]"};
    RecordingMessageSink notices;
    draw::RecordingSurface page(4800, 6800, 1440.0 / 600);
    const GraphPaper paper{11906, 16838, 360, 360, 11520, 16320};
    printGraph(page, g, {8745, 6495}, paper, names, notices);
    const std::vector<std::string> printed = texts(page);
    ASSERT_GE(printed.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(printed.begin(), printed.begin() + 7),
              std::vector<std::string>(names.begin(), names.end()));
    EXPECT_EQ(count(page, Kind::Line, kGraphCurveColour), 4u);
    for (const auto& p : page.primitives()) {
        if (p.kind == Kind::Line) {
            EXPECT_EQ(p.pen.widthPx, 3);
        }
    }
    EXPECT_TRUE(notices.messages.empty());

    g.sheetOption = 5;
    draw::RecordingSurface other(4800, 6800, 1440.0 / 600);
    EXPECT_THROW(printGraph(other, g, {8745, 6495}, paper, names, notices), GraphPrintError);
    EXPECT_TRUE(other.primitives().empty());
}

TEST(GraphTextPlace, movesTheShortestWayToAFreePlaceUpOrDownBeforeSideways)
{
    const BoxPx window{0, 0, 200, 100};
    const BoxPx text{50, 40, 80, 52};  // 30 x 12
    struct Case {
        const char* name;
        std::vector<BoxPx> taken;
        BoxPx room;
        double left, top;  ///< where the text ends up
    };
    const Case cases[] = {
        {"nothing in the way", {{0, 0, 10, 10}}, window, 50, 40},
        {"a label under its foot: up", {{60, 50, 70, 60}}, window, 50, 36},
        {"a line through its head: down", {{0, 39, 200, 39}}, window, 50, 41},
        {"a band across it, no room above: below", {{0, 35, 200, 50}, {0, 20, 200, 20}}, window, 50, 52},
        {"a column through it: sideways, left first", {{60, 0, 70, 100}}, window, 28, 40},
        {"the room's top edge: down", {{0, 52, 200, 52}}, {0, 40, 200, 100}, 50, 54},
        {"hemmed in beyond reach: stays", {{0, 0, 200, 100}}, window, 50, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BoxPx b = freePlace(text, c.taken, c.room, 1, 1, 30).value_or(text);
        EXPECT_DOUBLE_EQ(b.left, c.left);
        EXPECT_DOUBLE_EQ(b.top, c.top);
        EXPECT_DOUBLE_EQ(b.right - b.left, 30);
        EXPECT_DOUBLE_EQ(b.bottom - b.top, 12);
    }
}

// The search against the plain walk it shortens: every move of each ring of growing distance,
// the least sideways part first, left before right and up before down, on random boxes.
TEST(GraphTextPlace, findsWhatTryingEveryMoveRingByRingFinds)
{
    const auto walk = [](const BoxPx& box, const std::vector<BoxPx>& taken, const BoxPx& room, double gap,
                         double step, int reach) -> std::optional<BoxPx> {
        for (int d = 0; d <= reach; ++d)
            for (int side = 0; side <= d; ++side)
                for (const int sx : {-1, 1})
                    for (const int sy : {-1, 1}) {
                        const double dx = sx * side * step, dy = sy * (d - side) * step;
                        const BoxPx b{box.left + dx, box.top + dy, box.right + dx, box.bottom + dy};
                        const bool inside =
                            b.left >= room.left && b.top >= room.top && b.right <= room.right && b.bottom <= room.bottom;
                        const bool clear = std::none_of(taken.begin(), taken.end(), [&](const BoxPx& t) {
                            return b.left - gap <= t.right && t.left <= b.right + gap && b.top - gap <= t.bottom &&
                                   t.top <= b.bottom + gap;
                        });
                        if (inside && clear)
                            return b;
                    }
        return std::nullopt;
    };
    unsigned seed = 12345;
    const auto next = [&](double lo, double hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + (hi - lo) * ((seed >> 8) % 10000) / 10000.0;
    };
    int found = 0;
    for (int n = 0; n < 400; ++n) {
        const BoxPx room{next(0, 40), next(0, 40), next(120, 200), next(80, 160)};
        const double x = next(0, 150), y = next(0, 120);
        const BoxPx box{x, y, x + next(5, 60), y + next(5, 20)};
        std::vector<BoxPx> taken;
        for (int i = 0, count = int(next(0, 25)); i < count; ++i) {
            const double tx = next(-10, 200), ty = next(-10, 160);
            taken.push_back(next(0, 1) < 0.3 ? BoxPx{tx, ty, tx + next(0, 150), ty}   // a line
                                             : BoxPx{tx, ty, tx + next(0, 40), ty + next(0, 30)});
        }
        const double gap = n % 3 == 0 ? 0 : n % 3 == 1 ? 1 : 3;
        const double step = n % 2 == 0 ? 1 : 0.75;
        const int reach = n % 5 == 0 ? 20 : 80;
        SCOPED_TRACE(n);
        const auto want = walk(box, taken, room, gap, step, reach);
        const auto got = freePlace(box, taken, room, gap, step, reach);
        ASSERT_EQ(got.has_value(), want.has_value());
        if (want) {
            ++found;
            EXPECT_DOUBLE_EQ(got->left, want->left);
            EXPECT_DOUBLE_EQ(got->top, want->top);
        }
    }
    EXPECT_GT(found, 100);
    EXPECT_LT(found, 390);
}

namespace {

bool apart(const BoxPx& a, const BoxPx& b, double gap)
{
    return a.right + gap < b.left || b.right + gap < a.left || a.bottom + gap < b.top || b.bottom + gap < a.top;
}

} // namespace

// The vertical unit in the window at its start size, as wide as the band left of the axis
// allows with three pixels clear of the outer frame, the tick labels and the axis, with one,
// and wider still: it moves between the tick labels, never onto the plot, and crosses the
// frame only when it must. The horizontal texts never stand in the row of tick labels.
TEST(GraphTextPlace, axisTextsKeepOffThePlotAndCrossTheFrameOnlyWhenTheyMust)
{
    GraphSettings g;
    g.dataCount = 2;
    g.dataX = {0, 0, 0.1};
    g.dataY = {0, 33000, 500};
    g.xMin = -0.01, g.xMax = 0.11, g.xStep = g.xLabelStep = 0.02, g.xExponent = 3;
    g.yMin = 0, g.yMax = 50000, g.yStep = g.yLabelStep = 10000, g.yExponent = -3;
    draw::RecordingSurface s(581, 429);
    drawGraph(s, g, {8745, 6495}, true);
    const auto gx = [&](double t) { return t * g.xFactor + g.xOffset; };
    const auto gy = [&](double t) { return t * g.yFactor + g.yOffset; };
    const std::array<BoxPx, 4> frame = rectangleEdgesPx(s, gx(500), gy(6495 - 1000), gx(8745 - 1500), gy(500));
    const std::array<BoxPx, 4> edges = rectangleEdgesPx(s, g.xMin, g.yMin, g.xMax, g.yMax);
    const BoxPx plot{edges[0].left, edges[0].top, edges[1].right, edges[1].bottom};
    const std::vector<BoxPx> ticks = tickLabelBoxes(s, horizontalAxis(g), verticalAxis(g));
    double tickLeft = plot.left, xTickBottom = 0;
    for (const BoxPx& t : ticks) {
        tickLeft = std::min(tickLeft, t.left);
        if (t.top > plot.bottom)
            xTickBottom = std::max(xTickBottom, t.bottom);
    }
    const double band = plot.left - frame[2].left;  // outer frame's left line to the axis

    const std::string unit = "[10^3 A/m]";
    const double width9 = s.textWidth(unit) / s.scaleWidth() * s.widthPx();
    struct Case {
        const char* name;
        double width;        ///< of the unit, pixels
        double frameGap;     ///< it keeps more than this from the frame's lines
        bool overLine;
    };
    const Case cases[] = {
        {"three pixels clear", band - 3 - 3 - 2, 3, false},
        {"one pixel clear", band - 1 - 1 - 2, 1, false},
        {"wider than the band", band + 4, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::array<std::string, 4> names{"Z", "[10^-3 m]", "Hz", unit};
        std::array<draw::Font, 4> fonts;
        fonts[3].sizePt = 9 * c.width / width9;
        const BoxPx room{0, 0, 500, 429};
        const auto places =
            clearAxisTextPlaces(s, g, 6495, names, fonts, {}, {frame.begin(), frame.end()}, room, 1);
        std::array<BoxPx, 4> boxes;
        for (std::size_t i = 0; i < 4; ++i) {
            const draw::Font before = s.font;
            s.font = fonts[i];
            boxes[i] = textBoxPx(s, places[i].at.x, places[i].at.y, names[i]);
            s.font = before;
        }
        const BoxPx& u = boxes[3];
        EXPECT_NEAR(u.right - u.left, c.width, 0.5);
        EXPECT_EQ(places[3].overLine, c.overLine);
        for (std::size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(names[i]);
            EXPECT_TRUE(apart(boxes[i], plot, 1)) << "on the plot";
            for (const BoxPx& t : ticks)
                EXPECT_TRUE(apart(boxes[i], t, 1)) << "on a tick label";
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_TRUE(apart(boxes[i], boxes[j], 1)) << "on " << names[j];
        }
        // The Y texts stand left of the plot and within its height; the X texts under the
        // row of tick labels.
        for (const BoxPx& y : {boxes[2], u}) {
            EXPECT_LT(y.right, plot.left);
            EXPECT_GE(y.top, plot.top);
            EXPECT_LE(y.bottom, plot.bottom);
        }
        EXPECT_GT(boxes[0].top, xTickBottom);
        EXPECT_GT(boxes[1].top, xTickBottom);
        if (c.overLine) {
            EXPECT_LT(u.left, frame[2].left);
            EXPECT_GT(u.right, frame[2].left);
        } else {
            for (const BoxPx& f : frame)
                EXPECT_TRUE(apart(u, f, c.frameGap)) << c.frameGap << " px from the frame";
        }
    }
}
