#include "common/NumberFormat.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace common {

namespace {

constexpr double kInt32Min = static_cast<double>(std::numeric_limits<int32_t>::min());
constexpr double kInt32Max = static_cast<double>(std::numeric_limits<int32_t>::max());

int32_t SaturateToInt32(double x)
{
    if (std::isnan(x))
        return 0;
    if (x <= kInt32Min)
        return std::numeric_limits<int32_t>::min();
    if (x >= kInt32Max)
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(x);
}

// The decimal digits of a finite, non-zero magnitude rounded to at most `maxDigits`
// significant digits: value = 0.d1d2...dn x 10^exponent10, with n <= maxDigits and no
// trailing zeros in `digits`.
struct DecimalDigits {
    char digits[24];
    int count = 0;
    int exponent10 = 0; // so that |value| = 0.d1d2... x 10^exponent10
};

DecimalDigits RoundToDigits(double magnitude, int maxDigits, bool roundUpAllowed)
{
    // The shortest round-tripping text carries at most 17 significant digits; rounding it
    // (instead of the exact binary value) is what a reader of the number expects.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
    *res.ptr = '\0';

    DecimalDigits d;
    const char* p = buf;
    for (; *p != 'e'; ++p) {
        if (*p != '.')
            d.digits[d.count++] = *p;
    }
    int scientificExponent = 0;
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), res.ptr, scientificExponent);
    d.exponent10 = scientificExponent + 1;

    if (d.count > maxDigits) {
        const bool roundUp = roundUpAllowed && d.digits[maxDigits] >= '5';
        d.count = maxDigits;
        if (roundUp) {
            int i = d.count - 1;
            while (i >= 0 && d.digits[i] == '9') {
                d.digits[i] = '0';
                --i;
            }
            if (i >= 0) {
                ++d.digits[i];
            } else {
                // 9.99..9 rounded up to 10: one digit '1' and the exponent grows.
                d.digits[0] = '1';
                d.count = 1;
                ++d.exponent10;
            }
        }
    }
    while (d.count > 1 && d.digits[d.count - 1] == '0')
        --d.count;
    return d;
}

// True when the digits read back as a finite double.
bool WithinDoubleRange(const DecimalDigits& d)
{
    char text[64];
    std::memcpy(text, "0.", 2);
    std::memcpy(text + 2, d.digits, static_cast<std::size_t>(d.count));
    char* end = text + 2 + d.count;
    *end++ = 'e';
    end = std::to_chars(end, text + sizeof text, d.exponent10).ptr;
    double back = 0;
    const auto res = std::from_chars(text, end, back);
    return res.ec == std::errc() && std::isfinite(back);
}

// RoundToDigits, except that a value whose rounding up would carry it past the largest double
// (1.7976931348623157E308 to 15 digits is 1.79769313486232E308) has its digits cut instead: a
// number the programs write must read back.
DecimalDigits RoundToDigits(double magnitude, int maxDigits)
{
    const DecimalDigits rounded = RoundToDigits(magnitude, maxDigits, true);
    if (rounded.exponent10 < 309 || WithinDoubleRange(rounded))
        return rounded;
    return RoundToDigits(magnitude, maxDigits, false);
}

std::size_t WriteNonFinite(char* out, double value)
{
    const char* text = std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF");
    const std::size_t n = std::strlen(text);
    std::memcpy(out, text, n);
    return n;
}

std::size_t WriteExponentDigits(char* out, int exponent, int minDigits)
{
    char buf[8];
    const auto res = std::to_chars(buf, buf + sizeof buf, exponent);
    const int n = static_cast<int>(res.ptr - buf);
    std::size_t pos = 0;
    for (int i = n; i < minDigits; ++i)
        out[pos++] = '0';
    std::memcpy(out + pos, buf, static_cast<std::size_t>(n));
    return pos + static_cast<std::size_t>(n);
}

