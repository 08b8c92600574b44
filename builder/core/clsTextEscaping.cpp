/*
 * Byte-level escaping helpers for names placed into export files. Each public function copies its
 * input once, byte by byte, into a string reserved at the input size. OneLineText also asks the
 * UTF-8 check, which measures one sequence at a time.
 */
#include "builder/core/clsTextEscaping.h"

#include <cstddef>
#include <cstdint>

namespace builder {

namespace {

// Counts C0 controls and DEL only. Bytes 0x80 and above are not controls here, so UTF-8 passes
// every caller that uses this test.
bool IsControl(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

bool IsUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Length of the well-formed UTF-8 sequence starting at text[i], or 0 when the bytes there are
// not one (stray continuation byte, overlong form, surrogate, beyond U+10FFFF, cut short).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i)
{
    // Bytes are read as unsigned char because plain char may be signed, which would make every
    // comparison against 0x80 and above fail.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;  // allowed range of the second byte, which rules out overlong
    unsigned char high = 0xBF; // forms, surrogates and code points past U+10FFFF
    // C0 and C1 leads are rejected because they could only start overlong two-byte forms. F5 and
    // above are rejected because they lead past U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // Example: ED A0 80 would encode the surrogate U+D800, and A0 is above high 0x9F, so the
        // length is 0.
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is rejected before any byte past the end is read.
    if (i + length > text.size())
        return 0;
    if (byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    }
    return length;
}

} // namespace

std::string PercentEncodeUriSegment(std::string_view bytes)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            encoded.push_back(ch);
        } else {
            encoded.push_back('%');
            // High nibble first, with uppercase digits: '#' (0x23) gives %23.
            encoded.push_back(kHex[c >> 4]);
            encoded.push_back(kHex[c & 0x0F]);
        }
    }
    return encoded;
}

std::string EscapeXmlText(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char ch : text) {
        switch (ch) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&apos;";
            break;
        default:
            escaped.push_back(ch);
            break;
        }
    }
    return escaped;
}

std::string EscapeVrmlString(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char ch : text) {
        if (ch == '"' || ch == '\\')
            escaped.push_back('\\');
        // The quote or backslash itself is still kept after its escape. Only control bytes, such
        // as a tab, become '?'.
        escaped.push_back(IsControl(static_cast<unsigned char>(ch)) ? '?' : ch);
    }
    return escaped;
}

std::string EscapeRibString(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (ch) {
        case '"':
            escaped += "\\\"";
            break;
        case '\\':
            escaped += "\\\\";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\r':
            escaped += "\\r";
            break;
        case '\t':
            escaped += "\\t";
            break;
        case '\b':
            escaped += "\\b";
            break;
        case '\f':
            escaped += "\\f";
            break;
        default:
            // Other controls become three octal digits: ESC (0x1B) gives \033 and DEL gives \177.
            // Bytes 0x80 and above are copied.
            if (IsControl(c)) {
                escaped.push_back('\\');
                escaped.push_back(static_cast<char>('0' + ((c >> 6) & 7)));
                escaped.push_back(static_cast<char>('0' + ((c >> 3) & 7)));
                escaped.push_back(static_cast<char>('0' + (c & 7)));
            } else {
                escaped.push_back(ch);
            }
            break;
        }
    }
    return escaped;
}

std::string OneLineText(std::string_view text, char replacement, bool requireUtf8)
{
    std::string line;
    line.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (IsControl(c)) {
            line.push_back(replacement);
            ++i;
            continue;
        }
        // Without requireUtf8, every non-control byte is copied as is.
        const std::size_t length = requireUtf8 ? Utf8SequenceLength(text, i) : 1;
        // A bad byte is replaced alone and the scan resumes at the next byte, so C3 28 becomes the
        // replacement followed by '('.
        if (length == 0) {
            line.push_back(replacement);
            ++i;
            continue;
        }
        line.append(text.substr(i, length));
        i += length;
    }
    return line;
}

} // namespace builder
