#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/RawScanFormat.h"

namespace builder {

// The number text shared by raw scan files and model files: numbers separated by blanks, tabs
// or line ends, read with the rules of TextReader, plus the checks both readers make on the
// header values and the point lines. The readers throw RawScanError inside and turn it into a
// message at their own boundary.

// A field that is not a number, or a data line that does not fit the scan. The message is fit
// to show as it is.
struct RawScanError {
    std::string message;
};

// Walks a raw scan held in memory with the rules of TextReader (numbers skip blanks, tabs and
// line ends; a number read at the end gives 0; Eoln looks at the very next character; a Ctrl-Z
// ends the text), and with the same messages. Its own copy of those rules lets the data-line
// loop run over plain pointers: a full scan has a million lines. The text is not owned: it must
// outlive the reader and every slice of it.
class RawScanText {
public:
    // `name` stands for the file in messages.
    RawScanText(std::string_view text, std::string name);

    bool Eof() const { return m_pos >= m_end; }
    bool Eoln() const { return m_pos >= m_end || *m_pos == '\r' || *m_pos == '\n'; }

    void SkipSeparators();

    // The next number; 0 at the end of the text. Throws RawScanError naming the field, its line
    // and the file when the field is not a number.
    int32_t ReadInt();
    double ReadReal();

    // Moves past the next line end (CR LF, LF or a lone CR).
    void ReadLn();

    std::string ReadRestOfLine();

    // 1-based number of the line the next character belongs to. Counted only for messages, so
    // the data-line loop does not pay for it.
    int LineNumber() const { return LineAt(m_pos); }

    // Line of the field that was read last.
    int FieldLineNumber() const { return LineAt(m_fieldStart); }

    const std::string& Name() const { return m_name; }

    // Where reading stands and where the readable text ends, for readers that hand parts of
    // the text to other threads and then carry on behind them.
    const char* Here() const { return m_pos; }
    const char* End() const { return m_end; }
    void SeekTo(const char* pos);

    // A reader of the stretch [from, to) of the same text, whose messages still count lines
    // from the start of the file.
    RawScanText Slice(const char* from, const char* to) const;

private:
    std::string_view NextToken();
    [[noreturn]] void Malformed(std::string_view token, const char* expected) const;
    int LineAt(const char* pos) const;

    const char* m_begin = nullptr;
    const char* m_pos = nullptr;
    const char* m_end = nullptr;
    const char* m_fieldStart = nullptr;
    std::string m_name;
};

// One data line of a raw scan: value, row, frame.
struct DataLine {
    double value = 0;
    int32_t row = 0;
    int32_t frame = 0;
};

// Reads the data lines that follow the header up to the end of the text and hands each to
// `take`. The end is tested before each line; blanks and empty lines at the very end are not a
// data line (a read there would give a point of value 0 at frame 0, row 0). Throws RawScanError.
template <class Take> void ReadDataLines(RawScanText& text, Take take)
{
    for (;;) {
        text.SkipSeparators();
        if (text.Eof())
            return;
        DataLine line;
        line.value = text.ReadReal();
        line.row = text.ReadInt();
        line.frame = text.ReadInt();
        take(line);
        text.ReadLn();
    }
}

// Throws RawScanError with `message`.
[[noreturn]] void Refuse(std::string message);

// Refuses a header value outside [low, high], naming the field and the file.
void CheckRange(const RawScanText& text, const char* field, int32_t value, int32_t low,
                int32_t high);

// "Line <line> of <name> gives the <what> <value>; it must lie between <low> and <high>.": the
// words in which the builder's readers refuse a real number outside its range.
std::string RealRangeRefusal(int line, const std::string& name, const std::string& what,
                             double value, double low, double high);

// Refuses a line whose frame lies outside 0..frameCount-1 or whose row lies outside
// 0..rowCount-1, naming the line of the field read last and the file.
void CheckDataLine(const RawScanText& text, const DataLine& line, int32_t frameCount,
                   int32_t rowCount);

// Refuses a raw scan's data line whose value is not common::RawScanValueUsable, naming the line
// of the field read last, the value and the file.
void CheckRawValue(const RawScanText& text, const DataLine& line);

} // namespace builder
