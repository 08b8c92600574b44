#pragma once

#include <string>
#include <string_view>

#include "common/TextReader.h"

namespace common {

// Reading and writing the one-value-per-line settings files: booleans are the words "TRUE" and
// "FALSE", integers plain decimal; each value ends its line.

// The line holds "TRUE" (anything else reads as false); moves to the next line.
inline bool ReadBooleanLine(TextReader& in)
{
    const bool value = in.ReadRestOfLine() == "TRUE";
    in.ReadLn();
    return value;
}

// Reads an integer and moves to the next line. Throws TextReadError for text that is not one.
inline int ReadIntLine(TextReader& in)
{
    const int value = in.ReadInt();
    in.ReadLn();
    return value;
}

// The number of lines of `text`: each CR LF, LF or lone CR ends one; text after the last ends
// one more.
inline int CountTextLines(std::string_view text)
{
    int lines = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            ++lines;
    }
    if (!text.empty() && text.back() != '\n' && text.back() != '\r')
        ++lines;
    return lines;
}

// The programs always write a settings file whole, so one that ends before its last value was
// cut short (an interrupted copy, a full disc): call before reading value `count` of `count`.
// Throws TextReadError naming the file.
inline void RequireLastValue(const TextReader& in, int count)
{
    if (!in.Eof())
        return;
    if (in.Text().empty())
        throw TextReadError(in.Name() + " is empty.");
    throw TextReadError(in.Name() + " holds " + std::to_string(CountTextLines(in.Text())) +
                        " lines; " + std::to_string(count) + " expected.");
}

inline const char* BooleanText(bool value)
{
    return value ? "TRUE" : "FALSE";
}

} // namespace common
