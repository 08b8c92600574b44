/*
 * Checks the number helpers used when writing and reading text files. Two roundings to int32
 * saturate at the type's ends. Four general forms write 8, 15, 6 or 12 significant digits,
 * switching between fixed and scientific notation, each with its own exponent width. A fixed-width
 * 23-character scientific form, an integer writer and ParseReal are also covered. Most checks are
 * parameterised tables of exact expected text. The 8-digit form's fast path is compared with its
 * plain reference over more than a million chosen values. A last test requires every finite value
 * written by the formatters to read back as a number of the right sign and magnitude.
 */
#include "common/NumberFormat.h"

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

using namespace common;

namespace {

// Used by the saturation rows: out-of-range and infinite inputs clamp to kMaxInt or kMinInt, and
// NaN gives 0.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();
constexpr int32_t kMinInt = std::numeric_limits<int32_t>::min();

// One input with its expected result under each rounding rule.
struct RoundCase {
    double x;
    int32_t halfUp;
    int32_t halfEven;
};

class RoundingTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundingTest, GivesTheDocumentedInteger)
{
    const RoundCase c = GetParam();
    // Half-up sends ties toward plus infinity, so -2.5 gives -2 and -0.5 gives 0. Half-even sends
    // ties to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(RoundHalfUp(c.x), c.halfUp) << "RoundHalfUp(" << c.x << ")";
    EXPECT_EQ(RoundHalfEven(c.x), c.halfEven) << "RoundHalfEven(" << c.x << ")";
}

// 2147483647.6 rounds to 2^31, one past the int32 maximum, and must clamp rather than wrap;
// -2147483648.9 likewise rounds to one below the minimum.
INSTANTIATE_TEST_SUITE_P(
    Table, RoundingTest,
    ::testing::Values(
        RoundCase{2.5, 3, 2}, RoundCase{2.4999, 2, 2}, RoundCase{-2.5, -2, -2},
        RoundCase{-2.7, -2, -3}, RoundCase{0.5, 1, 0}, RoundCase{1.5, 2, 2}, RoundCase{3.5, 4, 4},
        RoundCase{-0.5, 0, 0}, RoundCase{-1.5, -1, -2}, RoundCase{0.0, 0, 0}, RoundCase{-0.0, 0, 0},
        RoundCase{7.0, 7, 7}, RoundCase{2.6, 3, 3}, RoundCase{-2.4, -2, -2},
        // Beyond int32 and non-finite values saturate (NaN gives 0) instead of being undefined.
        RoundCase{2147483647.4, kMaxInt, kMaxInt}, RoundCase{2147483647.6, kMaxInt, kMaxInt},
        RoundCase{-2147483648.9, kMinInt, kMinInt}, RoundCase{1e300, kMaxInt, kMaxInt},
        RoundCase{-1e300, kMinInt, kMinInt}, RoundCase{kInf, kMaxInt, kMaxInt},
        RoundCase{-kInf, kMinInt, kMinInt}, RoundCase{kNaN, 0, 0}));

// A value and the exact text the formatter must produce for it.
struct FormatCase {
    double value;
    const char* text;
};

class General8Test : public ::testing::TestWithParam<FormatCase> {};

TEST_P(General8Test, WritesTheGeneralForm)
{
    EXPECT_EQ(FormatGeneral8(GetParam().value), GetParam().text);
}

