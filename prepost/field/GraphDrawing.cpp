#include "prepost/field/GraphDrawing.h"

#include "platform/text/Numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace kv::prepost {
namespace {

constexpr double kTwipsPerMm = 56.7;

// Coordinates reach the surface in single precision, as the window's drawing calls take them.
double single(double v) { return static_cast<double>(static_cast<float>(v)); }

void line(draw::Surface& s, double x1, double y1, double x2, double y2)
{
    s.line(single(x1), single(y1), single(x2), single(y2));
}

// Text extents with the sign of the scale: with values growing upwards a height is negative,
// so "half a line below" is written as + 0.5 × height, as in the layout rules.
double signedTextHeight(const draw::Surface& s, std::string_view t)
{
    const double h = s.textHeight(t);
    return s.scaleHeight() < 0 ? -h : h;
}
double signedTextWidth(const draw::Surface& s, std::string_view t)
{
    const double w = s.textWidth(t);
    return s.scaleWidth() < 0 ? -w : w;
}

// Width of one line of text in device pixels.
double lineWidthPx(const draw::Surface& s, std::string_view line)
{
    return std::fabs(s.lengthToDeviceX(s.textWidth(line)));
}

// Length in bytes of the UTF-8 character that starts with byte `c`.
std::size_t utf8Length(unsigned char c) { return c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1; }

// Prints a text with its top-left corner at (x, y), kept whole on the surface: moved in from
// an edge it would cross, and broken into lines where it is wider than the surface.
void printInside(draw::Surface& s, double x, double y, std::string_view text)
{
    const std::vector<std::string> lines = graphTextLines(s, text, s.widthPx());
    double widest = 0;
    std::string joined;
    for (const std::string& l : lines) {
        widest = std::max(widest, lineWidthPx(s, l));
        joined += (joined.empty() ? "" : "\n") + l;
    }
    const double lineHeightPx = std::fabs(s.toDeviceY(s.scaleTop() + s.textHeight("X")) - s.toDeviceY(s.scaleTop()));
    const double heightPx = lineHeightPx * static_cast<double>(lines.size());
    const double px = std::clamp(s.toDeviceX(x), 0.0, std::max(0.0, s.widthPx() - widest));
    const double py = std::clamp(s.toDeviceY(y), 0.0, std::max(0.0, s.heightPx() - heightPx));
    s.currentX = s.toUserX(px);
    s.currentY = s.toUserY(py);
    s.print(joined);
}

// A tick label's text and its top-left corner (user units), as the axes routines write it.
struct PlacedLabel {
    std::string text;
    double x = 0, y = 0;
    std::int16_t power = 0;
};

// The values an axis labels: from its first label by its label step up to its maximum, a
// rounding beyond it included.
std::vector<double> labelMarks(const GraphAxisSpec& a)
{
    return axisMarks(a.labelStart, a.labelStep, a.maximum + 0.001 * a.labelStep);
}

// The labels of both axes, horizontal ones first, placed as the surface measures them.
std::vector<PlacedLabel> tickLabelPlaces(const draw::Surface& s, const GraphAxisSpec& x, const GraphAxisSpec& y)
{
    std::vector<PlacedLabel> out;
    const double blankHeight = signedTextHeight(s, " ");
    const double blankWidth = signedTextWidth(s, " ");
    for (double v : labelMarks(x)) {
        const TickLabel l = tickLabel(v, x.exponent);
        out.push_back({l.text, v - 0.5 * signedTextWidth(s, l.text), y.minimum + 0.5 * blankHeight, l.power});
    }
    for (double v : labelMarks(y)) {
        // Centred 2.6 blanks left of the axis, or further left when the label is so wide in
        // this font that the axis line would cross its last digit.
        const TickLabel l = tickLabel(v, y.exponent);
        const double halfWidth = 0.5 * signedTextWidth(s, l.text);
        const double offset = std::fabs(blankWidth + halfWidth) > std::fabs(2.6 * blankWidth) ? blankWidth + halfWidth
                                                                                             : 2.6 * blankWidth;
        out.push_back({l.text, x.minimum - offset - halfWidth, v - 0.5 * blankHeight, l.power});
    }
    return out;
}

// Labels of both axes; returns the powers of the last label of each.
TickPowers drawTickLabels(draw::Surface& s, const GraphAxisSpec& x, const GraphAxisSpec& y)
{
    TickPowers powers;
    const std::vector<PlacedLabel> labels = tickLabelPlaces(s, x, y);
    const std::size_t horizontal = labelMarks(x).size();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        // Printing a text moves the current x back to the scale's left edge, so every label
        // sets both.
        s.currentX = labels[i].x;
        s.currentY = labels[i].y;
        s.print(labels[i].text);
        (i < horizontal ? powers.x : powers.y) = labels[i].power;
    }
    return powers;
}

