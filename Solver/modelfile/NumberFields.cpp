/*
 * Formats integers, fixed-point and exponent numbers as blank-filled, right-aligned fields; the
 * fixed and exponent forms drop the digit before the point and go through rightAlign, which stars
 * any text too long for its field.
 */
#include "Solver/modelfile/NumberFields.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kv::solver {
namespace {

std::string rightAlign(std::string text, int width)
{
    // Overflow gives `width` asterisks, never a wider field: "12.34" in width 4 becomes "****".
    if (static_cast<int>(text.size()) > width)
        return std::string(static_cast<std::size_t>(width), '*');
    return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

} // namespace

std::string IntField(long long value, int width)
{
    std::string text = std::to_string(value);
    // Unlike rightAlign, a number too wide is returned whole, never starred.
    if (static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

std::string FixedField(double value, int width, int decimals)
{
    if (!std::isfinite(value))
        return std::string(static_cast<std::size_t>(width), '*');
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    std::string text = buf;
    // "-0.00" after rounding keeps no sign, like the value it stands for.
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    const bool negative = text.front() == '-';
    const std::size_t digits = negative ? 1 : 0;
    // Drops the zero after an optional sign: "0.50" becomes ".50", "-0.25" becomes "-.25".
    if (text.compare(digits, 2, "0.") == 0 || text.compare(digits, text.size(), "0") == 0)
        text.erase(digits, 1);
    return rightAlign(text, width);
}

std::string ExponentField(double value, int width, int digits)
{
    if (!std::isfinite(value))
        return std::string(static_cast<std::size_t>(width), '*');
    char buf[64];
    // The sign is formatted apart, as "-." below, so the mantissa holds digits only.
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, std::fabs(value));
    // buf is d.ddddde±xx: the mantissa 0.dddddd takes one more in the exponent.
    std::string mantissa;
    const char* p = buf;
    for (; *p != 'e'; ++p)
        if (*p != '.')
            mantissa += *p;
    int exponent = std::atoi(p + 1);
    // Zero keeps exponent 0 (".00000E+00" for five digits); 1.5 gives "1.5000e+00", then
    // ".15000E+01".
    if (value != 0.0)
        ++exponent;
    char tail[16];
    std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    std::string text = (value < 0.0 ? "-." : ".") + mantissa + tail;
    return rightAlign(text, width);
}

} // namespace kv::solver