// Rounding to eight significant digits decides the notation. 99999999.5 becomes 100000000, nine
// digits before the point, so it is written "1E008", while 12345678.4 stays fixed as "12345678".
// Likewise 9.99999995 carries to 10.000000 and prints "10". 1/3 keeps eight digits after the zero
// as "0.33333333".
INSTANTIATE_TEST_SUITE_P(
    Table, General8Test,
    ::testing::Values(
        // Fixed notation: no trailing zeros, no trailing point.
        FormatCase{12.5, "12.5"}, FormatCase{-0.0003, "-0.0003"}, FormatCase{7, "7"},
        FormatCase{312.45679, "312.45679"}, FormatCase{87, "87"}, FormatCase{0, "0"},
        FormatCase{2, "2"}, FormatCase{-1, "-1"}, FormatCase{0.1, "0.1"},
        FormatCase{1.0 / 3.0, "0.33333333"}, FormatCase{-2.0 / 3.0, "-0.66666667"},
        FormatCase{312.456789, "312.45679"}, FormatCase{1234.5678912, "1234.5679"},
        // The ends of the fixed range: 0.0001 <= |v| < 10^8, judged after rounding.
        FormatCase{0.0001, "0.0001"}, FormatCase{-0.00012345678, "-0.00012345678"},
        FormatCase{99999999, "99999999"}, FormatCase{12345678.4, "12345678"},
        FormatCase{99999999.5, "1E008"}, FormatCase{1e8, "1E008"},
        // Scientific notation: at least three exponent digits, '-' only for negative exponents.
        FormatCase{0.000015, "1.5E-005"}, FormatCase{2e9, "2E009"}, FormatCase{0.00001, "1E-005"},
        FormatCase{123456789, "1.2345679E008"}, FormatCase{-1.5e-300, "-1.5E-300"},
        FormatCase{1e100, "1E100"}, FormatCase{5e-324, "5E-324"},
        // Negative zero never prints a sign.
        FormatCase{-0.0, "0"},
        // A dropped 5 rounds away from zero on the shortest decimal text.
        FormatCase{1.00000005, "1.0000001"}, FormatCase{-1.00000005, "-1.0000001"},
        FormatCase{0.123456785, "0.12345679"}, FormatCase{99999999.95, "1E008"},
        FormatCase{9.99999995, "10"}, FormatCase{kInf, "INF"}, FormatCase{-kInf, "-INF"},
        FormatCase{kNaN, "NAN"}));

class General15Test : public ::testing::TestWithParam<FormatCase> {};

TEST_P(General15Test, WritesTheGeneralForm)
{
    EXPECT_EQ(FormatGeneral15(GetParam().value), GetParam().text);
}

// Fifteen significant digits with the exponent written without padding ("1E15", "1E-5"). 48/255
// shows all fifteen digits kept after the leading zero.
INSTANTIATE_TEST_SUITE_P(
    Table, General15Test,
    ::testing::Values(FormatCase{1, "1"}, FormatCase{0.5, "0.5"}, FormatCase{0, "0"},
                      FormatCase{-0.0, "0"}, FormatCase{48.0 / 255.0, "0.188235294117647"},
                      FormatCase{168.0 / 255.0, "0.658823529411765"}, FormatCase{0.1, "0.1"},
                      FormatCase{123456789012345, "123456789012345"}, FormatCase{1e15, "1E15"},
                      FormatCase{0.00001, "1E-5"}, FormatCase{0.0001, "0.0001"},
                      FormatCase{-2.5e-7, "-2.5E-7"}, FormatCase{1e300, "1E300"}));

class General6Test : public ::testing::TestWithParam<FormatCase> {};

TEST_P(General6Test, WritesTheGeneralForm)
{
    EXPECT_EQ(FormatGeneral6(GetParam().value), GetParam().text);
}

