#pragma once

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

inline const char* BooleanText(bool value)
{
    return value ? "TRUE" : "FALSE";
}

} // namespace common