std::size_t FormatGeneralTo(char* out, double value, int maxDigits, int minExponentDigits)
{
    if (!std::isfinite(value))
        return WriteNonFinite(out, value);
    if (value == 0.0) {
        out[0] = '0';
        return 1;
    }
    std::size_t pos = 0;
    if (value < 0)
        out[pos++] = '-';
    const DecimalDigits d = RoundToDigits(std::fabs(value), maxDigits);
    const int e = d.exponent10;

    if (e >= -3 && e <= maxDigits) {
        if (e <= 0) {
            out[pos++] = '0';
            out[pos++] = '.';
            for (int i = 0; i < -e; ++i)
                out[pos++] = '0';
            std::memcpy(out + pos, d.digits, static_cast<std::size_t>(d.count));
            pos += static_cast<std::size_t>(d.count);
        } else {
            for (int i = 0; i < e; ++i)
                out[pos++] = i < d.count ? d.digits[i] : '0';
            if (d.count > e) {
                out[pos++] = '.';
                const int rest = d.count - e;
                std::memcpy(out + pos, d.digits + e, static_cast<std::size_t>(rest));
                pos += static_cast<std::size_t>(rest);
            }
        }
        return pos;
    }

    out[pos++] = d.digits[0];
    if (d.count > 1) {
        out[pos++] = '.';
        std::memcpy(out + pos, d.digits + 1, static_cast<std::size_t>(d.count - 1));
        pos += static_cast<std::size_t>(d.count - 1);
    }
    out[pos++] = 'E';
    const int scientificExponent = e - 1;
    if (scientificExponent < 0)
        out[pos++] = '-';
    pos += WriteExponentDigits(out + pos, std::abs(scientificExponent), minExponentDigits);
    return pos;
}

// The powers of ten 10^0 .. 10^11, exact as doubles.
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11};

// "00" .. "99", for writing two digits at a time.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The fixed-notation case of the 8-digit form for 0.0001 <= |v| < 10^8 without the detour
// through the shortest text: scale v to an eight-digit integer and round it. The result equals
// rounding the shortest text whenever v lies clearly away from a half-way point; near one (and
// outside this range) the caller takes the general path. Returns 0 when it declines.
std::size_t FastGeneral8To(char* out, double value)
{
    const double magnitude = std::fabs(value);
    if (!(magnitude >= 1e-4 && magnitude < 1e8))
        return 0;
    // Digits before the point: 8 - p where p is the smallest power with magnitude * 10^p >= 10^7.
    int p = 0;
    while (p < 11 && magnitude * kPowersOfTen[p] < 1e7)
        ++p;
    const double scaled = magnitude * kPowersOfTen[p];
    if (scaled < 1e7 || scaled >= 1e8)
        return 0;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    // The product carries a rounding error of about one unit in 2^-52 of 10^8, some 2e-8; a
    // fraction this far from one half rounds the same way however the error fell, and the same
    // way as the shortest text of v (which lies within half a unit of v).
    constexpr double kTieMargin = 1e-6;
    if (std::fabs(fraction - 0.5) < kTieMargin)
        return 0;
    uint32_t digits = static_cast<uint32_t>(whole) + (fraction > 0.5 ? 1u : 0u);
    int pointPosition = 8 - p; // digits before the decimal point; <= 0 means leading zeros
    if (digits == 100000000u) {
        digits = 10000000u;
        ++pointPosition;
        if (pointPosition > 8)
            return 0; // rounded up to 10^8: scientific notation
    }

    char d[8];
    const uint32_t high = digits / 10000u;
    const uint32_t low = digits % 10000u;
    std::memcpy(d, kDigitPairs + 2 * (high / 100u), 2);
    std::memcpy(d + 2, kDigitPairs + 2 * (high % 100u), 2);
    std::memcpy(d + 4, kDigitPairs + 2 * (low / 100u), 2);
    std::memcpy(d + 6, kDigitPairs + 2 * (low % 100u), 2);
    int count = 8;
    while (count > 1 && d[count - 1] == '0')
        --count;

    std::size_t pos = 0;
    if (value < 0)
        out[pos++] = '-';
    if (pointPosition <= 0) {
        out[pos++] = '0';
        out[pos++] = '.';
        for (int i = 0; i < -pointPosition; ++i)
            out[pos++] = '0';
        std::memcpy(out + pos, d, static_cast<std::size_t>(count));
        return pos + static_cast<std::size_t>(count);
    }
    for (int i = 0; i < pointPosition; ++i)
        out[pos++] = i < count ? d[i] : '0';
    if (count > pointPosition) {
        out[pos++] = '.';
        std::memcpy(out + pos, d + pointPosition, static_cast<std::size_t>(count - pointPosition));
        pos += static_cast<std::size_t>(count - pointPosition);
    }
    return pos;
}

} // namespace