// Six significant digits with at least two exponent digits. 999999.5 rounds to 1000000, seven
// digits, so it becomes "1E06", and 12.34567 rounds to "12.3457".
INSTANTIATE_TEST_SUITE_P(
    Table, General6Test,
    ::testing::Values(
        // Fixed notation, six significant digits, no trailing zeros or point.
        FormatCase{200, "200"}, FormatCase{1, "1"}, FormatCase{0.5, "0.5"},
        FormatCase{25.4, "25.4"}, FormatCase{12.3456, "12.3456"}, FormatCase{12.34567, "12.3457"},
        FormatCase{-3.25, "-3.25"}, FormatCase{1.0 / 3.0, "0.333333"}, FormatCase{0, "0"},
        FormatCase{-0.0, "0"},
        // The ends of the fixed range: 0.0001 <= |v| < 10^6, judged after rounding.
        FormatCase{0.0001, "0.0001"}, FormatCase{999999, "999999"}, FormatCase{999999.5, "1E06"},
        FormatCase{1234567, "1.23457E06"}, FormatCase{0.00001, "1E-05"},
        FormatCase{-0.000015, "-1.5E-05"},
        // Exponents beyond two digits are written in full.
        FormatCase{1e100, "1E100"}, FormatCase{2.5e-123, "2.5E-123"}));

class General12Test : public ::testing::TestWithParam<FormatCase> {};

TEST_P(General12Test, WritesTheGeneralForm)
{
    EXPECT_EQ(FormatGeneral12(GetParam().value), GetParam().text);
}

// Twelve significant digits with a two-digit minimum exponent. 999999999999.5 carries to thirteen
// digits and becomes "1E12", and 0.00001234 falls below 0.0001, giving "1.234E-05".
INSTANTIATE_TEST_SUITE_P(
    Table, General12Test,
    ::testing::Values(FormatCase{-12.5, "-12.5"}, FormatCase{1.0 / 3.0, "0.333333333333"},
                      FormatCase{123456789012.4, "123456789012"},
                      FormatCase{999999999999.5, "1E12"},
                      FormatCase{1234567890123, "1.23456789012E12"}, FormatCase{0.0001, "0.0001"},
                      FormatCase{0.00001234, "1.234E-05"}, FormatCase{-0.0, "0"},
                      FormatCase{2.5e-123, "2.5E-123"}));

// value is compared only when ok is true; failing rows must leave the output untouched.
struct ParseCase {
    const char* text;
    bool ok;
    double value; // when ok
};

class ParseRealTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseRealTest, ReadsTypedRealsOnly)
{
    const ParseCase c = GetParam();
    // Preset to -7 so a parse that fails can be seen to leave the value unchanged.
    double value = -7;
    EXPECT_EQ(ParseReal(c.text, value), c.ok) << '"' << c.text << '"';
    EXPECT_DOUBLE_EQ(value, c.ok ? c.value : -7) << '"' << c.text << '"';
}

// Surrounding spaces, a sign, an exponent and a point at either end are accepted. Text with no
// digits ("." or "-"), a comma, trailing letters, a second sign, inf or nan, and a value that
// overflows ("1e999") are all refused.
INSTANTIATE_TEST_SUITE_P(Table, ParseRealTest,
                         ::testing::Values(ParseCase{"25.4", true, 25.4},
                                           ParseCase{"1.52", true, 1.52}, ParseCase{"1.", true, 1},
                                           ParseCase{".5", true, 0.5}, ParseCase{"+2", true, 2},
                                           ParseCase{"-3E2", true, -300}, ParseCase{" 7 ", true, 7},
                                           ParseCase{"0", true, 0}, ParseCase{"1e-3", true, 0.001},
                                           // Not numbers: the value stays.
                                           ParseCase{"", false, 0}, ParseCase{" ", false, 0},
                                           ParseCase{".", false, 0}, ParseCase{"-", false, 0},
                                           ParseCase{"1.5.2", false, 0}, ParseCase{"abc", false, 0},
                                           ParseCase{"1,5", false, 0}, ParseCase{"2x", false, 0},
                                           ParseCase{"inf", false, 0}, ParseCase{"nan", false, 0},
                                           ParseCase{"--1", false, 0},
                                           ParseCase{"1e999", false, 0}));

class Scientific23Test : public ::testing::TestWithParam<FormatCase> {};

