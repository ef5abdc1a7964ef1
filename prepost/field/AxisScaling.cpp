/*
 * Picks axis ends and steps for a list of values by the 1-2-5 rule. AutoScaleAxis finds the
 * smallest and largest finite value and passes them to one helper: one for a single value, one for
 * all values at or above zero, one for all below zero, and one for both signs. The one-sided
 * helpers set the far end to 2, 5 or 10 times the decade's power of ten. They call tighten when
 * the values cover less than half the axis.
 */
#include "prepost/field/AxisScaling.h"

#include <cmath>
#include <optional>

namespace kv::prepost {
namespace {

// decade(350) is floor(2.54) = 2 and decade(0.3) is −1; the argument must be above zero, since the
// log of 0 is infinite.
int decade(double v) { return static_cast<int>(std::floor(std::log(v) / std::log(10.0))); }
double power(int k) { return std::pow(10.0, k); }
/// Nearest integer, halves to the even neighbour (the default rounding mode).
double nint(double x) { return std::nearbyint(x); }
std::int16_t exponentOf(int j) { return static_cast<std::int16_t>(1 - j); }

// The end is the next power of ten beyond v: for v = −250, k = 3, so the axis is (−1000, 0) with
// steps 100 and 200 and exponent −2.
AxisScale singleValue(double v)
{
    if (v == 0.0)
        return {-0.5, 0.5, 0.1, 0.2, 1};
    const int k = decade(std::fabs(v)) + 1;
    const double p = power(k);
    return v < 0 ? AxisScale{-p, 0.0, 0.1 * p, 0.2 * p, exponentOf(k)}
                 : AxisScale{0.0, p, 0.1 * p, 0.2 * p, exponentOf(k)};
}

/// The values fill less than half the axis: ends one step g beyond them, g the decade of
/// their spread.
void tighten(AxisScale& a, double lo, double hi)
{
    // For lo 300 and hi 350 on a 0–500 axis: g = 10 and the ends are 290 and 360. Their span of 70
    // exceeds 5g, so labels go every 20.
    const int j2 = decade(hi - lo);
    const double g = power(j2);
    a.gridStep = g;
    a.maximum = (nint(hi / g) + 1) * g;
    a.minimum = (nint(lo / g) - 1) * g;
    a.labelStep = 5 * g >= a.maximum - a.minimum ? g : 2 * g;
    a.exponent = exponentOf(j2);
}

AxisScale allPositive(double lo, double hi)
{
    if (lo == 0.0)
        lo = 0.01 * hi;
    const int j = decade(hi);
    const double p = power(j);
    AxisScale a;
    a.minimum = 0.0;
    // For hi 350, p is 100 and the far end is 500 with grid 100; tighten then runs only when hi −
    // lo is under 250.
    if (2 * p >= hi) {
        a.maximum = 2 * p;
        a.gridStep = 0.5 * p;
    } else if (5 * p >= hi) {
        a.maximum = 5 * p;
        a.gridStep = p;
    } else {
        a.maximum = 10 * p;
        a.gridStep = 2 * p;
    }
    a.labelStep = a.gridStep;
    a.exponent = exponentOf(j);
    if (2 * (hi - lo) < a.maximum)
        tighten(a, lo, hi);
    return a;
}

AxisScale allNegative(double lo, double hi)
{
    const int j = decade(-lo);
    const double p = power(j);
    AxisScale a;
    a.maximum = 0.0;
    if (-2 * p <= lo) {
        a.minimum = -2 * p;
        a.gridStep = 0.5 * p;
    } else if (-5 * p <= lo) {
        a.minimum = -5 * p;
        a.gridStep = p;
    } else {
        a.minimum = -10 * p;
        a.gridStep = 2 * p;
    }
    a.labelStep = a.gridStep;
    a.exponent = exponentOf(j);
    if (-a.minimum > 2 * (hi - lo))
        tighten(a, lo, hi);
    return a;
}

AxisScale bothSides(double lo, double hi)
{
    // A zero upper value is moved off zero because decade takes its log.
    if (hi == 0.0)
        hi = 0.01 * std::fabs(lo);
    const int b = decade(hi), c = decade(-lo);
    AxisScale a;
    // Same decade on both sides: each end is chosen on its own and the grid follows the span in
    // units of p. For example, lo −150 and hi 300 give ends −200 and 500, r = 7 and grid 200.
    if (b == c) {
        const double p = power(c);
        a.minimum = -2 * p <= lo ? -2 * p : -5 * p <= lo ? -5 * p : -10 * p;
        a.maximum = 2 * p >= hi ? 2 * p : 5 * p >= hi ? 5 * p : 10 * p;
        const double r = (a.maximum - a.minimum) / p;
        a.gridStep = r <= 2 ? 0.5 * p : r <= 5 ? p : 2 * p;
        a.exponent = exponentOf(c);
    } else if (b > c) {
        const double p = power(b);
        double step;
        if (2 * p >= hi) {
            a.maximum = 2 * p, step = 0.5 * p, a.minimum = -0.5 * p;
        } else if (5 * p >= hi) {
            a.maximum = 5 * p, step = p, a.minimum = -p;
        } else {
            a.maximum = 10 * p, step = 2 * p, a.minimum = -2 * p;
        }
        // The short negative side starts a fixed step below zero and is pushed out by whole steps:
        // lo −800 and hi 1500 give step 500 and minimum (−1 − 1) × 500 = −1000.
        if (a.minimum > lo)
            a.minimum = (std::trunc(lo / step) - 1) * step;
        a.gridStep = step;
        a.exponent = exponentOf(b);
    } else {
        const double p = power(c);
        double step;
        if (-2 * p <= lo) {
            a.minimum = -2 * p, step = 0.5 * p, a.maximum = 0.5 * p;
        } else if (-5 * p <= lo) {
            a.minimum = -5 * p, step = p, a.maximum = p;
        } else {
            a.minimum = -10 * p, step = 2 * p, a.maximum = 2 * p;
        }
        if (a.maximum < hi)
            a.maximum = (std::trunc(hi / step) + 1) * step;
        a.gridStep = step;
        a.exponent = exponentOf(c);
    }
    a.labelStep = a.gridStep;
    return a;
}

} // namespace

AxisScale AutoScaleAxis(std::span<const double> values)
{
    std::optional<double> lo, hi;
    for (const double v : values) {
        if (!std::isfinite(v))
            continue;
        if (!lo || v < *lo)
            lo = v;
        if (!hi || v > *hi)
            hi = v;
    }
    if (!lo)
        return {0.0, 1.0, 0.1, 0.2, 1};
    if (*lo == *hi)
        return singleValue(*lo);
    if (*lo >= 0.0)
        return allPositive(*lo, *hi);
    if (*hi < 0.0)
        return allNegative(*lo, *hi);
    return bothSides(*lo, *hi);
}

} // namespace kv::prepost
