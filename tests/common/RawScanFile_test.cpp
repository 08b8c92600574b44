/*
 * Tests reading a raw scan file whole. Each table case makes a file, reads it in a child process
 * with ReadRawScanFile, and compares the failure step, the refusal and the text in one string. A
 * second table gives RawScanHeaderRefusal single header lines and expects the first value out of
 * range to be named. A last test checks where readable text stops.
 */
#include "common/RawScanFile.h"
#include "common/TextReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "tests/support/CaseNames.h"
#include "tests/support/OutsideFiles.h"
#include "tests/support/RawScanFileCases.h"
#include "tests/support/TempDir.h"

using namespace common;

namespace {

namespace fs = std::filesystem;

// How a file is made and what reading it gives: the text, or the refusal ("" for none).
struct ScanFileCase {
    const char* what;
    // Writes the case's file at the path it is given, before the read.
    std::function<void(const fs::path&)> make;
    std::string text;    // the text given, when it is read
    std::string refusal; // with "<file>" standing for the file's path
    // The table leaves this at None when the refusal concerns the text (a bad header, a field,
    // binary data) and not the file as a whole.
    WholeFileFailure::Step step = WholeFileFailure::Step::None;
};

// Gives gtest the case's description when it prints a failing parameter.
std::ostream& operator<<(std::ostream& os, const ScanFileCase& c)
{
    return os << c.what;
}

class ReadRawScanFileCases : public ::testing::TestWithParam<ScanFileCase> {};

TEST_P(ReadRawScanFileCases, ReadsNoMoreThanTheHeaderAllows)
{
    const ScanFileCase& c = GetParam();
    TempDir dir;
    const fs::path file = dir / "scan.rsd";
    c.make(file);
    // In a child: a named pipe made the reader wait for ever, /dev/zero filled the memory.
    const ChildReading read = RunReaderInChild([&] {
        WholeFileFailure why;
        // The child builds one string, so a reader that hangs or runs out of memory kills only the
        // child, and the parent still learns what happened.
        const Result<std::string> r = ReadRawScanFile(file, 2000, &why);
        // Joining the step, the message and the value with '|' checks all three in one comparison;
        // a success gives an empty message between the bars.
        return std::to_string(static_cast<int>(why.step)) + "|" + r.status.message + "|" + r.value;
    });
    // read.stopped says why the child did not finish, for example that it was stopped for taking
    // too long.
    ASSERT_TRUE(read.finished) << read.stopped;
    const std::string expected = std::to_string(static_cast<int>(c.step)) + "|" +
                                 WithFilePath(c.refusal, file) + "|" + c.text;
    EXPECT_EQ(read.text, expected);
}

// The whole scan declares 40 points, so the largest file allowed is 65536 + 40 × 64 = 68096 bytes;
// the "one byte more" case of 68097 bytes is refused as TooLarge.
const std::string kWholeScan = RawScanWith40Points();
// 64 KiB of header room and 64 bytes for each of the 40 points declared.
const std::string kLargest = std::to_string(65536 + 40 * 64);

// The case at exactly 68096 bytes passes because its Ctrl-Z ends the text, so the sparse zeros
// after it are not returned.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadRawScanFileCases,
    ::testing::Values(
        ScanFileCase{"a whole scan", WritesText(kWholeScan), kWholeScan, ""},
        ScanFileCase{"a named pipe",
                     [](const fs::path& f) { MakeOutsideFile(OutsideFile::NamedPipe, f); }, "",
                     "Cannot read <file>: it is a named pipe (FIFO), not a regular file.",
                     WholeFileFailure::Step::NotRegular},
        ScanFileCase{"dev zero under the scan's name",
                     [](const fs::path& f) { MakeOutsideFile(OutsideFile::DeviceLink, f); }, "",
                     "Cannot read <file>: it is a character device, not a regular file.",
                     WholeFileFailure::Step::NotRegular},
        ScanFileCase{
            "2 GiB behind a header of 40 points",
            [](const fs::path& f) { MakeOutsideFile(OutsideFile::SparseGiant, f, kWholeScan); }, "",
            "Cannot read <file>: it is larger than the " + kLargest +
                " bytes a raw scan with its header can hold.",
            WholeFileFailure::Step::TooLarge},
        // A Ctrl-Z ends the text; the zeros after it up to the size are not read as data.
        ScanFileCase{
            "the largest file the header allows",
            [](const fs::path& f) { MakeSparseFile(f, kWholeScan + "\x1a", 65536 + 40 * 64); },
            kWholeScan, ""},
        ScanFileCase{
            "one byte more",
            [](const fs::path& f) { MakeSparseFile(f, kWholeScan + "\x1a", 65536 + 40 * 64 + 1); },
            "",
            "Cannot read <file>: it is larger than the " + kLargest +
                " bytes a raw scan with its header can hold.",
            WholeFileFailure::Step::TooLarge},
        ScanFileCase{"a Ctrl-Z inside the data",
                     WritesText("2 10 10 0 30 5 2 2 X\r\n5 1 0\r\n\x1a"
                                "6 2 1\r\n"),
                     "2 10 10 0 30 5 2 2 X\r\n5 1 0\r\n", ""},
        ScanFileCase{"a CenterMark beyond the frame", WritesText("2 32 24 0 30 999999 24 0 X\r\n"),
                     "",
                     "The header of <file> gives CenterMark 999999; it must lie between 0 and "
                     "32."},
        ScanFileCase{"another type", WritesText("3 anything\r\nmore\r\n"), "3 anything\r\nmore\r\n",
                     ""},
        ScanFileCase{
            "a header that does not end",
            WritesText("2 32 24 0 30 12 24 1 " + std::string(70000, 'n') + "\r\n1 1 1\r\n"), "",
            "Cannot read <file>: its header does not end within its first 65536 bytes."},
        ScanFileCase{"a field that is not a number", WritesText("2 32 x4 0 30 12 24 1\r\n"), "",
                     "Invalid integer \"x4\" on line 1 of <file>."},
        ScanFileCase{"binary data", WritesText(std::string("2 \0\1\2", 5)), "",
                     "<file> is not a raw scan file: it holds binary data, not text."}),
    CaseNameFrom<&ScanFileCase::what>());

