#pragma once
// Number fields of the solver's text output (window, log): right-aligned, blank-filled, and
// with no digit before the point when the magnitude is below 1 (".50", ".15000E+01").
#include <string>

namespace kv::solver {

/// An integer right-aligned in `width` columns (wider when it does not fit).
std::string IntField(long long value, int width);
/// A value rounded to `decimals` decimals, right-aligned in `width` columns; a minus sign
/// only when negative; no "0" before the point below 1 (width 10, 2 decimals: 0.5 ->
/// "       .50"). A value that does not fit fills the field with '*'.
std::string FixedField(double value, int width, int decimals);
/// Exponent form with `digits` significant digits: ".15000E+01"; the exponent carries its
/// sign and two digits. Right-aligned in `width` columns; '*' when it does not fit.
std::string ExponentField(double value, int width, int digits);

} // namespace kv::solver
