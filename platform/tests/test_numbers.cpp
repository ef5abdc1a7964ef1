#include "platform/text/Numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <string>

using namespace kv::text;

TEST(SolverFields, IntegerForm)
{
    struct Case { long long v; int w; const char* out; };
    const Case cases[] = {
        {123, 5, "  123"}, {-7, 3, " -7"}, {0, 1, "0"}, {123456, 6, "123456"},
        {1234567, 6, "******"}, {-100, 3, "***"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatI(c.v, c.w), c.out) << c.v << " in " << c.w;
}

TEST(SolverFields, FixedPointForm)
{
    struct Case { double x; int w, d; const char* out; };
    const Case cases[] = {
        {0.5, 10, 2, "       .50"},       // no digit before the point below 1
        {-0.5, 10, 2, "      -.50"},
        {12.3456, 10, 2, "     12.35"},
        {0.00001, 12, 6, "     .000010"},
        {0.001234, 9, 6, "  .001234"},
        {0.999, 10, 2, "      1.00"},      // rounding decides, not the value read
        {0.0, 10, 2, "       .00"},
        {-0.001, 6, 2, "   .00"},          // no minus sign before a zero
        {12.5, 5, 0, "  12."},
        {0.3, 4, 0, "  0."},               // a lone point keeps its digit
        {123456.0, 8, 2, "********"},      // overflow
        {-99.99, 6, 2, "-99.99"},
        {-99.99, 5, 2, "*****"},
        {1e300, 12, 2, "************"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatF(c.x, c.w, c.d), c.out) << c.x << " F" << c.w << "." << c.d;
}

TEST(SolverFields, ExponentForm)
{
    struct Case { double x; int w, d; const char* out; };
    const Case cases[] = {
        {1.234567, 16, 6, "     .123457E+01"},
        {1.5, 12, 5, "  .15000E+01"},
        {-0.0025, 12, 5, " -.25000E-02"},
        {0.0, 16, 6, "     .000000E+00"},
        {-1.0, 16, 6, "    -.100000E+01"},
        {9.9999996, 16, 6, "     .100000E+02"},    // rounding carries into the exponent
        {1e-100, 16, 6, "     .100000E-99"},
        {1e-101, 16, 6, "     .100000-100"},       // three exponent digits replace the E
        {-4.5e150, 16, 6, "    -.450000+151"},
        {-123456.0, 11, 6, "***********"},
        {1e-5, 11, 6, ".100000E-04"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatE(c.x, c.w, c.d), c.out) << c.x << " E" << c.w << "." << c.d;
}

TEST(SolverFields, FreeForm)
{
    struct Case { double x; const char* out; };
    const Case cases[] = {
        {1234.5, "1234.500000000000000"},
        {0.5, "5.000000000000000E-001"},
        {-1.0, "-1.000000000000000"},
        {9999999.0, "9999999.000000000000000"},
        {1e7, "1.000000000000000E+007"},
        {-2.5e-120, "-2.500000000000000E-120"},
        {0.0, "0.000000000000000E+000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatFree(c.x), c.out) << c.x;
}

TEST(GeneralFormat, SinglePrecision)
{
    struct Case { double x; const char* out; };
    const Case cases[] = {
        {1e-12, "1E-12"}, {0.5, "0.5"}, {100.0, "100"}, {1234567.0, "1234567"},
        {1.5e20, "1.5E+20"}, {-0.25, "-0.25"}, {0.0, "0"}, {0.1, "0.1"},
        {1.0 / 3.0, "0.3333333"}, {12345678.0, "1.234568E+07"}, {0.0001, "0.0001"},
        {0.00001, "1E-05"}, {1.2566370614e-6, "1.256637E-06"}, {-1e30, "-1E+30"},
        {2.0 / 3.0, "0.6666667"}, {9999999.6, "1E+07"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(generalSingle(c.x), c.out) << c.x;
}

TEST(GeneralFormat, DoublePrecision)
{
    struct Case { double x; const char* out; };
    const Case cases[] = {
        {1e-12, "1E-12"}, {0.5, "0.5"}, {100.0, "100"}, {1234567.0, "1234567"},
        {1.5e20, "1.5E+20"}, {-0.25, "-0.25"}, {0.1, "0.1"},
        {1.0 / 3.0, "0.333333333333333"}, {123456789012345.0, "123456789012345"},
        {1e15, "1E+15"}, {0.00001, "1E-05"}, {1e100, "1E+100"}, {0.1 + 0.2, "0.3"},
        {12345678.0, "12345678"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(generalDouble(c.x), c.out) << c.x;
}

namespace {

// Puts the C and C++ locales of the whole process under a decimal-comma locale and restores
// both, whatever the test does.
struct DecimalCommaLocale {
    std::string savedC = std::setlocale(LC_ALL, nullptr);
    std::locale savedCpp;
    bool installed = false;
    DecimalCommaLocale()
    {
        if (std::setlocale(LC_ALL, "de_DE.UTF-8")) {
            installed = true;
            std::locale::global(std::locale("de_DE.UTF-8"));
        }
    }
    ~DecimalCommaLocale()
    {
        std::locale::global(savedCpp);
        std::setlocale(LC_ALL, savedC.c_str());
    }
};

} // namespace

TEST(NumberTexts, IgnoreTheUsersLocale)
{
    // A locale with a decimal comma must not leak into file texts nor into what is read.
    const DecimalCommaLocale comma;
    // tools/setup-deps.sh generates it; a machine without it cannot show the property.
    ASSERT_TRUE(comma.installed) << "the de_DE.UTF-8 locale is missing: run tools/setup-deps.sh";
    ASSERT_EQ(std::localeconv()->decimal_point, std::string(",")) << "the locale in force has no decimal comma";
    EXPECT_EQ(generalDouble(0.5), "0.5");
    EXPECT_EQ(generalSingle(1234.5), "1234.5");
    EXPECT_EQ(formatF(0.5, 4, 2), " .50");
    EXPECT_EQ(formatE(1.234567, 12, 6), " .123457E+01");
    EXPECT_EQ(leadingNumber("2.5"), 2.5);
    EXPECT_EQ(leadingNumber("2,5"), 2.0);
    EXPECT_EQ(parseNumber("-0.25"), -0.25);
}

TEST(LeadingNumber, ReadsTheNumberAtTheStart)
{
    struct Case { const char* text; double v; };
    const Case cases[] = {
        {"1,5", 1.0}, {"", 0.0}, {"2.5e3x", 2500.0}, {"  -3", -3.0}, {"+4", 4.0},
        {".5", 0.5}, {"-.25", -0.25}, {"7.", 7.0}, {"abc", 0.0}, {"-", 0.0}, {".", 0.0},
        {"1e", 1.0}, {"1e+", 1.0}, {"3D2", 300.0}, {"1.2.3", 1.2}, {"\t8", 8.0},
        {"1E-3", 0.001}, {"1e-400", 0.0}, {"x12", 0.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(leadingNumber(c.text), c.v) << '"' << c.text << '"';
    EXPECT_EQ(leadingNumber("1e400"), HUGE_VAL);
    EXPECT_EQ(leadingNumber("-1e400"), -HUGE_VAL);
}

TEST(IntegerRounding, HalfToEvenWithRangeChecks)
{
    struct Case { double x; std::optional<std::int16_t> i16; std::optional<std::int32_t> i32; };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {0.5, 0, 0}, {1.5, 2, 2}, {2.5, 2, 2}, {-2.5, -2, -2}, {-0.6, -1, -1},
        {32767.4, 32767, 32767}, {32767.5, std::nullopt, 32768}, {-32768.5, -32768, -32768},
        {-32769.0, std::nullopt, -32769}, {2147483647.0, std::nullopt, 2147483647},
        {2147483647.5, std::nullopt, std::nullopt}, {-2147483648.5, std::nullopt, -2147483647 - 1},
        {nan, std::nullopt, std::nullopt}, {HUGE_VAL, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(roundToInt16(c.x), c.i16) << c.x;
        EXPECT_EQ(roundToInt32(c.x), c.i32) << c.x;
    }
}

TEST(StrictConversion, WholeTextMustBeOneNumber)
{
    struct Case { const char* text; std::optional<double> v; };
    const Case cases[] = {
        {" 12.5 ", 12.5}, {"-1E-3", -0.001}, {"7", 7.0}, {"+.5", 0.5}, {"3.", 3.0},
        {"1,5", std::nullopt}, {"", std::nullopt}, {"  ", std::nullopt}, {"12a", std::nullopt},
        {"-", std::nullopt}, {"1e", std::nullopt}, {"1e400", std::nullopt}, {"abc", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseNumber(c.text), c.v) << '"' << c.text << '"';
}

TEST(StrictConversion, IntegersRoundHalfToEvenAndCheckRange)
{
    EXPECT_EQ(parseInt16("2.5"), std::optional<std::int16_t>(2));
    EXPECT_EQ(parseInt16("-32768"), std::optional<std::int16_t>(-32768));
    EXPECT_EQ(parseInt16("32768"), std::nullopt);
    EXPECT_EQ(parseInt16("x"), std::nullopt);
    EXPECT_EQ(parseInt32("8388608"), std::optional<std::int32_t>(8388608));
    EXPECT_EQ(parseInt32("3000000000"), std::nullopt);
}

TEST(GeneralFormat, ValuesBeyondSingleRangeAreVisiblyNotNumbers)
{
    EXPECT_EQ(generalSingle(1e39), "Inf");
    EXPECT_EQ(generalSingle(-1e39), "-Inf");
    EXPECT_EQ(generalDouble(std::numeric_limits<double>::quiet_NaN()), "NaN");
    EXPECT_EQ(formatF(HUGE_VAL, 2, 1), "**");
}