void drawCurve(draw::Surface& s, const GraphSettings& g)
{
    const std::int32_t n = g.dataCount;
    if (n < 1 || g.dataX.size() <= static_cast<std::size_t>(n) || g.dataY.size() <= static_cast<std::size_t>(n))
        return;
    s.foreColor = kGraphCurveColour;
    s.currentX = single(g.dataX[1]);
    s.currentY = single(g.dataY[1]);
    for (std::int32_t i = 2; i <= n; ++i)
        s.lineTo(single(g.dataX[static_cast<std::size_t>(i)]), single(g.dataY[static_cast<std::size_t>(i)]));
    s.foreColor = draw::black;
}

TickPowers drawAxesOfStyle(draw::Surface& s, const GraphSettings& g)
{
    if (g.axisStyle == 0)
        return drawGridAxes(s, horizontalAxis(g), verticalAxis(g));
    if (g.axisStyle == 1)
        return drawBoxAxes(s, horizontalAxis(g), verticalAxis(g));
    return {};
}

std::string sheetNumber(double v) { return text::generalDouble(v); }

CodedMessage sheetNotice(const char* code, const std::string& fixed, double value)
{
    return {code, fixed + sheetNumber(value) + " mmに設定します", "印刷"};
}

// One pair (margin, size) against one paper dimension; the codes of the four "too big" rows
// and of the zero size are given in order.
void fitPair(double& margin, double& size, double paper, const std::array<const char*, 5>& codes,
             const std::array<const char*, 5>& texts, std::vector<CodedMessage>& out)
{
    const double k = kTwipsPerMm;
    if ((margin + size) * k > paper) {
        const double m = margin * k, z = size * k;
        if (m > paper && z < paper) {
            margin = (paper - z) / k;
            out.push_back(sheetNotice(codes[0], texts[0], margin));
        } else if (m < paper && z > paper) {
            size = (paper - m) / k;
            out.push_back(sheetNotice(codes[1], texts[1], size));
        } else if (m < paper && z < paper) {
            margin = (paper - z) / k;
            out.push_back(sheetNotice(codes[2], texts[2], margin));
        } else if (m > paper && z > paper) {
            margin = 0;
            size = paper / k;
            out.push_back(sheetNotice(codes[3], texts[3], size));
        }
    }
    if (size == 0) {
        margin = 0;
        size = paper / k;
        out.push_back(sheetNotice(codes[4], texts[4], size));
    }
}

} // namespace

GraphAxisSpec horizontalAxis(const GraphSettings& g)
{
    return {g.xMin, g.xMax, g.xStep, g.xMin, g.xLabelStep, g.xMin, g.xExponent};
}

GraphAxisSpec verticalAxis(const GraphSettings& g)
{
    return {g.yMin, g.yMax, g.yStep, g.yMin, g.yLabelStep, g.yMin, g.yExponent};
}

std::vector<double> axisMarks(double start, double step, double last)
{
    std::vector<double> marks;
    if (!(step > 0) || !std::isfinite(start) || !std::isfinite(step) || !std::isfinite(last))
        return marks;
    for (double v = start; v <= last && static_cast<int>(marks.size()) < kMaxAxisMarks; v += step)
        marks.push_back(v);
    return marks;
}

TickLabel tickLabel(double value, std::int16_t exponent)
{
    TickLabel label;
    double shown = value;
    int decimals = 0;
    if (exponent < -2 || exponent > 2) {
        shown = value * std::pow(10.0, exponent);
        label.power = static_cast<std::int16_t>(-exponent);
    } else if (exponent == 1) {
        decimals = 1;
    } else if (exponent == 2) {
        decimals = 2;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, shown);
    label.text = buf;
    // A running value that lands a hair below zero must not show as "-0".
    if (label.text.front() == '-' && label.text.find_first_not_of("-0.") == std::string::npos)
        label.text.erase(0, 1);
    return label;
}