int32_t RoundHalfUp(double x)
{
    if (std::isnan(x))
        return 0;
    const double truncated = std::trunc(x);
    const double result = (x >= truncated + 0.5) ? truncated + 1.0 : truncated;
    return SaturateToInt32(result);
}

int32_t RoundHalfEven(double x)
{
    if (std::isnan(x))
        return 0;
    // nearbyint follows the current rounding mode, which the programs never change from
    // round-to-nearest-even.
    return SaturateToInt32(std::nearbyint(x));
}

std::size_t FormatGeneral8To(char* out, double value)
{
    if (const std::size_t n = FastGeneral8To(out, value); n != 0)
        return n;
    return FormatGeneralTo(out, value, 8, 3);
}

std::size_t FormatGeneral8ReferenceTo(char* out, double value)
{
    return FormatGeneralTo(out, value, 8, 3);
}

std::size_t FormatGeneral15To(char* out, double value)
{
    return FormatGeneralTo(out, value, 15, 1);
}

std::size_t FormatGeneral6To(char* out, double value)
{
    return FormatGeneralTo(out, value, 6, 2);
}

std::size_t FormatGeneral12To(char* out, double value)
{
    return FormatGeneralTo(out, value, 12, 2);
}

std::size_t FormatScientific23To(char* out, double value)
{
    constexpr std::size_t kWidth = 23;
    constexpr int kDigits = 15;
    if (!std::isfinite(value)) {
        char text[8];
        std::size_t n = 0;
        if (!(value < 0))
            text[n++] = ' ';
        n += WriteNonFinite(text + n, value);
        std::memset(out, ' ', kWidth - n);
        std::memcpy(out + kWidth - n, text, n);
        return kWidth;
    }
    std::size_t pos = 0;
    out[pos++] = value < 0 ? '-' : ' ';
    int exponent = 0;
    char digits[kDigits];
    std::memset(digits, '0', sizeof digits);
    if (value != 0.0) {
        const DecimalDigits d = RoundToDigits(std::fabs(value), kDigits);
        std::memcpy(digits, d.digits, static_cast<std::size_t>(d.count));
        exponent = d.exponent10 - 1;
    }
    out[pos++] = digits[0];
    out[pos++] = '.';
    std::memcpy(out + pos, digits + 1, kDigits - 1);
    pos += kDigits - 1;
    out[pos++] = 'E';
    out[pos++] = exponent < 0 ? '-' : '+';
    pos += WriteExponentDigits(out + pos, std::abs(exponent), 4);
    return pos;
}

std::size_t FormatIntTo(char* out, int64_t value)
{
    const auto res = std::to_chars(out, out + 20, value);
    return static_cast<std::size_t>(res.ptr - out);
}

std::string FormatGeneral8(double value)
{
    char buf[kMaxNumberText];
    return std::string(buf, FormatGeneral8To(buf, value));
}

std::string FormatGeneral15(double value)
{
    char buf[kMaxNumberText];
    return std::string(buf, FormatGeneral15To(buf, value));
}

std::string FormatGeneral6(double value)
{
    char buf[kMaxNumberText];
    return std::string(buf, FormatGeneral6To(buf, value));
}

std::string FormatGeneral12(double value)
{
    char buf[kMaxNumberText];
    return std::string(buf, FormatGeneral12To(buf, value));
}

std::string FormatScientific23(double value)
{
    char buf[kMaxNumberText];
    return std::string(buf, FormatScientific23To(buf, value));
}

bool ParseReal(std::string_view text, double& value)
{
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars would also take "inf", "nan" and hexadecimal forms; a typed number starts
    // with a digit or the decimal point.
    if (text.empty() ||
        !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '.'))
        return false;
    double parsed = 0;
    const auto res =
        std::from_chars(text.data(), text.data() + text.size(), parsed, std::chars_format::general);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size())
        return false;
    value = negative ? -parsed : parsed;
    return true;
}

} // namespace common
