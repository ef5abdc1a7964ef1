#pragma once
// Number texts. Two families: the solver's fixed-column fields (integer, fixed-point and
// exponent forms, right-aligned, asterisks on overflow) and the forms' free texts (general
// format in single or double precision, reading the leading number of a text box, rounding
// to 16- and 32-bit integers). Everything here is independent of the C locale: the decimal
// mark is always '.'.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv::text {

// ---- Solver fields -------------------------------------------------------------------------

/// Integer form: `v` right-aligned in `width` columns; `width` asterisks when it does not fit.
/// Example: formatI(123, 5) == "  123".
std::string formatI(long long v, int width);

/// Fixed-point form: `x` rounded to `decimals` decimals, right-aligned in `width` columns. No
/// digit before the point when the rounded magnitude is below 1 (".50", "-.50"); a minus sign
/// only when a non-zero digit is shown. `width` asterisks when it does not fit.
/// Example: formatF(0.5, 10, 2) == "       .50".
std::string formatF(double x, int width, int decimals);

/// Exponent form: `x` with `digits` significant digits as [-].ddd…E±ee, right-aligned in
/// `width` columns. The exponent always carries its sign and two digits; beyond ±99 it is
/// written as its sign and three digits without the letter E (".123457+100"). `width`
/// asterisks when it does not fit. Example: formatE(1.234567, 16, 6) == "     .123457E+01".
std::string formatE(double x, int width, int digits);

/// The free form of a double rounded to 16 significant digits: fixed-point with 15 decimals
/// when 1 <= |x| < 1e7 ("1234.500000000000000"), otherwise d.ddd…E±eee with 15 decimals and a
/// three-digit exponent ("5.000000000000000E-001"). No blanks around it.
std::string formatFree(double x);

// ---- Forms' number texts -------------------------------------------------------------------

/// General format of a single-precision value: `x` is first converted to single precision,
/// then written in its shortest form with at most 7 significant digits; an exponent form when
/// the decimal exponent is 7 or more, or -5 or less. Examples: 0.5 -> "0.5", 100 -> "100",
/// 1234567 -> "1234567", 1e-12 -> "1E-12", 1.5e20 -> "1.5E+20", -0.25 -> "-0.25".
/// Non-finite values (a Double beyond the single range included) give "Inf", "-Inf", "NaN";
/// callers that must refuse them check std::isfinite first.
std::string generalSingle(double x);

/// General format of a double-precision value, as generalSingle with at most 15 significant
/// digits and an exponent form from 1e15 up.
std::string generalDouble(double x);

/// The leading number of a text, as a text box is read: leading blanks and tabs skipped, an
/// optional sign, digits with at most one point, an optional exponent (E or D, optional sign,
/// digits). Reading stops at the first character that does not fit; a text without a number
/// gives 0. Examples: "1,5" -> 1, "" -> 0, "2.5e3x" -> 2500, " -3" -> -3. A number beyond the
/// double range gives ±infinity.
double leadingNumber(std::string_view text);

/// The ordinary (strict) conversion of a whole text to a number, as stored settings are read:
/// blanks around the number allowed, then exactly one number in the leadingNumber syntax and
/// nothing else. nullopt for an empty text, trailing characters ("12a") or a number beyond
/// the double range. Examples: " 12.5 " -> 12.5, "-1E-3" -> -0.001, "1,5" -> nullopt.
std::optional<double> parseNumber(std::string_view text);

/// parseNumber followed by roundToInt16 / roundToInt32 (the conversion of a settings text
/// into a 16- or 32-bit field): nullopt when either step fails.
std::optional<std::int16_t> parseInt16(std::string_view text);
std::optional<std::int32_t> parseInt32(std::string_view text);

/// Rounds half to even into a 16-bit integer; nullopt when the result is outside
/// -32768..32767 or `x` is not finite.
std::optional<std::int16_t> roundToInt16(double x);

/// Rounds half to even into a 32-bit integer; nullopt when out of range or not finite.
std::optional<std::int32_t> roundToInt32(double x);

} // namespace kv::text
