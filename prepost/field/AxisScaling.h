#pragma once
// The 1-2-5 rule that picks an axis for a list of values: ends that enclose them, a grid
// step, a label step and the exponent the labels are written with.
#include <cstdint>
#include <span>

namespace kv::prepost {

struct AxisScale {
    double minimum = 0.0;   ///< lower end
    double maximum = 1.0;   ///< upper end, always above the minimum
    double gridStep = 0.1;  ///< grid lines or ticks, counted from the minimum
    double labelStep = 0.2; ///< labels, counted from the minimum: the grid step or twice it
    std::int16_t exponent = 1; ///< 1 − the decade that sets the scale
    friend bool operator==(const AxisScale&, const AxisScale&) = default;
};

/// The axis for `values`. Ends and steps are 1, 2 or 5 times a power of ten (half a power
/// of ten the finest step of a decade); the decade of v is floor(ln v / ln 10) in double
/// precision. Infinite and NaN values are left out, as if they were not in the list; no
/// values at all give (0, 1, 0.1, 0.2, 1). Any number of values is scanned.
AxisScale AutoScaleAxis(std::span<const double> values);

} // namespace kv::prepost