TEST_P(Scientific23Test, WritesTwentyThreeCharacters)
{
    // The fixed width comes from a sign column (a space unless negative), one digit, a point, 14
    // decimals, "E", an exponent sign and four exponent digits: 1+1+1+14+1+1+4 = 23. Non-finite
    // values are right-aligned in the same width.
    const std::string text = FormatScientific23(GetParam().value);
    EXPECT_EQ(text, GetParam().text);
    EXPECT_EQ(text.size(), 23u);
}

// The literal 9.9999999999999999 is nearer to 10 than to any other double, so it prints as
// 1E+0001. Negative zero prints with a space, like positive zero.
INSTANTIATE_TEST_SUITE_P(
    Table, Scientific23Test,
    ::testing::Values(
        FormatCase{0.5, " 5.00000000000000E-0001"}, FormatCase{1, " 1.00000000000000E+0000"},
        FormatCase{-2.5, "-2.50000000000000E+0000"}, FormatCase{25.4, " 2.54000000000000E+0001"},
        FormatCase{0, " 0.00000000000000E+0000"}, FormatCase{-0.0, " 0.00000000000000E+0000"},
        FormatCase{1.0 / 3.0, " 3.33333333333333E-0001"},
        FormatCase{2.0 / 3.0, " 6.66666666666667E-0001"},
        FormatCase{2.0 / 255.0, " 7.84313725490196E-0003"},
        FormatCase{1e300, " 1.00000000000000E+0300"},
        FormatCase{-1e-300, "-1.00000000000000E-0300"},
        FormatCase{9.9999999999999999, " 1.00000000000000E+0001"},
        FormatCase{kInf, "                    INF"}, FormatCase{-kInf, "                   -INF"},
        FormatCase{kNaN, "                    NAN"}));

TEST(FormatInt, WritesPlainDecimal)
{
    // The buffer size kMaxNumberText is shared by all the To writers. The returned value, together
    // with buf, bounds the written text, so no terminator is needed.
    char buf[kMaxNumberText];
    EXPECT_EQ(std::string(buf, FormatIntTo(buf, -10000)), "-10000");
    EXPECT_EQ(std::string(buf, FormatIntTo(buf, 0)), "0");
    // The int64 minimum has no positive counterpart in int64, so its digits cannot come from
    // negating it first.
    EXPECT_EQ(std::string(buf, FormatIntTo(buf, std::numeric_limits<int64_t>::min())),
              "-9223372036854775808");
}

} // namespace

namespace {

// Wraps the writer that takes the short cut for common magnitudes.
std::string General8(double v)
{
    char buf[kMaxNumberText];
    return std::string(buf, FormatGeneral8To(buf, v));
}

// Wraps the plain-definition writer the short cut is checked against.
std::string General8Reference(double v)
{
    char buf[kMaxNumberText];
    return std::string(buf, FormatGeneral8ReferenceTo(buf, v));
}

// The 8-digit form takes a short cut for the magnitudes exports meet most; it must give exactly
// the text of the plain definition for every value, near half-way points and digit carries too.
TEST(FormatGeneral8, ShortCutAgreesWithThePlainDefinition)
{
    // A fixed seed makes every run check the same values, so a failure repeats.
    std::mt19937_64 random(20261212);
    std::uniform_real_distribution<double> exponent(-6.0, 10.0);
    std::uniform_int_distribution<int64_t> nineDigits(100000000, 999999999);
    std::uniform_int_distribution<int> shift(-12, 9);
    std::uniform_int_distribution<int> nudge(-3, 3);
    int checked = 0;
    // Each draw is checked with both signs. hexfloat shows the exact bits of a failing value, and
    // a failed ASSERT returns from the lambda before counting it.
    auto check = [&](double v) {
        ASSERT_EQ(General8(v), General8Reference(v)) << std::hexfloat << v;
        ASSERT_EQ(General8(-v), General8Reference(-v)) << std::hexfloat << -v;
        ++checked;
    };
    for (int i = 0; i < 300000; ++i) {
        // Log-uniform magnitudes across both ends of the fixed range.
        check(std::pow(10.0, exponent(random)));
        // Nine-digit decimals ending in 5 (half-way points at the eighth digit) and their
        // neighbouring doubles.
        const int64_t n = nineDigits(random) / 10 * 10 + 5;
        // n is a nine-digit integer with its last digit forced to 5, e.g. 123456789 becomes
        // 123456785. Scaled by a power of ten, it sits half-way between two eight-digit decimals.
        const double tie = static_cast<double>(n) * std::pow(10.0, shift(random));
        double nearby = tie;
        // Steps up to three doubles away from the tie, upward toward 1e300 or downward toward 0,
        // one nextafter per step.
        for (int k = nudge(random); k != 0; k += k > 0 ? -1 : 1)
            nearby = std::nextafter(nearby, k > 0 ? 1e300 : 0.0);
        check(tie);
        check(nearby);
        // Values just below a power of ten, where rounding carries into a new digit.
        check(std::nextafter(std::pow(10.0, shift(random)), 0.0));
    }
    // Fixed values at the ends of the fixed range, at known carries, and at ties whose double lies
    // just off the decimal.
    for (double v : {0.0001, 99999999.0, 99999999.5, 9.99999995, 0.1, 0.3, 2.675, 1e8, 12345678.5})
        check(v);
    // Each loop pass makes four checks, 1.2 million in all, so a lower count means some checks
    // failed.
    EXPECT_GT(checked, 1000000);
}

} // namespace

