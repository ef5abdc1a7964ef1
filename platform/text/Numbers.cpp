/*
 * Formats numbers into right-aligned fixed-width fields (integer, fixed point with the leading
 * zero dropped, and .ddd mantissa with exponent), and into general and free forms. All digits come
 * from std::to_chars through decimalDigits, and a field that is too narrow is filled with '*'.
 * Parsing goes through scanNumber, which accepts leading blanks, a sign, digits with one point and
 * an e/E/d/D exponent. leadingNumber takes whatever number starts the text, parseNumber allows
 * only blanks after it, and the integer parsers round half to even and check the range.
 */
#include "platform/text/Numbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace kv::text {

namespace {

// A body wider than the field fills it with '*' instead: "12345" in width 4 gives "****"; a width
// of 0 or less gives an empty text.
std::string fitRight(const std::string& body, int width)
{
    if (width <= 0)
        return {};
    if (static_cast<int>(body.size()) > width)
        return std::string(static_cast<std::size_t>(width), '*');
    return std::string(static_cast<std::size_t>(width) - body.size(), ' ') + body;
}

std::string nonFinite(double x)
{
    if (std::isnan(x))
        return "NaN";
    return x < 0 ? "-Inf" : "Inf";
}

// The significant digits of |x| rounded to `digits` places, and the decimal exponent of the
// first one (x = 0.d1d2… × 10^(exponent+1)). Zero gives all zeros and exponent 0.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

Decimal decimalDigits(double x, int digits)
{
    char buf[64];
    // A precision of digits-1 in scientific form yields exactly `digits` significant digits:
    // 1234.5 with digits 3 prints "1.23e+03", giving digits "123" and exponent 3.
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, digits - 1);
    const std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
    Decimal d;
    const std::size_t e = s.find('e');
    for (char c : s.substr(0, e))
        if (c != '.')
            d.digits.push_back(c);
    d.exponent = std::atoi(std::string(s.substr(e + 1)).c_str());
    if (x == 0)
        d.exponent = 0;
    return d;
}

// The sign is always written and the digits are zero-padded: e = -5 with minDigits 2 gives "-05",
// and e = 123 gives "+123".
std::string exponentText(int e, int minDigits)
{
    std::string digits = std::to_string(std::abs(e));
    if (static_cast<int>(digits.size()) < minDigits)
        digits.insert(0, static_cast<std::size_t>(minDigits) - digits.size(), '0');
    return (e < 0 ? "-" : "+") + digits;
}

std::string trimTrailingZeros(std::string s)
{
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    return s;
}

// Gives the plain or exponent form with `precision` significant digits and trailing zeros dropped.
// With precision 7: 1234.5 gives "1234.5", 1200 gives "1200", 0.00012 gives "0.00012" and 1e-5
// gives "1E-05".
std::string general(double x, int precision)
{
    if (!std::isfinite(x))
        return nonFinite(x);
    if (x == 0)
        return "0";
    const Decimal d = decimalDigits(x, precision);
    const std::string sig = trimTrailingZeros(d.digits);
    std::string out = x < 0 ? "-" : "";
    const int e = d.exponent;
    if (e >= precision || e <= -5) {
        out += sig.substr(0, 1);
        if (sig.size() > 1)
            out += "." + sig.substr(1);
        return out + "E" + exponentText(e, 2);
    }
    if (e < 0)
        return out + "0." + std::string(static_cast<std::size_t>(-e - 1), '0') + sig;
    const std::size_t intDigits = static_cast<std::size_t>(e) + 1;
    if (sig.size() <= intDigits)
        return out + sig + std::string(intDigits - sig.size(), '0');
    return out + sig.substr(0, intDigits) + "." + sig.substr(intDigits);
}

} // namespace

std::string formatI(long long v, int width)
{
    return fitRight(std::to_string(v), width);
}

std::string formatF(double x, int width, int decimals)
{
    if (!std::isfinite(x))
        return fitRight(nonFinite(x), width);
    if (decimals < 0)
        decimals = 0;
    // Wide enough for any double in fixed notation.
    std::string buf(static_cast<std::size_t>(decimals) + 330, '\0');
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(x), std::chars_format::fixed, decimals);
    std::string body(buf.data(), r.ptr);
    // Checked before the leading zero is removed, so a value that rounds to zero, such as -0.001
    // with 2 decimals, prints ".00" with no minus sign.
    const bool allZero = body.find_first_not_of("0.") == std::string::npos;
    // "0.50" -> ".50"; keep "0." when the point would otherwise stand alone.
    if (body.size() > 2 && body[0] == '0' && body[1] == '.')
        body.erase(0, 1);
    else if (decimals == 0)
        body += '.';
    if (x < 0 && !allZero)
        body.insert(0, 1, '-');
    return fitRight(body, width);
}

std::string formatE(double x, int width, int digits)
{
    if (!std::isfinite(x))
        return fitRight(nonFinite(x), width);
    if (digits < 1)
        digits = 1;
    const Decimal d = decimalDigits(x, digits);
    // The mantissa is .d1d2…, so the exponent is one above the scientific one.
    const int e = x == 0 ? 0 : d.exponent + 1;
    if (std::abs(e) > 999)
        return std::string(static_cast<std::size_t>(std::max(width, 0)), '*');
    // 1234.5 with digits 3 gives digits "123" and e = 4, so ".123E+04"; a negative value gets "-."
    // in front.
    std::string body = (x < 0 ? "-." : ".") + d.digits;
    // Beyond two exponent digits the 'E' is dropped to make room: e = -120 gives ".123-120".
    body += std::abs(e) > 99 ? exponentText(e, 3) : "E" + exponentText(e, 2);
    return fitRight(body, width);
}

