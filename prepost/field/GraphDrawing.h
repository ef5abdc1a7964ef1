#pragma once
// The field graph as a picture: the layout of the graph window (user scale, button and text
// places), the axes in grid or box style with their tick labels, the curve, and the same
// graph on a printer page placed by the sheet option. Everything is drawn on a
// draw::Surface; the window form and the print command only hand the surface in.
#include "platform/draw/Surface.h"
#include "prepost/model/Messages.h"
#include "prepost/model/ModelStore.h"

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kv::prepost {

/// The seven movable texts of the graph window, in the order printing writes them.
enum class GraphText { Title, Caption, Comment, XLabel, YLabel, XUnit, YUnit };
inline constexpr std::array<GraphText, 7> kGraphTexts{GraphText::Title,  GraphText::Caption, GraphText::Comment,
                                                      GraphText::XLabel, GraphText::YLabel,  GraphText::XUnit,
                                                      GraphText::YUnit};

/// Most grid lines, ticks or labels one axis loop draws: a step that is tiny against the span
/// (the scale dialog accepts any positive step) would otherwise keep the window busy for ever.
inline constexpr int kMaxAxisMarks = 2000;

/// Smallest outer size of the graph window, twips; keeps the axis area's divisors positive.
inline constexpr double kGraphMinWidth = 5000, kGraphMinHeight = 4000;

/// The dark red of the curve (0x000080, red in the low byte).
inline constexpr draw::Color kGraphCurveColour = 0x000080;

/// One axis as the axes routines take it (graph units).
struct GraphAxisSpec {
    double minimum = 0, maximum = 1;
    double gridStep = 0.1, gridStart = 0;
    double labelStep = 0.2, labelStart = 0;
    std::int16_t exponent = 1;
};

/// The horizontal and vertical axes of the store's GraphAxes, both starts at the minimum.
GraphAxisSpec horizontalAxis(const GraphSettings& g);
GraphAxisSpec verticalAxis(const GraphSettings& g);

/// The values of one axis loop: start, start + step, … while ≤ `last`, built by adding the
/// step in double precision, at most kMaxAxisMarks of them; none when the step is not
/// positive or a bound is not finite.
std::vector<double> axisMarks(double start, double step, double last);

/// A tick label's text and the power of ten to show beside the axis: for an exponent e
/// outside −2..2 the value × 10^e as an integer, power −e; else the value with 0 (e ≤ 0), 1
/// (e = 1) or 2 (e = 2) decimals, power 0.
struct TickLabel {
    std::string text;
    std::int16_t power = 0;
};
TickLabel tickLabel(double value, std::int16_t exponent);

/// "[10^p m]"-style unit text: "[" + ("10^" + p + " " when p ≠ 0) + unit + "]".
std::string graphUnitText(std::int16_t power, const std::string& unit);

/// Powers the tick-label routine returned for the last label of each axis (0 without labels).
struct TickPowers {
    std::int16_t x = 0, y = 0;
};
/// The frame, grid lines (grid style) or ticks (box style) and the tick labels, in black.
TickPowers drawGridAxes(draw::Surface& s, const GraphAxisSpec& x, const GraphAxisSpec& y);
TickPowers drawBoxAxes(draw::Surface& s, const GraphAxisSpec& x, const GraphAxisSpec& y);

/// A rectangle on a surface in device pixels, right and bottom edges included in its span; a
/// line is a box with no width or no height.
struct BoxPx {
    double left = 0, top = 0, right = 0, bottom = 0;
};

/// Window pixels a movable text of the graph keeps from tick labels, frame lines and other
/// texts, the least it keeps where that is too much for the room, and how far (window pixels,
/// in all) it may be moved to find such a place.
inline constexpr double kGraphTextClearance = 3;
inline constexpr double kGraphTextLeastClearance = 1;
inline constexpr int kGraphTextReach = 160;

/// The boxes of the tick labels the axes routines write for `x` and `y` on `s` (its scale
/// and font as they stand).
std::vector<BoxPx> tickLabelBoxes(const draw::Surface& s, const GraphAxisSpec& x, const GraphAxisSpec& y);

/// The box of a text in `s`'s current font with its top-left corner at (x, y), user units.
BoxPx textBoxPx(const draw::Surface& s, double x, double y, std::string_view text);

/// The four edges of the rectangle with corners (x1, y1) and (x2, y2), user units.
std::array<BoxPx, 4> rectangleEdgesPx(const draw::Surface& s, double x1, double y1, double x2, double y2);

/// `box` moved the shortest way, in steps of `step` pixels and at most `reach` steps in all
/// (up or down before sideways), to where it keeps more than `gap` pixels from every box of
/// `taken` and lies inside `room`; nothing when no place within reach is.
std::optional<BoxPx> freePlace(const BoxPx& box, const std::vector<BoxPx>& taken, const BoxPx& room, double gap,
                               double step, int reach);

/// Where an axis text stands: its top-left corner (user units) and whether it crosses one of
/// the decorative lines, which then must not show through it.
struct AxisTextPlace {
    draw::PointF at;
    bool overLine = false;
};

/// The places of the four axis texts, in the order X label, X unit, Y label, Y unit: each at
/// its layout position unless that is not clear of the plot (its whole area), the tick labels
/// (written in `s`'s font), the boxes in `taken` (other texts) and the axis texts placed
/// before it; the X texts also keep out of the row of the horizontal tick labels, where they
/// would read as one of them. Such a text moves the shortest way (freePlace) inside `room`
/// to where it keeps kGraphTextClearance window pixels (one is `pixel` device pixels of `s`)
/// from all of these and from the `decorative` lines (the outer frame); where none is within
/// reach, kGraphTextLeastClearance; where none is either, it may cross a decorative line. A
/// text with no place at all, and an empty text, stays at its layout position. `texts` are
/// the four texts and `fonts` their fonts; `s` keeps its font.
std::array<AxisTextPlace, 4> clearAxisTextPlaces(draw::Surface& s, const GraphSettings& g, double outerHeight,
                                                 const std::array<std::string, 4>& texts,
                                                 const std::array<draw::Font, 4>& fonts, std::vector<BoxPx> taken,
                                                 const std::vector<BoxPx>& decorative, const BoxPx& room,
                                                 double pixel);

/// The outer size the graph window is drawn for: at least kGraphMinWidth × kGraphMinHeight.
struct GraphFrameSize {
    double width = 8745, height = 6495;  ///< outer twips
};
GraphFrameSize clampGraphFrame(double outerWidth, double outerHeight);

/// Sets the X/Y factors and offsets of GraphAxes for a window of outer size `f`: twip 1500
/// from the left is the X minimum, W − 1700 the X maximum, 700 from the top the Y maximum and
/// H − 1500 the Y minimum (graph value = twip × factor + offset).
void layoutGraphAxes(GraphSettings& g, GraphFrameSize f);

/// Top-left corner of a text in graph units, by GraphLabelLayout: title at its twips from the
/// top-left corner, caption and comment at twips from the left and the bottom edge (H read
/// now), the four axis texts at fractions of the axis spans.
draw::PointF graphTextPosition(const GraphSettings& g, GraphText t, double outerHeight);

/// Twips from the window's left edge where the six buttons stand, and each button's top, in
/// the order cmdOk, cmdOption, cmdSave, cmdPrint, cmdScale, cmdCopy.
inline constexpr double kGraphButtonInset = 1200;
std::array<double, 6> graphButtonTops(double outerHeight);

/// Moves a dropped text so that its press point (gxo, gyo layout twips from its corner) lies
/// under the drop point (gx, gy graph units), storing the new place in GraphLabelLayout.
/// False, with nothing changed, when a factor or an axis span is 0 or the result not finite.
bool dropGraphText(GraphSettings& g, GraphText t, double gx, double gy, double gxo, double gyo, double outerHeight);

/// What DrawGraph leaves for the window: its unit texts.
struct GraphUnitTexts {
    std::string xUnit, yUnit;
};

/// DrawGraph on the window surface `s` (already cleared): lays out GraphAxes for `f`, sets
/// the surface's scale over its whole drawing area, draws the outer frame, the axes of the
/// axis style (none for a style other than 0 and 1) and the curve of GraphData. `fieldH`
/// picks the vertical unit ("A/m", else "T").
GraphUnitTexts drawGraph(draw::Surface& s, GraphSettings& g, GraphFrameSize f, bool fieldH);

/// A graph text broken into lines no wider than `widthPx` device pixels of `s` in its font:
/// after a path separator or blank where one is at hand (a file name stays whole), else
/// between two characters.
std::vector<std::string> graphTextLines(const draw::Surface& s, std::string_view text, double widthPx);

/// The paper of a print, twips: its size and the printable area the page surface spans.
struct GraphPaper {
    double width = 11906, height = 16838;
    double printableLeft = 0, printableTop = 0, printableWidth = 11906, printableHeight = 16838;
};

/// Fits the custom sheet box (left, top, width, height in mm) to the paper, pair by pair,
/// changing `box` and returning the notices (UK205 to UK214, caption "印刷") in order.
std::vector<CodedMessage> fitGraphSheet(std::array<double, 4>& box, double paperWidthTwips, double paperHeightTwips);

/// The page's user values at the paper's corners for the sheet option, from the window
/// range L0..R0, T0..B0; nothing for an option other than 0, 1, 2. Option 2 reads the box
/// as already fitted.
struct GraphPageRange {
    double x1 = 0, y1 = 0, x2 = 1, y2 = 1;
};
std::optional<GraphPageRange> graphPageRange(std::int16_t sheetOption, const std::array<double, 4>& box,
                                             double L0, double R0, double T0, double B0, GraphFrameSize f,
                                             double paperWidth, double paperHeight);

/// Thrown by printGraph when the page cannot be given a coordinate range.
struct GraphPrintError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// A text the window shows beside its seven movable ones, printed with them at `at` (graph
/// units of the window's last drawing) and kept whole in the same way.
struct GraphExtraText {
    std::string text;
    draw::PointF at;
};

/// PrintGraph: the graph as the window last drew it (GraphAxes factors and offsets of that
/// DrawGraph, window outer size `f`), on the page surface `s` over the printable area of
/// `paper`: the seven texts `texts` (in kGraphTexts order) at their label places, the axes
/// and the curve, in 9-point type and 3-pixel lines. The window's layout and a filled sheet
/// map onto the printable area, a custom sheet box onto the paper; every text is kept
/// whole inside the printable area (moved in from its edges, broken into lines when wider). Custom-sheet notices go to `notices`
/// (the box in `g` changes). Throws GraphPrintError for an unknown sheet option.
void printGraph(draw::Surface& s, GraphSettings& g, GraphFrameSize f, const GraphPaper& paper,
                const std::array<std::string, 7>& texts, MessageSink& notices,
                const std::optional<GraphExtraText>& extra = std::nullopt);

} // namespace kv::prepost
