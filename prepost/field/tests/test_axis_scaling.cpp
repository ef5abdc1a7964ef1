// The 1-2-5 axis rule: every documented case, the decade taken from ln v / ln 10 (so 1000
// falls in the decade of 100), and values that are not finite left out.
#include "prepost/field/AxisScaling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kv::prepost {
namespace {

// One table row: the values handed to AutoScaleAxis, the scale it must return, and a name that
// labels any failure.
struct Case {
    const char* name;
    std::vector<double> values;
    AxisScale want;
};

// Ends and steps are products of powers of ten, so they are compared to a few ulps.
void expectScale(const AxisScale& got, const AxisScale& want)
{
    // The tolerance is relative to the wanted value but never below 1e-12 absolute, so a wanted 0
    // must come within 1e-12 and a wanted 2e5 within 2e-7.
    const auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-12 * std::max(1.0, std::fabs(b)); };
    EXPECT_PRED2(near, got.minimum, want.minimum);
    EXPECT_PRED2(near, got.maximum, want.maximum);
    EXPECT_PRED2(near, got.gridStep, want.gridStep);
    EXPECT_PRED2(near, got.labelStep, want.labelStep);
    // The exponent is an integer, so it must match exactly.
    EXPECT_EQ(got.exponent, want.exponent);
}

TEST(AutoScaleAxis, followsTheOneTwoFiveRuleInEveryCase)
{
    const Case cases[] = {
        {"positive-to-5", {0, 3.7}, {0, 5, 1, 1, 1}},
        {"positive-to-10", {0, 8.6}, {0, 10, 2, 2, 1}},
        {"positive-tenths", {0, 0.37}, {0, 0.5, 0.1, 0.1, 2}},
        {"tightened-below-zero", {0, 2.01}, {-1, 3, 1, 1, 1}},
        {"zero-minimum-counts-as-hundredth", {0, 1}, {-0.1, 1.1, 0.1, 0.2, 2}},
        {"narrow-positive", {12.1, 12.9}, {12, 13, 0.1, 0.2, 2}},
        {"both-sides-same-decade", {-3, 7}, {-5, 10, 2, 2, 1}},
        {"both-sides-positive-sets-scale", {-1, 10}, {-5, 20, 5, 5, 0}},
        {"both-sides-negative-sets-scale", {-37, 1}, {-50, 10, 10, 10, 0}},
        {"negative-to-zero-max", {-37, 0}, {-50, 10, 10, 10, 0}},
        {"all-negative", {-3.7, -0.2}, {-5, 0, 1, 1, 1}},
        {"narrow-negative", {-12.9, -12.1}, {-13, -12, 0.1, 0.2, 2}},
        {"large-positive", {0, 1.5e5}, {0, 2e5, 5e4, 5e4, -4}},
        {"all-equal-positive", {5, 5, 5}, {0, 10, 1, 2, 0}},
        {"all-equal-negative", {-0.004, -0.004}, {-0.01, 0, 0.001, 0.002, 3}},
        {"all-zero", {0, 0}, {-0.5, 0.5, 0.1, 0.2, 1}},
        {"single-thousand-in-decade-two", {1000}, {0, 1000, 100, 200, -2}},
        {"zero-and-thousand", {0, 1000}, {0, 1000, 200, 200, -1}},
        {"no-values", {}, {0, 1, 0.1, 0.2, 1}},
        {"order-does-not-matter", {7, -3, 2}, {-5, 10, 2, 2, 1}},
    };
    for (const Case& c : cases) {
        // Every case runs inside this one test, so the trace names the row whose expectation
        // failed, and the later rows still run.
        SCOPED_TRACE(c.name);
        expectScale(AutoScaleAxis(c.values), c.want);
    }
}

TEST(AutoScaleAxis, leavesOutValuesThatAreNotFinite)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    // With NaN and both infinities dropped, only 0 and 3.7 remain, so the scale must equal the
    // positive-to-5 row.
    expectScale(AutoScaleAxis(std::vector<double>{0, nan, 3.7, inf, -inf}), {0, 5, 1, 1, 1});
    // Nothing finite is left, so the result must be the same as for no values at all.
    expectScale(AutoScaleAxis(std::vector<double>{nan, inf}), {0, 1, 0.1, 0.2, 1});
}

TEST(AutoScaleAxis, scansMoreValuesThanASixteenBitIndexReaches)
{
    // 40000 entries run past the 32,767 a signed sixteen-bit index can reach; every entry is 1.0
    // except the two ends.
    std::vector<double> values(40000, 1.0);
    values.back() = 8.6; // beyond entry 32,766
    // With 0 at the front the extremes are 0 and 8.6, which gives the positive-to-10 row only if
    // the scan reaches the last entry.
    values.front() = 0.0;
    expectScale(AutoScaleAxis(values), {0, 10, 2, 2, 1});
}

} // namespace
} // namespace kv::prepost