std::string graphUnitText(std::int16_t power, const std::string& unit)
{
    std::string s = "[";
    if (power != 0)
        s += "10^" + std::to_string(power) + " ";
    return s + unit + "]";
}

TickPowers drawGridAxes(draw::Surface& s, const GraphAxisSpec& x, const GraphAxisSpec& y)
{
    s.foreColor = draw::black;
    s.box(single(x.minimum), single(y.minimum), single(x.maximum), single(y.maximum));
    for (double v : axisMarks(x.gridStart, x.gridStep, x.maximum))
        line(s, v, y.minimum, v, y.maximum);
    for (double v : axisMarks(y.gridStart, y.gridStep, y.maximum))
        line(s, x.minimum, v, x.maximum, v);
    return drawTickLabels(s, x, y);
}

TickPowers drawBoxAxes(draw::Surface& s, const GraphAxisSpec& x, const GraphAxisSpec& y)
{
    s.foreColor = draw::black;
    s.box(single(x.minimum), single(y.minimum), single(x.maximum), single(y.maximum));
    const double dy = 0.02 * (y.maximum - y.minimum);
    for (double v : axisMarks(x.gridStart, x.gridStep, x.maximum)) {
        line(s, v, y.minimum, v, y.minimum + dy);
        line(s, v, y.maximum - dy, v, y.maximum);
    }
    const double dx = 0.02 * (x.maximum - x.minimum);
    for (double v : axisMarks(y.gridStart, y.gridStep, y.maximum)) {
        line(s, x.minimum, v, x.minimum + dx, v);
        line(s, x.maximum - dx, v, x.maximum, v);
    }
    return drawTickLabels(s, x, y);
}

std::vector<std::string> graphTextLines(const draw::Surface& s, std::string_view text, double widthPx)
{
    std::vector<std::string> lines{std::string()};
    std::size_t breakAfter = std::string::npos;  // in the line being built
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = std::min(utf8Length(static_cast<unsigned char>(text[i])), text.size() - i);
        const std::string_view ch = text.substr(i, n);
        i += n;
        std::string& line = lines.back();
        if (!line.empty() && lineWidthPx(s, line + std::string(ch)) > widthPx) {
            std::string rest;
            if (breakAfter != std::string::npos && breakAfter < line.size()) {
                rest = line.substr(breakAfter);
                line.erase(breakAfter);
            }
            lines.push_back(rest);
            breakAfter = std::string::npos;
        }
        lines.back() += ch;
        if (ch == "/" || ch == "\\" || ch == " ")
            breakAfter = lines.back().size();
    }
    return lines;
}

std::vector<BoxPx> tickLabelBoxes(const draw::Surface& s, const GraphAxisSpec& x, const GraphAxisSpec& y)
{
    std::vector<BoxPx> out;
    for (const PlacedLabel& l : tickLabelPlaces(s, x, y))
        out.push_back(textBoxPx(s, l.x, l.y, l.text));
    return out;
}

BoxPx textBoxPx(const draw::Surface& s, double x, double y, std::string_view text)
{
    const double left = s.toDeviceX(x), top = s.toDeviceY(y);
    const double width = lineWidthPx(s, text);
    const double height = std::fabs(s.toDeviceY(y + s.textHeight(text)) - top);
    return {left, top, left + width, top + height};
}

std::array<BoxPx, 4> rectangleEdgesPx(const draw::Surface& s, double x1, double y1, double x2, double y2)
{
    const double l = std::min(s.toDeviceX(x1), s.toDeviceX(x2)), r = std::max(s.toDeviceX(x1), s.toDeviceX(x2));
    const double t = std::min(s.toDeviceY(y1), s.toDeviceY(y2)), b = std::max(s.toDeviceY(y1), s.toDeviceY(y2));
    return {BoxPx{l, t, r, t}, BoxPx{l, b, r, b}, BoxPx{l, t, l, b}, BoxPx{r, t, r, b}};
}

