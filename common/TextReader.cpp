/*
 * Loads a whole file, or text handed over in memory, and reads numeric fields and lines from it,
 * keeping a read position and a 1-based line number. Open reads the file through ReadWholeFile and
 * passes the bytes to OpenText, which resets the position and line and sets the readable end, cut
 * at the first Ctrl-Z when the option asks for it. Every read tests AtEnd against m_end rather
 * than the string's size, so nothing after that Ctrl-Z is ever seen. ReadInt and ReadReal take a
 * token from NextToken, check its shape, convert it with from_chars, and throw through
 * ThrowMalformed on bad text.
 */
#include "common/TextReader.h"

#include "common/PrintableText.h"
#include "common/WholeFile.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <sstream>

namespace common {

namespace {

constexpr char kCtrlZ = '\x1A';

// Characters that separate fields: blank, tab, line ends and the other control characters.
bool IsSeparator(char c)
{
    // The unsigned cast keeps bytes from 0x80 up, such as parts of UTF-8 characters, out of the
    // separators; as a signed char they would be negative and compare below ' '.
    return static_cast<unsigned char>(c) <= ' ';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Accepts [+-] digits [. digits] [(E|e) [+-] digits], or [+-] . digits [exponent]; the
// library parser alone would also take "inf", "nan" and hexadecimal forms.
bool LooksLikeReal(std::string_view t)
{
    // Example: "-.5e3" passes the sign, finds no integer digits, takes '.', counts the digit 5,
    // then takes "e3", and ends exactly at the token's size. "1e" fails for want of exponent
    // digits, and "1.5x" fails on the final length test.
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        ++i;
    std::size_t mantissaDigits = 0;
    while (i < t.size() && IsDigit(t[i])) {
        ++i;
        ++mantissaDigits;
    }
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && IsDigit(t[i])) {
            ++i;
            ++mantissaDigits;
        }
    }
    // A lone ".", "+" or "-." has no mantissa digit and is refused here.
    if (mantissaDigits == 0)
        return false;
    if (i < t.size() && (t[i] == 'E' || t[i] == 'e')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        std::size_t exponentDigits = 0;
        while (i < t.size() && IsDigit(t[i])) {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return false;
    }
    return i == t.size();
}

} // namespace

Status TextReader::Open(const std::filesystem::path& path, TextReaderOptions options)
{
    // Closing first means a failed open leaves the reader closed, with no text from an earlier
    // file.
    Close();
    WholeFileFailure why;
    Result<std::string> read = ReadWholeFile(path, &why);
    // Only a failure to open gets this wording, with a folder named in plain words; other failures
    // return ReadWholeFile's own message unchanged.
    if (why.step == WholeFileFailure::Step::Open)
        return Status::Fail("Cannot open " + path.string() + ": " +
                            (why.error == EISDIR ? "it is a folder" : std::strerror(why.error)) +
                            ".");
    if (!read.status.ok)
        return read.status;
    OpenText(std::move(read.value), path.string(), options);
    return Status::Ok();
}

void TextReader::OpenText(std::string text, std::string name, TextReaderOptions options)
{
    m_text = std::move(text);
    m_name = std::move(name);
    m_pos = 0;
    m_line = 1;
    m_end = m_text.size();
    if (options.ctrlZEndsFile) {
        const std::size_t z = m_text.find(kCtrlZ);
        if (z != std::string::npos)
            m_end = z;
    }
    m_open = true;
}

void TextReader::Close()
{
    m_text.clear();
    m_text.shrink_to_fit();
    m_pos = m_end = 0;
    m_line = 1;
    m_open = false;
}

bool TextReader::AtEnd(std::size_t pos) const
{
    return pos >= m_end;
}

bool TextReader::Eof() const
{
    return AtEnd(m_pos);
}

bool TextReader::Eoln() const
{
    // No blanks are skipped: after reading "5" from "5 \r\n", the next character is the blank, so
    // this is false.
    return AtEnd(m_pos) || m_text[m_pos] == '\r' || m_text[m_pos] == '\n';
}

std::string_view TextReader::NextToken()
{
    while (!AtEnd(m_pos) && IsSeparator(m_text[m_pos])) {
        const char c = m_text[m_pos++];
        // A CR LF pair counts once: the line number moves on the LF, or on a lone CR.
        if (c == '\n' || (c == '\r' && (AtEnd(m_pos) || m_text[m_pos] != '\n')))
            ++m_line;
    }
    const std::size_t start = m_pos;
    while (!AtEnd(m_pos) && !IsSeparator(m_text[m_pos]))
        ++m_pos;
    // The view points into m_text and stays valid only until OpenText or Close replaces that text.
    return std::string_view(m_text).substr(start, m_pos - start);
}

void TextReader::ThrowMalformed(std::string_view token, const char* expected) const
{
    std::ostringstream msg;
    msg << "Invalid " << expected << " \"" << EscapeForMessage(token.substr(0, 40)) << "\" on line "
        << m_line << " of " << m_name << ".";
    throw TextReadError(msg.str());
}

int32_t TextReader::ReadInt()
{
    const std::string_view token = NextToken();
    // NextToken skips all separators first, so an empty token occurs only at the end of the
    // readable text.
    if (token.empty())
        return 0;
    const std::size_t signLength = (token.front() == '+' || token.front() == '-') ? 1 : 0;
    // A bare sign such as "-" has no digits after it and counts as malformed.
    bool wellFormed = token.size() > signLength;
    for (std::size_t i = signLength; i < token.size(); ++i)
        wellFormed = wellFormed && IsDigit(token[i]);
    if (!wellFormed)
        ThrowMalformed(token, "integer");
    // from_chars takes a leading '-' but not a '+'.
    const char* first = token.data() + (token.front() == '+' ? 1 : 0);
    int32_t value = 0;
    // Digits beyond 32 bits, such as "2147483648", make from_chars report result_out_of_range,
    // which is thrown as malformed.
    const auto res = std::from_chars(first, token.data() + token.size(), value);
    if (res.ec != std::errc())
        ThrowMalformed(token, "integer");
    return value;
}

double TextReader::ReadReal()
{
    std::string_view token = NextToken();
    if (token.empty())
        return 0.0;
    if (!LooksLikeReal(token))
        ThrowMalformed(token, "number");
    std::string_view text = token;
    if (text.front() == '+')
        text.remove_prefix(1);
    double value = 0.0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    // Out of range: from_chars leaves value untouched and reports result_out_of_range.
    if (res.ec != std::errc() || res.ptr != text.data() + text.size())
        ThrowMalformed(token, "number");
    return value;
}

void TextReader::ReadLn()
{
    while (!AtEnd(m_pos)) {
        const char c = m_text[m_pos++];
        if (c == '\n')
            break;
        if (c == '\r') {
            if (!AtEnd(m_pos) && m_text[m_pos] == '\n')
                ++m_pos;
            break;
        }
    }
    // The line count rises even when the end of the text is reached without a line end.
    ++m_line;
}

std::string TextReader::ReadRestOfLine()
{
    const std::size_t start = m_pos;
    // Eoln stops at CR, LF or the readable end, and m_line is left unchanged.
    while (!Eoln())
        ++m_pos;
    return m_text.substr(start, m_pos - start);
}

} // namespace common
