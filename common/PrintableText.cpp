#include "common/PrintableText.h"

#include <algorithm>

namespace common {

namespace {

bool IsPrintableAscii(unsigned char c)
{
    return c >= 0x20 && c < 0x7F;
}

// Blanks and line ends of text files, and the Ctrl-Z that ends old ones.
bool IsTextControl(unsigned char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == 0x1A;
}

bool IsContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Length of the UTF-8 sequence that starts at `i`, or 0 when the bytes there do not form one.
// A sequence cut off by the end of the probe counts as well formed.
std::size_t Utf8Length(std::string_view bytes, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    else
        return 0;
    for (std::size_t k = 1; k < length && i + k < bytes.size(); ++k)
        if (!IsContinuation(static_cast<unsigned char>(bytes[i + k])))
            return 0;
    return length;
}

} // namespace

std::string EscapeForMessage(std::string_view bytes)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\') {
            out += "\\\\";
        } else if (IsPrintableAscii(c)) {
            out += ch;
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

bool LooksBinary(std::string_view bytes)
{
    const std::string_view probe = bytes.substr(0, std::min(bytes.size(), kTextProbeLength));
    std::size_t odd = 0;
    for (std::size_t i = 0; i < probe.size();) {
        const auto c = static_cast<unsigned char>(probe[i]);
        if (c == 0)
            return true;
        if (IsPrintableAscii(c) || IsTextControl(c)) {
            ++i;
        } else if (const std::size_t length = Utf8Length(probe, i); length > 0) {
            i += length;
        } else {
            ++odd;
            ++i;
        }
    }
    return odd * 10 > probe.size();
}

} // namespace common
