#include "scanner/acquisition/compute/msrRawScanFile.h"

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"
#include "tests/support/OutsideFiles.h"
#include "tests/support/RawScanFileCases.h"
#include "tests/support/TempDir.h"

using namespace geometry;

using namespace common;

using namespace scanner;

namespace {

// A grid of frames 0..3 with a few points; frame 2 has none.
ScannerStore SmallScan()
{
    // Holds four points to be written. X 312.456789 appears in the files below as 312.45679, eight
    // significant digits.
    ScannerStore store;
    AllocPointGrid(store, 6);
    store.grid.At(0, 1).X = 312.456789;
    store.grid.At(0, 5).X = 87;
    store.grid.At(1, 0).X = 0.5;
    store.grid.At(3, 2).X = 100.25;
    store.grid.At(4, 3).X = 55; // the stop frame: not written
    return store;
}

RsdWriteSettings Settings()
{
    RsdWriteSettings s;
    // Start marker 10 and stop marker 14 give a frame count of 4, so SmallScan's frame 4 lies past
    // the last frame written.
    s.FrameWidth = 6;
    s.FrameHeight = 4;
    s.CameraAngle = 30;
    s.CenterMark = 3;
    s.StartMarker = 10;
    s.StopMarker = 14;
    s.VideoSourceName = "Cam One";
    return s;
}

TEST(WriteRsdFile, WritesHeaderAndPointsByteExact)
{
    TempDir dir;
    ScannerStore store = SmallScan();
    ASSERT_TRUE(WriteRsdFile(store, Settings(), dir / "slm").ok);
    // The header fields, in order: version 2, FrameHeight 4, FrameWidth 6, a 0, CameraAngle 30,
    // CenterMark 3, frame count 4, point count 4, and the source name. Point lines go frame by
    // frame, then row by row.
    EXPECT_EQ(ReadFileBytes(dir / "slm"), "2 4 6 0 30 3 4 4 Cam One\r\n"
                                          "312.45679 1 0\r\n"
                                          "87 5 0\r\n"
                                          "0.5 0 1\r\n"
                                          "100.25 2 3\r\n");
    // The writer stores the counts it wrote back into the header.
    EXPECT_EQ(store.header.PointCount, 4);
    EXPECT_EQ(store.header.RowCount, 6);
    EXPECT_EQ(store.header.FrameCount, 4);
}

TEST(WriteRsdFile, EmptyScanAndEmptyNameKeepTheTrailingBlank)
{
    TempDir dir;
    ScannerStore store;
    AllocPointGrid(store, 6);
    RsdWriteSettings s = Settings();
    s.VideoSourceName.clear();
    ASSERT_TRUE(WriteRsdFile(store, s, dir / "slm").ok);
    // With no points and no name, the count 0 is still followed by its blank, so the header ends
    // in a space before CR LF.
    EXPECT_EQ(ReadFileBytes(dir / "slm"), "2 4 6 0 30 3 4 0 \r\n");
}

TEST(WriteRsdFile, FailureNamesTheFileAndLeavesOldFile)
{
    TempDir dir;
    // An existing "old" file at the target shows that each failure leaves it untouched.
    WriteFileBytes(dir / "slm", "old");
    ScannerStore store = SmallScan();
    RsdWriteSettings s = Settings();
    // Stop minus start is one frame more than the grid holds.
    s.StopMarker = s.StartMarker + kMaxScannerFrames + 1;
    // Three ways to fail: too many frames, a folder as the target, and a target whose parent
    // folder does not exist.
    const std::pair<Status, std::filesystem::path> failures[] = {
        {WriteRsdFile(store, s, dir / "slm"), dir / "slm"},
        {WriteRsdFile(store, Settings(), dir.Path()), dir.Path()}, // the target is a folder
        {WriteRsdFile(store, Settings(), dir / "missing" / "slm"), dir / "missing" / "slm"},
    };
    for (const auto& [written, target] : failures) {
        EXPECT_FALSE(written.ok) << target;
        // Each message must name its own target path.
        EXPECT_NE(written.message.find(target.string()), std::string::npos) << written.message;
    }
    EXPECT_EQ(ReadFileBytes(dir / "slm"), "old");
    // A failed write leaves no temporary file in the folder.
    EXPECT_EQ(CountTemporaryFiles(dir.Path()), 0);
}

TEST(WriteRsdFile, RefusesAFrameSideTheReadersRefuse)
{
    // The compile took frames of up to 16384 pixels a side and wrote raw scans that neither
    // raw scan reader opens (their limit is 8192).
    TempDir dir;
    WriteFileBytes(dir / "slm", "old");
    // A side one past kMaxRsdImageSide, in either direction, is refused, and so is a width of 0.
    for (const auto& [width, height] : {std::pair{kMaxRsdImageSide + 1, 4},
                                        std::pair{6, kMaxRsdImageSide + 1}, std::pair{0, 4}}) {
        ScannerStore store = SmallScan(); // the side is refused before the grid is looked at
        RsdWriteSettings s = Settings();
        s.FrameWidth = width;
        s.FrameHeight = height;
        const Status written = WriteRsdFile(store, s, dir / "slm");
        EXPECT_FALSE(written.ok) << width << " x " << height;
        EXPECT_NE(written.message.find("8192"), std::string::npos) << written.message;
    }
    EXPECT_EQ(ReadFileBytes(dir / "slm"), "old");

    // The largest side the readers take is written and read back.
    ScannerStore store;
    // A grid with kMaxRsdImageSide rows and one point on its last row, written at the largest
    // width, must load back with that point in place.
    AllocPointGrid(store, kMaxRsdImageSide);
    store.grid.At(0, kMaxRsdImageSide - 1).X = 12.5;
    RsdWriteSettings s = Settings();
    s.FrameWidth = kMaxRsdImageSide;
    ASSERT_TRUE(WriteRsdFile(store, s, dir / "wide.rsd").ok);
    ScannerStore loaded;
    const Status read = LoadRawScan(loaded, dir / "wide.rsd");
    ASSERT_TRUE(read.ok) << read.message;
    const double x = loaded.grid.At(0, kMaxRsdImageSide - 1).X;
    EXPECT_EQ(x, 12.5);
}

TEST(LoadRawScan, RoundTripGivesTheSameBytes)
{
    TempDir dir;
    ScannerStore store = SmallScan();
    ASSERT_TRUE(WriteRsdFile(store, Settings(), dir / "a.rsd").ok);
    ScannerStore loaded;
    ASSERT_TRUE(LoadRawScan(loaded, dir / "a.rsd").ok);
    EXPECT_EQ(loaded.header.FrameCount, 4);
    EXPECT_EQ(loaded.header.PointCount, 4);
    EXPECT_EQ(loaded.header.RowCount, 6);
    // A RowCount of 6 gives a grid of 16 rows, so the grid holds rows beyond RowCount.
    EXPECT_EQ(loaded.grid.rows, 16);
    const double x = loaded.grid.At(0, 1).X;
    // The reloaded X is the rounded value that was written, so a second write gives the same
    // bytes.
    EXPECT_EQ(x, 312.45679);
    ASSERT_TRUE(WriteRsdFile(loaded, Settings(), dir / "b.rsd").ok);
    EXPECT_EQ(ReadFileBytes(dir / "a.rsd"), ReadFileBytes(dir / "b.rsd"));
}

TEST(LoadRawScan, ShortHeaderTakesCountsFromLines)
{
    TempDir dir;
    // A six-field header with no frame count, point count or name, followed by two points and an
    // empty line.
    WriteFileBytes(dir / "s.rsd", "2 480 640 0 30 320\r\n1.5 17 4\r\n2 18 199\r\n\r\n");
    ScannerStore store;
    ASSERT_TRUE(LoadRawScan(store, dir / "s.rsd").ok);
    // The frame count is the highest frame on any line, 199, plus one. The point count comes from
    // the two point lines.
    EXPECT_EQ(store.header.FrameCount, 200);
    EXPECT_EQ(store.header.PointCount, 2);
    // The line "1.5 17 4" puts X 1.5 at frame 4, row 17.
    const double x = store.grid.At(4, 17).X;
    EXPECT_EQ(x, 1.5);
    const double origin = store.grid.At(0, 0).X;
    EXPECT_EQ(origin, kNothingValue) << "a trailing empty line is no point";
    // ReadRawScanInfo derives the same frame count.
    ASSERT_TRUE(ReadRawScanInfo(store, dir / "s.rsd").ok);
    EXPECT_EQ(store.header.FrameCount, 200);
}

TEST(LoadRawScan, PortraitFrameGivesRowsOfTheLongerSide)
{
    TempDir dir;
    // Height 640 over width 480. The grid's rows follow the longer side, 640, plus the same 10
    // extra rows, which gives 650, and row 639 must be reachable.
    WriteFileBytes(dir / "p.rsd", "2 640 480 0 45 240 2 1 X\r\n3.25 639 1\r\n");
    ScannerStore store;
    ASSERT_TRUE(LoadRawScan(store, dir / "p.rsd").ok);
    EXPECT_EQ(store.grid.rows, 650);
    const double x = store.grid.At(1, 639).X;
    EXPECT_EQ(x, 3.25);
}

// One refused file: its test name, its full text, and the expected message.
struct RefusalCase {
    const char* name;
    const char* text;
    const char* box; // the whole box, or nullptr: a message naming the file
};

class LoadRawScanRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(LoadRawScanRefusal, GivesTheBoxAndKeepsTheStore)
{
    const RefusalCase c = GetParam();
    TempDir dir;
    WriteFileBytes(dir / "x.rsd", c.text);
    ScannerStore store = SmallScan();
    // The store starts full, with FrameCount 77, so a refusal must leave both the header and the
    // grid as they were.
    store.header.FrameCount = 77;
    const Status loaded = LoadRawScan(store, dir / "x.rsd");
    EXPECT_FALSE(loaded.ok);
    if (c.box != nullptr)
        EXPECT_EQ(loaded.message, c.box);
    else
        EXPECT_NE(loaded.message.find((dir / "x.rsd").string()), std::string::npos)
            << loaded.message;
    EXPECT_EQ(store.header.FrameCount, 77);
    const double x = store.grid.At(0, 5).X;
    EXPECT_EQ(x, 87.0);
}

// Each text breaks one rule: the version is not 2, the angle is 0 or 91, there are too many
// frames, the width is zero or the height oversized, the point count is negative, a point's frame
// or row is not below the declared frames or width, a short header names a frame beyond the grid,
// or a value is not a number or lies beyond the reader's limit.
INSTANTIATE_TEST_SUITE_P(
    Table, LoadRawScanRefusal,
    ::testing::Values(
        RefusalCase{"Version1", "1 480 640 0 30 320 1 0 \r\n", "RSD File Version Not Supported"},
        RefusalCase{"Version3", "3 480 640 0 30 320 1 0 \r\n", "RSD File Version Not Supported"},
        RefusalCase{"AngleZero", "2 480 640 0 0 320 1 0 \r\n", nullptr},
        RefusalCase{"AngleAbove90", "2 480 640 0 91 320 1 0 \r\n", nullptr},
        RefusalCase{"TooManyFrames", "2 480 640 0 30 320 2000 0 \r\n", nullptr},
        RefusalCase{"NoWidth", "2 480 0 0 30 320 1 0 \r\n", nullptr},
        RefusalCase{"HugeHeight", "2 99999 640 0 30 320 1 0 \r\n", nullptr},
        RefusalCase{"NegativePoints", "2 480 640 0 30 320 1 -1 \r\n", nullptr},
        RefusalCase{"FrameOutside", "2 480 640 0 30 320 2 1 \r\n5 10 2\r\n", nullptr},
        RefusalCase{"RowOutside", "2 480 640 0 30 320 2 1 \r\n5 640 1\r\n", nullptr},
        RefusalCase{"ShortHeaderFrameBeyondGrid", "2 480 640 0 30 320\r\n5 10 1999\r\n", nullptr},
        RefusalCase{"NotANumber", "2 480 640 0 30 320 2 1 \r\n5 x 1\r\n", nullptr},
        // The preview's build turned such a value infinite.
        RefusalCase{"ValueBeyondLimit", "2 480 640 0 30 320 2 1 \r\n1e308 10 1\r\n", nullptr},
        RefusalCase{"ShortHeaderValueBeyondLimit", "2 480 640 0 30 320\r\n-2E9 10 1\r\n", nullptr}),
    [](const ::testing::TestParamInfo<RefusalCase>& p) { return std::string(p.param.name); });

// A file that is no raw scan, or a damaged one, and words its box must hold.
struct UnreadableCase {
    // The bytes are a std::string so that zero bytes survive, which is why kJpegStart is built
    // with its explicit length.
    const char* name;
    std::string bytes;
    const char* words;
};

// The start of a JPEG file: what a picture renamed to ".rsd" gives the reader.
const std::string kJpegStart("\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"
                             "\xff\xdb\x00\x43\x00\x08\x06\x06\x07\x06\x05\x08\x07\x07\x07\x09",
                             36);

// gtest prints a parameter through this operator, so a failing case shows its name instead of its
// raw bytes.
std::ostream& operator<<(std::ostream& os, const UnreadableCase& c)
{
    return os << c.name;
}

class LoadRawScanMessage : public ::testing::TestWithParam<UnreadableCase> {};

// The box shows text a reader can read: no byte of the file reaches it unescaped, so no
// replacement character can appear where the window turns it into a string.
TEST_P(LoadRawScanMessage, TheBoxIsPrintableTextThatSaysWhatIsWrong)
{
    const UnreadableCase& c = GetParam();
    TempDir dir;
    WriteFileBytes(dir / "junk.rsd", c.bytes);
    ScannerStore store = SmallScan();
    const Status loaded = LoadRawScan(store, dir / "junk.rsd");
    EXPECT_FALSE(loaded.ok);
    const std::string& box = loaded.message;
    EXPECT_NE(box.find(c.words), std::string::npos) << box;
    // The UTF-8 form of the replacement character must not appear in the message.
    EXPECT_EQ(box.find("\xef\xbf\xbd"), std::string::npos) << box;
    // Every byte must be printable ASCII. Where char is signed, a byte of 0x80 or more is negative
    // and fails the lower bound.
    for (const char ch : box)
        EXPECT_TRUE(ch >= 0x20 && ch < 0x7f)
            << "byte " << int(static_cast<unsigned char>(ch)) << " in: " << box;
    // The refused load leaves the earlier grid in place.
    const double x = store.grid.At(0, 5).X;
    EXPECT_EQ(x, 87.0);
}

// The Latin-1 case shows how an unprintable byte is reported: as a backslash escape inside the
// quoted number.
INSTANTIATE_TEST_SUITE_P(
    Table, LoadRawScanMessage,
    ::testing::Values(UnreadableCase{"JpegPicture", kJpegStart, "junk.rsd is not a raw scan file"},
                      UnreadableCase{"ControlBytesAfterAType",
                                     std::string("2 \x01\x02\x03\x04\x05\x06\x07\x08"),
                                     "is not a raw scan file"},
                      UnreadableCase{"EmptyFile", "", "RSD File Version Not Supported"},
                      UnreadableCase{"LetterInANumber", "2 480 64x0 0 30 320\r\n",
                                     "Invalid integer \"64x0\" on line 1 of "},
                      UnreadableCase{"Latin1ByteInANumber", "2 480 6\xe9 0 30 320 Caf\xe9\r\n",
                                     "Invalid integer \"6\\xe9\" on line 1 of "}),
    [](const ::testing::TestParamInfo<UnreadableCase>& p) { return std::string(p.param.name); });

// The files of the shared table (tests/support/RawScanFileCases.h), which the builder's reader is
// given too: both must load or refuse each alike. In a child process, so a reader that waits on
// a named pipe or fills the memory from /dev/zero fails instead of hanging the tests.
class LoadRawScanLikeTheBuilder : public ::testing::TestWithParam<RawScanFileCase> {};

TEST_P(LoadRawScanLikeTheBuilder, LoadsOrRefusesTheFile)
{
    const RawScanFileCase& c = GetParam();
    TempDir dir;
    const std::filesystem::path file = dir / "scan.rsd";
    c.make(file);
    // The lambda runs in a child process and returns one line naming the outcome, which the parent
    // compares as text.
    const ChildReading read = RunReaderInChild([&] {
        ScannerStore store;
        int32_t pointsRead = 0;
        // pointsRead counts the point lines actually read, to be set against the count the header
        // declares.
        const Status loaded = LoadRawScan(store, file, &pointsRead);
        if (!loaded.ok)
            return "refused: " + loaded.message;
        return "loaded: " + std::to_string(pointsRead) + " of " +
               std::to_string(store.header.PointCount);
    });
    // finished is false when the child did not end by itself, and stopped then says why.
    ASSERT_TRUE(read.finished) << read.stopped;
    // A case with no refusal expects its read and declared counts. Any other case expects
    // RefusalFor's message for this file.
    EXPECT_EQ(read.text, c.refusal.empty() ? "loaded: " + std::to_string(c.pointsRead) + " of " +
                                                 std::to_string(c.declaredPoints)
                                           : "refused: " + RefusalFor(c, file));
}

INSTANTIATE_TEST_SUITE_P(Table, LoadRawScanLikeTheBuilder, ::testing::ValuesIn(kRawScanFileCases),
                         CaseNameFrom<&RawScanFileCase::what>());

TEST(LoadRawScan, MissingFileGivesTheOpeningBox)
{
    TempDir dir;
    ScannerStore store;
    const Status loaded = LoadRawScan(store, dir / "none.rsd");
    const Status counted = ReadRawScanInfo(store, dir / "none.rsd");
    EXPECT_FALSE(loaded.ok);
    EXPECT_FALSE(counted.ok);
    // Each reader has its own fixed message for a file that cannot be opened.
    EXPECT_EQ(loaded.message, "Opening of cas RSD file Failed");
    EXPECT_EQ(counted.message, "RSD File Info Retrieval Failed");
    // The failed load allocates no grid.
    EXPECT_FALSE(store.PointGridAllocated);
}

} // namespace
