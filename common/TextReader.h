#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/Status.h"

namespace common {

// Raised by TextReader when a field that must be a number is not one. Readers catch it at
// their own boundary and turn it into a Status; `what()` names the file, the line and the
// offending text.
class TextReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TextReaderOptions {
    // A Ctrl-Z character (0x1A) ends the file, as it did for text files written on old systems.
    bool ctrlZEndsFile = false;
};

// Reads a text file field by field with the rules the suite's file formats rely on:
// - every number read skips blanks, tabs and line ends, then takes the characters up to the
//   next blank, tab or line end; a number read at the end of the file gives 0 without error;
// - Eoln() looks at the very next character, without skipping blanks, so it tells whether a
//   line ends right after the last field read;
// - ReadLn() moves past the next line end (CR LF, LF or a lone CR).
// The whole file is read into memory when it is opened (only a regular file: see
// common::InputFile); one reader holds one file.
class TextReader {
public:
    // Opens and reads the file. Fails with a message naming the file and the system's reason.
    Status Open(const std::filesystem::path& path, TextReaderOptions options = {});

    // Reads from text already in memory (an unpacked model file, a test's fixture).
    // `name` stands in for the file name in error messages.
    void OpenText(std::string text, std::string name, TextReaderOptions options = {});

    // Releases the text. Reading a closed reader behaves as reading at the end of a file.
    void Close();

    bool IsOpen() const { return m_open; }

    // True at the end of the text (or at a Ctrl-Z when that ends the file).
    bool Eof() const;

    // True when the next character ends a line, or at the end of the file.
    bool Eoln() const;

    // Reads a 32-bit integer (optional sign, decimal digits). Throws TextReadError for any other
    // text, including a real where an integer is expected and values beyond 32 bits.
    int32_t ReadInt();

    // Reads a real: optional sign, digits with an optional '.', an optional exponent
    // ("25.4", "7", "-5.00000000000000E-0001"). Throws TextReadError for any other text.
    double ReadReal();

    // Skips the rest of the current line and its line end.
    void ReadLn();

    // Returns the characters up to the end of the line, without the line end, and stays on
    // that line (the next ReadLn moves past it).
    std::string ReadRestOfLine();

    // 1-based number of the line the next character belongs to, for messages.
    int LineNumber() const { return m_line; }

    const std::string& Name() const { return m_name; }

    // The whole text, for a reader that looks at what kind of file it was given.
    std::string_view Text() const { return m_text; }

private:
    std::string_view NextToken();
    [[noreturn]] void ThrowMalformed(std::string_view token, const char* expected) const;
    bool AtEnd(std::size_t pos) const;

    std::string m_text;
    std::string m_name;
    std::size_t m_pos = 0;
    std::size_t m_end = 0; // end of the readable text: its size, or the first Ctrl-Z
    int m_line = 1;
    bool m_open = false;
};

} // namespace common