namespace {

bool overlaps(const BoxPx& a, const BoxPx& b, double gap)
{
    return a.left - gap <= b.right && b.left <= a.right + gap && a.top - gap <= b.bottom && b.top <= a.bottom + gap;
}

// The smallest box that holds all of `boxes` (none for an empty list).
std::optional<BoxPx> enclosing(const std::vector<BoxPx>& boxes)
{
    if (boxes.empty())
        return std::nullopt;
    BoxPx all = boxes.front();
    for (const BoxPx& b : boxes) {
        all.left = std::min(all.left, b.left), all.top = std::min(all.top, b.top);
        all.right = std::max(all.right, b.right), all.bottom = std::max(all.bottom, b.bottom);
    }
    return all;
}

} // namespace

std::optional<BoxPx> freePlace(const BoxPx& box, const std::vector<BoxPx>& taken, const BoxPx& room, double gap,
                               double step, int reach)
{
    if (!(step > 0) || reach < 0)
        return std::nullopt;
    const auto moved = [&](double dx, double dy) {
        return BoxPx{box.left + dx, box.top + dy, box.right + dx, box.bottom + dy};
    };
    // The moves are tried by distance (sideways steps plus steps up or down), then by the
    // sideways part, left before right, up before down. Each sideways shift is a column: in it
    // the nearest free step up and down is found by jumping past what stands in the way, so
    // that a search that finds nothing costs no more than one that does.
    struct Best {
        int d, side, sx, sy;
        BoxPx place;
    };
    std::optional<Best> best;
    std::vector<BoxPx> inColumn;
    for (int side = 0; side <= reach && (!best || side <= best->d); ++side)
        for (const int sx : {-1, 1}) {
            if (side == 0 && sx > 0)
                continue; // no sideways shift: one column, already searched
            const double dx = sx * side * step;
            const BoxPx column = moved(dx, 0);
            if (column.left < room.left || column.right > room.right)
                continue;
            inColumn.clear();
            for (const BoxPx& t : taken)
                if (column.left - gap <= t.right && t.left <= column.right + gap)
                    inColumn.push_back(t);
            for (const int sy : {-1, 1}) {
                const int limit = std::min(reach, best ? best->d : reach) - side;
                for (int k = 0; k <= limit;) {
                    const BoxPx b = moved(dx, sy * k * step);
                    bool blocked = false;
                    int next = k + 1;  // the least step count past what this place runs into
                    const auto past = [&](double distance) {
                        blocked = true;
                        next = std::max(next, static_cast<int>(std::floor(distance / step)) + 1);
                    };
                    if (b.top < room.top) {
                        if (sy < 0)
                            break;
                        past(room.top - box.top - step);
                    } else if (b.bottom > room.bottom) {
                        if (sy > 0)
                            break;
                        past(box.bottom - room.bottom - step);
                    }
                    for (const BoxPx& t : inColumn)
                        if (b.top - gap <= t.bottom && t.top <= b.bottom + gap)
                            past(sy < 0 ? box.bottom + gap - t.top : t.bottom + gap - box.top);
                    if (!blocked) {
                        const Best found{side + k, side, sx, sy, b};
                        const auto key = [](const Best& x) { return std::array<int, 4>{x.d, x.side, x.sx, x.sy}; };
                        if (!best || key(found) < key(*best))
                            best = found;
                        break;
                    }
                    k = next;
                }
            }
        }
    if (!best)
        return std::nullopt;
    return best->place;
}

