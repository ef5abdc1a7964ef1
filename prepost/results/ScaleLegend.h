#pragma once
// The scale legend: what an arrow of a given length means. For every quantity with values
// and a positive length factor, a round value X and a sample arrow of factor·X metres (at
// least 200 twips at the current zoom); and two 16-cell colour bars that key the moment-
// magnitude and permeability displays. The same layout serves the legend window and the
// printed inset.
#include "platform/draw/Surface.h"
#include "prepost/model/ModelStore.h"
#include "prepost/results/ArrowQuantity.h"

#include <array>
#include <optional>

namespace kv::prepost {

/// One row of the legend, in twips from the window's (or the inset's) top-left corner.
struct LegendRowLayout {
    ArrowQuantity quantity;
    const char* name;          ///< "磁気モーメント" ...
    const char* windowUnit;    ///< "A/m~2" ...
    const char* printedUnit;   ///< "A/m^2" ...
    double windowTop;          ///< top of the row's labels in the window
    double arrowY;             ///< the sample arrow's reference y in the window
    double printedOffset;      ///< the row's offset in the printed inset
};
/// The seven rows, moment first.
extern const std::array<LegendRowLayout, 7> kLegendRows;

/// Sample arrows stand at this x (twips from the left edge).
inline constexpr double kLegendArrowX = 1800.0;
/// An arrow of the row value spans at least this many twips.
inline constexpr double kLegendArrowTwips = 200.0;
/// Colour bars: the end labels' left edges and widths, and the 16 cells between them.
inline constexpr double kBarMinLeft = 1440.0, kBarMaxLeft = 3480.0, kBarLabelWidth = 615.0, kBarLabelHeight = 255.0;
inline constexpr double kBarCellsLeft = kBarMinLeft + kBarLabelWidth;                        // 2055
inline constexpr double kBarCellWidth = (kBarMaxLeft - kBarMinLeft - kBarLabelWidth) / 16.0;  // 89.0625
/// The legend window's outer size (twips): the printed inset has the same size on paper.
inline constexpr double kLegendWindowWidth = 4290.0, kLegendWindowHeight = 4290.0;

/// A shown row: the value X (the quantity's unit) and the sample arrow's length factor·X (m).
struct LegendRowValue {
    double value = 0.0;
    double arrowLength = 0.0;
};

/// The row of `q` when it is shown: its count above 0 and its factor a positive number.
/// X is the upper end that AutoScaleAxis gives for {0, V}, V = twipsPerUnit·200 / (zoom·f);
/// `pageScale` is the page units per twip of paper (1 in the window). Nothing when the row
/// is hidden or V is not a positive finite number (a zero or non-finite zoom or factor).
std::optional<LegendRowValue> legendRowValue(const ModelStore& store, ArrowQuantity q, double pageScale = 1.0);

/// A colour bar of the legend.
enum class LegendBar { MomentMagnitude, Permeability };
/// Start and step of a bar, when it is shown: its values exist (moment or permeability
/// count above 0) and its step is a positive number; the start must be finite.
struct LegendBarValue {
    double start = 0.0, step = 0.0;
    double end() const { return start + 16.0 * step; }
};
std::optional<LegendBarValue> legendBarValue(const ModelStore& store, LegendBar bar);

/// The sample arrow: an unfilled slender triangle pointing up and right at 45°, the apex
/// and the base's midpoint opposite corners of the d × d square about (x, y), d = zoom ×
/// length (surface units), base half-width 0.1·d. Sets the surface's colour and keeps it.
/// A length that gives a non-finite or zero d draws nothing.
void DrawLegendArrow(draw::Surface& surface, double zoom, double length, Colour colour, double x, double y);

} // namespace kv::prepost