std::string formatFree(double x)
{
    if (!std::isfinite(x))
        return nonFinite(x);
    // Uses sixteen significant digits. An exponent of 0..6 is written in fixed form with 15 digits
    // after the point, and anything else, zero included, as d.ddd…E±nnn: 12.5 gives
    // "12.500000000000000".
    const Decimal d = decimalDigits(x, 16);
    std::string out = x < 0 ? "-" : "";
    if (x != 0 && d.exponent >= 0 && d.exponent < 7) {
        const std::size_t intDigits = static_cast<std::size_t>(d.exponent) + 1;
        const std::string frac = d.digits.substr(intDigits);
        return out + d.digits.substr(0, intDigits) + "." + frac + std::string(15 - frac.size(), '0');
    }
    return out + d.digits.substr(0, 1) + "." + d.digits.substr(1) + "E" + exponentText(d.exponent, 3);
}

std::string generalSingle(double x)
{
    // Rounded to float first, so the text shows the value a single-precision variable holds, with
    // 7 significant digits: 0.1 gives "0.1".
    return general(static_cast<double>(static_cast<float>(x)), 7);
}

std::string generalDouble(double x)
{
    return general(x, 15);
}

namespace {

// Reads the number at the start of `text` (after blanks). Returns the value and how many
// characters were used (0 when there is no number); nullopt value on overflow.
struct Scanned {
    std::optional<double> value;
    std::size_t end = 0;
};

Scanned scanNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    std::string num;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    bool anyDigit = false, point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            num += c;
        } else if (c == '.' && !point) {
            point = true;
            num += c;
        } else {
            break;
        }
    }
    // No digit means no number: "", "+" or "." alone give end 0 and value 0.
    if (!anyDigit)
        return {0.0, 0};
    // An exponent is taken only when a digit follows its letter, so "12e" stops at the 'e'. 'd'
    // and 'D' work like 'e', since num always gets 'e'.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
        std::size_t j = i + 1;
        std::string exp = "e";
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            exp += text[j++];
        const std::size_t firstDigit = j;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9')
            exp += text[j++];
        if (j > firstDigit) {
            num += exp;
            i = j;
        }
    }
    // A number that begins with its point, such as ".5", is given its leading zero before
    // from_chars reads it.
    if (num.front() == '.')
        num.insert(0, 1, '0');
    double v = 0;
    const auto r = std::from_chars(num.data(), num.data() + num.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
        // from_chars leaves v alone on overflow or underflow; tell them apart by the exponent.
        const std::size_t e = num.find('e');
        const bool tiny = e != std::string::npos && num[e + 1] == '-';
        if (!tiny)
            return {std::nullopt, i};
        v = 0.0;
    }
    // The sign was kept out of num and is applied last, so "-1e-400" gives -0.0.
    return {negative ? -v : v, i};
}

} // namespace

double leadingNumber(std::string_view text)
{
    const Scanned s = scanNumber(text);
    if (!s.value) {
        const auto first = text.find_first_not_of(" \t");
        // This case is overflow only: the sign of the text picks -HUGE_VAL or HUGE_VAL. With no
        // number at all, the scanned value is 0, and that is returned.
        return text[first] == '-' ? -HUGE_VAL : HUGE_VAL;
    }
    return *s.value;
}

std::optional<double> parseNumber(std::string_view text)
{
    const Scanned s = scanNumber(text);
    if (s.end == 0 || !s.value)
        return std::nullopt;
    // Only blanks and tabs may follow the number: "12 " gives 12, while "12x" and "1e5e" give
    // nullopt.
    if (text.find_first_not_of(" \t", s.end) != std::string_view::npos)
        return std::nullopt;
    return s.value;
}

std::optional<std::int16_t> parseInt16(std::string_view text)
{
    const auto v = parseNumber(text);
    // A fraction is rounded rather than rejected: "2.5" gives 2 and "3.5" gives 4, while "40000"
    // gives nullopt.
    return v ? roundToInt16(*v) : std::nullopt;
}

std::optional<std::int32_t> parseInt32(std::string_view text)
{
    const auto v = parseNumber(text);
    return v ? roundToInt32(*v) : std::nullopt;
}

std::optional<std::int16_t> roundToInt16(double x)
{
    if (!std::isfinite(x))
        return std::nullopt;
    const double r = std::nearbyint(x); // default rounding mode: half to even
    // The range test is on the rounded value, so 32767.4 is accepted as 32767 and 32767.6 is
    // refused.
    if (r < -32768.0 || r > 32767.0)
        return std::nullopt;
    return static_cast<std::int16_t>(r);
}

std::optional<std::int32_t> roundToInt32(double x)
{
    if (!std::isfinite(x))
        return std::nullopt;
    const double r = std::nearbyint(x);
    if (r < -2147483648.0 || r > 2147483647.0)
        return std::nullopt;
    return static_cast<std::int32_t>(r);
}

} // namespace kv::text