namespace {

// A box moved to the nearest whole multiple of `pixel`, where a label can stand.
BoxPx onWholePixels(const BoxPx& b, double pixel)
{
    const double dx = std::round(b.left / pixel) * pixel - b.left, dy = std::round(b.top / pixel) * pixel - b.top;
    return {b.left + dx, b.top + dy, b.right + dx, b.bottom + dy};
}

BoxPx intersection(const BoxPx& a, const BoxPx& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

} // namespace

std::array<AxisTextPlace, 4> clearAxisTextPlaces(draw::Surface& s, const GraphSettings& g, double outerHeight,
                                                 const std::array<std::string, 4>& texts,
                                                 const std::array<draw::Font, 4>& fonts, std::vector<BoxPx> taken,
                                                 const std::vector<BoxPx>& decorative, const BoxPx& room,
                                                 double pixel)
{
    const GraphAxisSpec xAxis = horizontalAxis(g), yAxis = verticalAxis(g);
    const std::vector<BoxPx> ticks = tickLabelBoxes(s, xAxis, yAxis);
    taken.insert(taken.end(), ticks.begin(), ticks.end());
    // The plot's whole area: a text there would stand on the curve and the grid.
    const std::array<BoxPx, 4> edges = rectangleEdgesPx(s, g.xMin, g.yMin, g.xMax, g.yMax);
    const BoxPx plot{edges[0].left, edges[0].top, edges[1].right, edges[1].bottom};
    taken.push_back(plot);
    // The row of the horizontal tick labels, from the first to the last.
    const std::size_t horizontal = std::min(ticks.size(), labelMarks(xAxis).size());
    const std::optional<BoxPx> tickRow =
        enclosing(std::vector<BoxPx>(ticks.begin(), ticks.begin() + static_cast<std::ptrdiff_t>(horizontal)));
    // A text that has to move stays with its axis: the X texts under the plot, the Y texts
    // left of it and within its height.
    const BoxPx underPlot = intersection(room, {room.left, plot.bottom, room.right, room.bottom});
    const BoxPx leftOfPlot = intersection(room, {room.left, plot.top, plot.left, plot.bottom});

    constexpr std::array<GraphText, 4> order{GraphText::XLabel, GraphText::XUnit, GraphText::YLabel, GraphText::YUnit};
    const draw::Font before = s.font;
    std::array<AxisTextPlace, 4> out;
    for (std::size_t i = 0; i < order.size(); ++i) {
        out[i].at = graphTextPosition(g, order[i], outerHeight);
        if (texts[i].empty())
            continue;
        s.font = fonts[i];
        const bool horizontalAxisText = order[i] == GraphText::XLabel || order[i] == GraphText::XUnit;
        const BoxPx box = onWholePixels(textBoxPx(s, out[i].at.x, out[i].at.y, texts[i]), pixel);
        std::vector<BoxPx> solid = taken;
        if (tickRow && horizontalAxisText)
            solid.push_back(*tickRow);
        std::vector<BoxPx> all = solid;
        all.insert(all.end(), decorative.begin(), decorative.end());
        const double full = kGraphTextClearance * pixel, least = kGraphTextLeastClearance * pixel;
        // Where it stands, when that is clear; else clear of the decorative lines too, by the
        // full clearance, then by the least; only then across one of them.
        std::optional<BoxPx> place = freePlace(box, all, room, full, pixel, 0);
        const BoxPx& own = horizontalAxisText ? underPlot : leftOfPlot;
        if (!place)
            place = freePlace(box, all, own, full, pixel, kGraphTextReach);
        if (!place)
            place = freePlace(box, all, own, least, pixel, kGraphTextReach);
        if (!place) {
            place = freePlace(box, solid, own, least, pixel, kGraphTextReach);
            out[i].overLine = place && std::any_of(decorative.begin(), decorative.end(),
                                                   [&](const BoxPx& d) { return overlaps(*place, d, least); });
        }
        if (!place) {
            taken.push_back(box);
            continue;
        }
        taken.push_back(*place);
        out[i].at = {s.toUserX(place->left), s.toUserY(place->top)};
    }
    s.font = before;
    return out;
}

GraphFrameSize clampGraphFrame(double outerWidth, double outerHeight)
{
    return {std::max(outerWidth, kGraphMinWidth), std::max(outerHeight, kGraphMinHeight)};
}

void layoutGraphAxes(GraphSettings& g, GraphFrameSize f)
{
    const double w = f.width, h = f.height;
    g.xFactor = (g.xMax - g.xMin) / (w - 1500 - 1700);
    g.yFactor = (g.yMin - g.yMax) / (h - 1500 - 700);
    g.xOffset = ((w - 1700) * g.xMin - 1500 * g.xMax) / (w - 1500 - 1700);
    g.yOffset = ((h - 1500) * g.yMax - 700 * g.yMin) / (h - 1500 - 700);
}

draw::PointF graphTextPosition(const GraphSettings& g, GraphText t, double outerHeight)
{
    const auto& L = g.labelLayout;
    const auto fraction = [&](std::size_t i) {
        return draw::PointF{g.xMin + (g.xMax - g.xMin) * L[i], g.yMin + (g.yMax - g.yMin) * L[i + 1]};
    };
    switch (t) {
    case GraphText::XLabel: return fraction(1);
    case GraphText::XUnit: return fraction(3);
    case GraphText::YLabel: return fraction(5);
    case GraphText::YUnit: return fraction(7);
    case GraphText::Title: return {L[9] * g.xFactor + g.xOffset, L[10] * g.yFactor + g.yOffset};
    case GraphText::Caption: return {L[11] * g.xFactor + g.xOffset, (outerHeight - L[12]) * g.yFactor + g.yOffset};
    case GraphText::Comment: return {L[13] * g.xFactor + g.xOffset, (outerHeight - L[14]) * g.yFactor + g.yOffset};
    }
    return {};
}

std::array<double, 6> graphButtonTops(double h) { return {h - 575, h - 1150, h - 1725, h - 2300, h - 2875, h - 3450}; }

GraphUnitTexts drawGraph(draw::Surface& s, GraphSettings& g, GraphFrameSize f, bool fieldH)
{
    draw::SurfaceBatch batch(s);
    s.foreColor = draw::black;
    layoutGraphAxes(g, f);
    const double w = f.width, h = f.height;
    // The outer size is stretched over the drawing area, so the layout in twips of the
    // outer window keeps its proportions whatever the frame takes.
    s.setScale(g.xOffset, g.yOffset, w * g.xFactor, h * g.yFactor);
    const auto gx = [&](double t) { return t * g.xFactor + g.xOffset; };
    const auto gy = [&](double t) { return t * g.yFactor + g.yOffset; };
    s.box(single(gx(500)), single(gy(h - 1000)), single(gx(w - 1500)), single(gy(500)));
    const TickPowers powers = drawAxesOfStyle(s, g);
    drawCurve(s, g);
    return {graphUnitText(powers.x, "m"), graphUnitText(powers.y, fieldH ? "A/m" : "T")};
}

std::vector<CodedMessage> fitGraphSheet(std::array<double, 4>& box, double paperWidthTwips, double paperHeightTwips)
{
    std::vector<CodedMessage> notices;
    fitPair(box[0], box[2], paperWidthTwips, {"UK205", "UK206", "UK207", "UK208", "UK209"},
            {"印刷サイズ＞用紙サイズ：左余白を", "印刷サイズ＞用紙サイズ：幅を", "印刷サイズ＞用紙サイズ：左余白を",
             "印刷サイズ＞用紙サイズ：左余白を０、幅を", "印刷サイズ＝０：左余白を０、幅を"},
            notices);
    fitPair(box[1], box[3], paperHeightTwips, {"UK210", "UK211", "UK212", "UK213", "UK214"},
            {"印刷サイズ＞用紙サイズ：上余白を", "印刷サイズ＞用紙サイズ：高さを", "印刷サイズ＞用紙サイズ：上余白を",
             "印刷サイズ＞用紙サイズ：上余白を０、高さを", "印刷サイズ＝０：上余白を０、高さを"},
            notices);
    return notices;
}

std::optional<GraphPageRange> graphPageRange(std::int16_t sheetOption, const std::array<double, 4>& box,
                                             double L0, double R0, double T0, double B0, GraphFrameSize f,
                                             double paperWidth, double paperHeight)
{
    GraphPageRange r{L0, T0, R0, B0};
    switch (sheetOption) {
    case 0: return r;
    case 1: {
        const double rw = paperWidth / f.width, rh = paperHeight / f.height;
        if (rw > rh) {
            const double m = rw / rh;
            r.x1 = (1 + m) / 2 * L0 + (1 - m) / 2 * R0;
            r.x2 = (1 - m) / 2 * L0 + (1 + m) / 2 * R0;
        } else {
            const double m = rh / rw;
            r.y1 = (1 + m) / 2 * T0 + (1 - m) / 2 * B0;
            r.y2 = (1 - m) / 2 * T0 + (1 + m) / 2 * B0;
        }
        return r;
    }
    case 2: {
        const double k = kTwipsPerMm;
        const double l = box[0] * k, t = box[1] * k, w = box[2] * k, h = box[3] * k;
        const double pw = paperWidth, ph = paperHeight;
        r.x1 = (l + w) / w * L0 - l / w * R0;
        r.x2 = (pw - l) / w * R0 + (l + w - pw) / w * L0;
        r.y1 = (t + h) / h * T0 - t / h * B0;
        r.y2 = (ph - t) / h * B0 + (t + h - ph) / h * T0;
        return r;
    }
    default: return std::nullopt;
    }
}

void printGraph(draw::Surface& s, GraphSettings& g, GraphFrameSize f, const GraphPaper& paper,
                const std::array<std::string, 7>& texts, MessageSink& notices,
                const std::optional<GraphExtraText>& extra)
{
    s.foreColor = draw::black;
    s.font.sizePt = 9;
    s.drawMode = draw::DrawMode::CopyPen;

    const double L0 = g.xOffset, R0 = (f.width - kGraphButtonInset) * g.xFactor + g.xOffset;
    const double T0 = g.yOffset, B0 = g.yOffset + f.height * g.yFactor;
    if (g.sheetOption == 2)
        for (const CodedMessage& m : fitGraphSheet(g.sheetBox, paper.width, paper.height))
            notices.show(m);
    // Filling the sheet and the window's layout map onto the printable area, which the page
    // surface spans, so that nothing of the graph falls into margins a printer cannot print
    // on; a custom sheet box is measured from the paper's edges, as the user gave it.
    const bool custom = g.sheetOption == 2;
    const double sheetW = custom ? paper.width : paper.printableWidth;
    const double sheetH = custom ? paper.height : paper.printableHeight;
    const auto range = graphPageRange(g.sheetOption, g.sheetBox, L0, R0, T0, B0, f, sheetW, sheetH);
    if (!range)
        throw GraphPrintError("the sheet option " + std::to_string(g.sheetOption) + " gives the page no range");
    const double originX = custom ? paper.printableLeft : 0, originY = custom ? paper.printableTop : 0;
    const auto atX = [&](double p) { return range->x1 + (range->x2 - range->x1) * p / sheetW; };
    const auto atY = [&](double p) { return range->y1 + (range->y2 - range->y1) * p / sheetH; };
    const double left = atX(originX), right = atX(originX + paper.printableWidth);
    const double top = atY(originY), bottom = atY(originY + paper.printableHeight);
    if (!(right != left) || !(bottom != top) || !std::isfinite(right - left) || !std::isfinite(bottom - top))
        throw GraphPrintError("the page range is empty");

    draw::SurfaceBatch batch(s);
    s.setScale(left, top, right - left, bottom - top);
    // The texts stand where the window shows them, but never cut by the printable area's
    // edges: a long caption (a model's path) is moved in or broken into lines.
    for (std::size_t i = 0; i < kGraphTexts.size(); ++i) {
        const draw::PointF at = graphTextPosition(g, kGraphTexts[i], f.height);
        printInside(s, single(at.x), single(at.y), texts[i]);
    }
    if (extra)
        printInside(s, single(extra->at.x), single(extra->at.y), extra->text);
    s.drawStyle = draw::DrawStyle::Solid;
    s.drawWidth = 3;
    drawAxesOfStyle(s, g);
    drawCurve(s, g);
}

} // namespace kv::prepost