// A header line and the refusal RawScanHeaderRefusal should give for it.
struct HeaderCase {
    const char* what;
    const char* header;
    const char* refusal; // "" when the header keeps the limits
};

class RawScanHeaderRules : public ::testing::TestWithParam<HeaderCase> {};

// The one rule of both readers: the centre column lies in the frame (the compile window's
// slider runs from 0 to the frame's width, of the turned frame too), so 0..RowCount.
TEST_P(RawScanHeaderRules, NameTheFirstValueOutsideItsRange)
{
    const HeaderCase& c = GetParam();
    TextReader in;
    // "s.rsd" is the name the refusals quote.
    in.OpenText(c.header, "s.rsd");
    const RawScanHeaderLine header = ReadRawScanHeaderLine(in);
    // 1999 is the top of FrameCount's range: the case with 2000 frames is refused with the range 1
    // to 1999.
    EXPECT_EQ(RawScanHeaderRefusal(header, "s.rsd", 1999), c.refusal);
}

// The table's limits show CenterMark's top as the larger of the second and third fields: 640 for
// both "480 640" and "640 480", and 32 for "32 24". In "angle first", both CameraAngle 0 and
// CenterMark 999999 are out of range, but only the angle is named, so it is checked before the
// centre.
INSTANTIATE_TEST_SUITE_P(
    Table, RawScanHeaderRules,
    ::testing::Values(
        HeaderCase{"centre at 0", "2 480 640 0 30 0 5 1 X", ""},
        HeaderCase{"centre at the last column", "2 480 640 0 30 640 5 1 X", ""},
        HeaderCase{"centre on a portrait frame", "2 640 480 0 30 640 5 1 X", ""},
        HeaderCase{"centre beyond the frame", "2 480 640 0 30 641 5 1 X",
                   "The header of s.rsd gives CenterMark 641; it must lie between 0 and 640."},
        HeaderCase{"centre far beyond", "2 32 24 0 30 999999\r\n",
                   "The header of s.rsd gives CenterMark 999999; it must lie between 0 and 32."},
        HeaderCase{"negative centre", "2 480 640 0 30 -1 5 1 X",
                   "The header of s.rsd gives CenterMark -1; it must lie between 0 and 640."},
        HeaderCase{"frames beyond the grid", "2 480 640 0 30 320 2000 1 X",
                   "The header of s.rsd gives FrameCount 2000; it must lie between 1 and 1999."},
        HeaderCase{"angle first", "2 480 640 0 0 999999 0 1 X",
                   "The header of s.rsd gives CameraAngle 0; it must lie between 1 and 90."}),
    CaseNameFrom<&HeaderCase::what>());

TEST(RawScanReadableText, EndsAtTheFirstCtrlZ)
{
    // Everything from the first Ctrl-Z on is dropped, later ones included; text without a Ctrl-Z
    // comes back whole.
    EXPECT_EQ(RawScanReadableText("2 1\r\n\x1a\x1a rest"), "2 1\r\n");
    EXPECT_EQ(RawScanReadableText("no end mark"), "no end mark");
}

} // namespace