namespace {

// The value a reader gets back from a text the formatters wrote; false when it reads none.
bool ReadsBack(std::string text, double& value)
{
    // Leading padding is dropped before parsing. A text counts as read back only if ParseReal
    // accepts it and the value is finite, so "INF" never passes.
    text.erase(0, text.find_first_not_of(' '));
    return ParseReal(text, value) && std::isfinite(value);
}

TEST(NumberFormat, EveryFiniteValueWrittenReadsBackAsANumber)
{
    // Rounded to 15 digits the largest double became 1.79769313486232E308, beyond the double
    // range: the settings and model files holding it were written but never read again.
    constexpr double kLargest = std::numeric_limits<double>::max();
    // Values at and just below the top of the double range, with both signs, plus the smallest
    // subnormal and smallest normal doubles.
    const double values[] = {kLargest,
                             -kLargest,
                             std::nextafter(kLargest, 0.0),
                             1.797693134862315e308,
                             1.7976931348623e308,
                             1e308,
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::min(),
                             9.999999999999999e307};
    for (const double v : values) {
        for (const std::string& text :
             {FormatScientific23(v), FormatGeneral15(v), FormatGeneral8(v), FormatGeneral6(v)}) {
            double back = 0;
            ASSERT_TRUE(ReadsBack(text, back)) << text;
            // The value read back must stay in range, keep its sign and lie within a relative
            // error of 1e-5 of the original.
            EXPECT_LE(std::fabs(back), kLargest) << text;
            EXPECT_EQ(back < 0, v < 0) << text;
            // Cut rather than rounded only at the very top of the range.
            EXPECT_LE(std::fabs(back - v), std::fabs(v) * 1e-5) << text;
        }
    }
    // The largest double is about 1.7976931348623157E308. Rounding to fifteen digits would give
    // ...232, past the range, so the last digit is cut to ...231.
    EXPECT_EQ(FormatScientific23(kLargest), " 1.79769313486231E+0308");
    EXPECT_EQ(FormatScientific23(-kLargest), "-1.79769313486231E+0308");
    EXPECT_EQ(FormatGeneral15(kLargest), "1.79769313486231E308");
    // Below the top the rounding stays as it was.
    EXPECT_EQ(FormatScientific23(1.7976931348623e308), " 1.79769313486230E+0308");
    EXPECT_EQ(FormatScientific23(2.675), " 2.67500000000000E+0000");
}

} // namespace