namespace kv::prepost {

bool dropGraphText(GraphSettings& g, GraphText t, double gx, double gy, double gxo, double gyo, double outerHeight)
{
    if (g.xFactor == 0 || g.yFactor == 0 || g.xMax == g.xMin || g.yMax == g.yMin)
        return false;
    const double tx = (gx - g.xOffset) / g.xFactor, ty = (gy - g.yOffset) / g.yFactor;
    double a = 0, b = 0;
    std::size_t at = 0;
    switch (t) {
    case GraphText::Title: a = tx - gxo, b = ty - gyo, at = 9; break;
    case GraphText::Caption: a = tx - gxo, b = outerHeight - ty + gyo, at = 11; break;
    case GraphText::Comment: a = tx - gxo, b = outerHeight - ty + gyo, at = 13; break;
    case GraphText::XLabel:
    case GraphText::XUnit:
    case GraphText::YLabel:
    case GraphText::YUnit:
        a = (gx - gxo * g.xFactor - g.xMin) / (g.xMax - g.xMin);
        b = (gy - gyo * g.yFactor - g.yMin) / (g.yMax - g.yMin);
        at = t == GraphText::XLabel ? 1 : t == GraphText::XUnit ? 3 : t == GraphText::YLabel ? 5 : 7;
        break;
    }
    if (!std::isfinite(a) || !std::isfinite(b))
        return false;
    g.labelLayout[at] = a;
    g.labelLayout[at + 1] = b;
    return true;
}

} // namespace kv::prepost
