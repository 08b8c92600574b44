/*
 * Implements the reader of raw scan text held in memory. The constructor cuts the text at the
 * first Ctrl-Z. NextToken splits fields at any byte up to the space, and ReadInt and ReadReal turn
 * each field into a number: 0 at the end of the text, otherwise Malformed throws RawScanError
 * naming the field, its line and the file. ReadReal tries an exact fast path first, then a strict
 * general grammar backed by from_chars. The free checks wrap refusal text into RawScanError for
 * both readers.
 */
#include "builder/core/RawScanText.h"

#include "common/NumberFormat.h"
#include "common/PrintableText.h"

#include <algorithm>
#include <charconv>
#include <system_error>
#include <utility>

namespace builder {

namespace {

constexpr char kCtrlZ = '\x1A';

// Longest text quoted from a damaged field in a message.
constexpr std::size_t kQuotedFieldLength = 40;

bool IsSeparator(char c)
{
    // The unsigned cast keeps bytes of 0x80 and above out, so only control characters (tab, CR, LF
    // included) and the space separate fields.
    return static_cast<unsigned char>(c) <= ' ';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Digits with an optional point and no exponent, at most 19 digits whose value stays within
// 2^53, at most 22 after the point: mantissa and power of ten are then exact doubles, and one
// correctly rounded division gives exactly what from_chars gives. The scanner writes its values
// this way (312.45679, 87).
bool QuickReal(std::string_view token, double& value)
{
    static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr uint64_t kExactMantissa = uint64_t{1} << 53;
    constexpr int kMaxDigits = 19; // the most that always fit in 64 bits
    const char* c = token.data();
    const char* last = c + token.size();
    // The token is never empty here, because ReadReal returns before calling on an empty one, so
    // reading *c is in bounds.
    const bool negative = *c == '-';
    if (negative || *c == '+')
        ++c;
    uint64_t mantissa = 0;
    int digits = 0;
    int fractionDigits = 0;
    bool point = false;
    for (; c < last; ++c) {
        if (IsDigit(*c)) {
            mantissa = mantissa * 10 + static_cast<uint64_t>(*c - '0');
            ++digits;
            fractionDigits += point ? 1 : 0;
        } else if (*c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // A mantissa past 19 digits may wrap, but the digit count rejects it. Example: "312.45679"
    // gives mantissa 31245679 with 5 fraction digits, so 31245679 / 1e5 = 312.45679. Exponents and
    // longer fields return false and fall to GeneralReal.
    if (digits == 0 || digits > kMaxDigits || mantissa > kExactMantissa || fractionDigits > 22)
        return false;
    const double magnitude = static_cast<double>(mantissa) / kPowersOfTen[fractionDigits];
    value = negative ? -magnitude : magnitude;
    return true;
}

// Accepts [+-] digits [. digits] [(E|e) [+-] digits], or [+-] . digits [exponent]; the library
// parser alone would also take "inf", "nan" and hexadecimal forms.
bool GeneralReal(std::string_view token, double& value)
{
    std::size_t i = 0;
    const std::size_t n = token.size();
    if (i < n && (token[i] == '+' || token[i] == '-'))
        ++i;
    std::size_t mantissaDigits = 0;
    for (; i < n && IsDigit(token[i]); ++i)
        ++mantissaDigits;
    if (i < n && token[i] == '.')
        for (++i; i < n && IsDigit(token[i]); ++i)
            ++mantissaDigits;
    // ".5" and "5." pass, while ".", "-" and "e5" fail here.
    if (mantissaDigits == 0)
        return false;
    if (i < n && (token[i] == 'E' || token[i] == 'e')) {
        ++i;
        if (i < n && (token[i] == '+' || token[i] == '-'))
            ++i;
        std::size_t exponentDigits = 0;
        for (; i < n && IsDigit(token[i]); ++i)
            ++exponentDigits;
        if (exponentDigits == 0)
            return false;
    }
    // Trailing text such as "1.2x" or "1e5.0" is refused.
    if (i != n)
        return false;
    // from_chars takes a leading '-' but not a '+'.
    if (token.front() == '+')
        token.remove_prefix(1);
    const auto res = std::from_chars(token.data(), token.data() + token.size(), value);
    // A value beyond the double range, such as "1e400", makes from_chars report an error, so the
    // field is refused as malformed.
    return res.ec == std::errc() && res.ptr == token.data() + token.size();
}

} // namespace

RawScanText::RawScanText(std::string_view text, std::string name) : m_name(std::move(name))
{
    // Everything after a Ctrl-Z is outside the text: Eof, reads and line counts all stop at it.
    const std::size_t z = text.find(kCtrlZ);
    m_begin = m_pos = text.data();
    m_end = text.data() + (z == std::string_view::npos ? text.size() : z);
}

void RawScanText::SkipSeparators()
{
    while (m_pos < m_end && IsSeparator(*m_pos))
        ++m_pos;
}

int32_t RawScanText::ReadInt()
{
    const std::string_view token = NextToken();
    // NextToken returns empty only when it has reached the end, so an exhausted text reads as 0.
    if (token.empty())
        return 0;
    const char* first = token.data();
    const char* last = token.data() + token.size();
    const bool plus = *first == '+';
    const std::size_t signLength = (plus || *first == '-') ? 1 : 0;
    // A lone sign is not well formed. A value beyond int32, such as "3000000000", fails in
    // from_chars and is refused the same way.
    bool wellFormed = token.size() > signLength;
    for (const char* c = first + signLength; c < last; ++c)
        wellFormed = wellFormed && IsDigit(*c);
    int32_t value = 0;
    // from_chars takes a leading '-' but not a '+'.
    if (!wellFormed || std::from_chars(first + (plus ? 1 : 0), last, value).ec != std::errc())
        Malformed(token, "integer");
    return value;
}

double RawScanText::ReadReal()
{
    const std::string_view token = NextToken();
    if (token.empty())
        return 0.0;
    double value = 0.0;
    // QuickReal's result, when it accepts, equals what from_chars gives; GeneralReal then takes
    // exponents and longer fields.
    if (!QuickReal(token, value) && !GeneralReal(token, value))
        Malformed(token, "number");
    return value;
}

void RawScanText::ReadLn()
{
    // A last line with no line end leaves the position at the end.
    while (m_pos < m_end) {
        const char c = *m_pos++;
        if (c == '\n')
            return;
        if (c == '\r') {
            if (m_pos < m_end && *m_pos == '\n')
                ++m_pos;
            return;
        }
    }
}

std::string RawScanText::ReadRestOfLine()
{
    const char* start = m_pos;
    // Stops before the CR or LF, leaving it for ReadLn.
    while (!Eoln())
        ++m_pos;
    return std::string(start, m_pos);
}

void RawScanText::SeekTo(const char* pos)
{
    // The clamp keeps the position inside the readable text whatever pointer is given.
    m_pos = std::clamp(pos, m_begin, m_end);
}

RawScanText RawScanText::Slice(const char* from, const char* to) const
{
    // The copy keeps m_begin, so the slice's messages count lines from the file start. Clamping
    // `to` to at least `from` turns a reversed range into an empty slice.
    RawScanText slice(*this);
    slice.m_pos = std::clamp(from, m_begin, m_end);
    slice.m_end = std::clamp(to, slice.m_pos, m_end);
    return slice;
}

std::string_view RawScanText::NextToken()
{
    SkipSeparators();
    // Recorded even for an empty token, so FieldLineNumber always names the last field tried.
    m_fieldStart = m_pos;
    while (m_pos < m_end && !IsSeparator(*m_pos))
        ++m_pos;
    return std::string_view(m_fieldStart, static_cast<std::size_t>(m_pos - m_fieldStart));
}

void RawScanText::Malformed(std::string_view token, const char* expected) const
{
    // At most 40 bytes of the field are quoted, escaped for display.
    throw RawScanError{"Invalid " + std::string(expected) + " \"" +
                       common::EscapeForMessage(token.substr(0, kQuotedFieldLength)) +
                       "\" on line " + std::to_string(FieldLineNumber()) + " of " + m_name + "."};
}

// A CR LF pair counts once: the line moves on at the LF, or at a lone CR.
int RawScanText::LineAt(const char* pos) const
{
    int line = 1;
    for (const char* c = m_begin; c < pos; ++c)
        if (*c == '\n' || (*c == '\r' && (c + 1 >= m_end || c[1] != '\n')))
            ++line;
    return line;
}

void Refuse(std::string message)
{
    throw RawScanError{std::move(message)};
}

void CheckRange(const RawScanText& text, const char* field, int32_t value, int32_t low,
                int32_t high)
{
    // Both bounds are inclusive.
    if (value < low || value > high)
        Refuse("The header of " + text.Name() + " gives " + field + " " + std::to_string(value) +
               "; it must lie between " + std::to_string(low) + " and " + std::to_string(high) +
               ".");
}

std::string RealRangeRefusal(int line, const std::string& name, const std::string& what,
                             double value, double low, double high)
{
    return "Line " + std::to_string(line) + " of " + name + " gives the " + what + " " +
           common::FormatGeneral15(value) + "; it must lie between " +
           common::FormatGeneral15(low) + " and " + common::FormatGeneral15(high) + ".";
}

void CheckDataLine(const RawScanText& text, const DataLine& line, int32_t frameCount,
                   int32_t rowCount)
{
    // An empty string means the line fits; any other text is thrown unchanged.
    if (std::string refusal = common::RawScanPlaceRefusal(
            line.row, line.frame, text.FieldLineNumber(), text.Name(), frameCount, rowCount);
        !refusal.empty())
        Refuse(std::move(refusal));
}

void CheckRawValue(const RawScanText& text, const DataLine& line)
{
    // As with the place check, an empty refusal accepts the value.
    if (std::string refusal =
            common::RawScanValueRefusal(line.value, text.FieldLineNumber(), text.Name());
        !refusal.empty())
        Refuse(std::move(refusal));
}

} // namespace builder
