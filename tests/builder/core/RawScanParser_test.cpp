/*
 * Tests the raw scan reader through LoadRawScan, ReadRawScanInfo, ParseRawScanText and
 * CountRawScanDataLines. A full header line gives type, image height and width, a reserved field,
 * camera angle, centre mark, frame count, point count and a source name. A header of six fields
 * leaves the counts to be taken from the data lines, each of which gives a value, a row and a
 * frame. The fixture writes text to a temporary file, loads it into its store and sends any box to
 * a RecordingMessageSink; LoadEarlierScan fills the store first so that refusals can be shown to
 * leave it unchanged. The later sections check that large texts read on several threads give
 * exactly what a single reader gives.
 */
#include "builder/core/RawScanParser.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "builder/core/rmResourceManagerPM.h"
#include "common/NumberFormat.h"
#include "common/RawScanFormat.h"
#include "tests/support/CaseNames.h"
#include "tests/support/OutsideFiles.h"
#include "tests/support/RawScanFileCases.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/TempDir.h"

using namespace builder;

using namespace common;

// The raw scan text is read through LoadRawScan and ReadRawScanInfo, the routines the builder
// calls, so the tests also see what reaches the store and the message boxes.

namespace {

namespace fs = std::filesystem;

// Reads a field by value: ScanPoint and TriangleInfo are packed, so a reference to one of their
// doubles or ints may be misaligned.
template <class T> T Val(T value)
{
    return value;
}

bool SamePoint(const ScanPoint& a, const ScanPoint& b)
{
    // Compares bytes, so two points match only when every field, flags included, holds the same
    // bits.
    return std::memcmp(&a, &b, sizeof(ScanPoint)) == 0;
}

// True when both stores hold the same header values and the same grid, byte for byte.
void ExpectSameScan(const ResourceStore& actual, const ResourceStore& expected)
{
    // HeaderExtra and AngleStep are left out here; the refusal test checks them on their own.
    const ScanHeader& a = actual.header;
    const ScanHeader& e = expected.header;
    EXPECT_EQ(a.ScanType, e.ScanType);
    EXPECT_EQ(a.ImageHeight, e.ImageHeight);
    EXPECT_EQ(a.ImageWidth, e.ImageWidth);
    EXPECT_EQ(a.HeaderReserved, e.HeaderReserved);
    EXPECT_EQ(a.CameraAngle, e.CameraAngle);
    EXPECT_EQ(a.CenterMark, e.CenterMark);
    EXPECT_EQ(a.FrameCount, e.FrameCount);
    EXPECT_EQ(a.PointCount, e.PointCount);
    EXPECT_EQ(a.SourceName, e.SourceName);
    EXPECT_EQ(a.RowCount, e.RowCount);
    EXPECT_EQ(actual.PointGridAllocated, expected.PointGridAllocated);
    ASSERT_EQ(actual.grid.frames, expected.grid.frames);
    ASSERT_EQ(actual.grid.rows, expected.grid.rows);
    ASSERT_EQ(actual.grid.points.size(), expected.grid.points.size());
    EXPECT_EQ(std::memcmp(actual.grid.points.data(), expected.grid.points.data(),
                          actual.grid.points.size() * sizeof(ScanPoint)),
              0)
        << "grid contents changed";
}

// =================================================================================================
// Raw scan reader
// =================================================================================================

class LoadRawScanTest : public ::testing::Test {
protected:
    fs::path Write(const std::string& bytes, const std::string& name = "scan.rsd")
    {
        // Each call with the same name overwrites the earlier file.
        const fs::path path = dir / name;
        WriteFileBytes(path, bytes);
        return path;
    }
    // Reads into the fixture's own store and keeps only the load result.
    RawScanLoad Load(const std::string& bytes) { return Read(store, Write(bytes)).load; }

    // The readers hand back the box a refused file shows; it goes to `messages` as the builder
    // shows it, so the tests see each box with its text and icon.
    RawScanReading Read(ResourceStore& target, const fs::path& path)
    {
        RawScanReading reading = LoadRawScan(target, path);
        // On every reading, the refusal is ok exactly when the load did not fail.
        EXPECT_EQ(reading.refusal.ok(), reading.load != RawScanLoad::Failed);
        (void)ShowBox(messages, reading.refusal);
        return reading;
    }
    bool ReadInfo(ResourceStore& target, const fs::path& path)
    {
        // The result is the ok flag of the box that was shown, so a success shows no box.
        return ShowBox(messages, ReadRawScanInfo(target, path)).ok;
    }

    // A store that already holds a loaded scan, so that "unchanged" is observable.
    void LoadEarlierScan()
    {
        // The earlier scan has 3 frames and 2 points; its name is " Earlier", and its RowCount is
        // 120, taken from the width.
        ASSERT_EQ(Load("2 100 120 0 45 60 3 2 Earlier\r\n1.5 0 0\r\n2.5 119 2\r\n"),
                  RawScanLoad::LoadedGrid);
        // Values that no raw scan line carries, set so that a refusal can be shown to keep them.
        store.header.HeaderExtra = 77;
        store.header.AngleStep = 120;
        // A copy of the whole store, compared against after each refusal.
        before = store;
    }

    TempDir dir;
    ResourceStore store;
    ResourceStore before;
    RecordingMessageSink messages;
};

// The files of the shared table (tests/support/RawScanFileCases.h), which the scanner's preview
// reader is given too: both must load or refuse each alike. In a child process, so a reader that
// waits on a named pipe or fills the memory from /dev/zero fails instead of hanging the tests.
class LoadRawScanLikeThePreview : public ::testing::TestWithParam<RawScanFileCase> {};

TEST_P(LoadRawScanLikeThePreview, LoadsOrRefusesTheFile)
{
    const RawScanFileCase& c = GetParam();
    TempDir dir;
    const fs::path file = dir / "scan.rsd";
    c.make(file);
    const ChildReading read = RunReaderInChild([&] {
        ResourceStore store;
        // The child reports a loaded scan as points read against declared points, and a refused
        // one by its box.
        const RawScanReading r = LoadRawScan(store, file);
        if (r.load == RawScanLoad::Failed)
            return "refused: " + r.refusal.box;
        return "loaded: " + std::to_string(r.pointsRead) + " of " +
               std::to_string(r.declaredPoints);
    });
    ASSERT_TRUE(read.finished) << read.stopped;
    // An empty refusal marks a case that loads; RefusalFor gives the box expected for the file's
    // path.
    EXPECT_EQ(read.text, c.refusal.empty() ? "loaded: " + std::to_string(c.pointsRead) + " of " +
                                                 std::to_string(c.declaredPoints)
                                           : "refused: " + RefusalFor(c, file));
}

INSTANTIATE_TEST_SUITE_P(Table, LoadRawScanLikeThePreview, ::testing::ValuesIn(kRawScanFileCases),
                         CaseNameFrom<&RawScanFileCase::what>());

struct PointCountCase {
    const char* name;
    const char* text;
    int32_t declared;
    int32_t read;
    bool cutShort;
};

class LoadRawScanPointCountTest : public LoadRawScanTest,
                                  public ::testing::WithParamInterface<PointCountCase> {};

TEST_P(LoadRawScanPointCountTest, ReportsThePointsReadAgainstTheDeclaredCount)
{
    const PointCountCase c = GetParam();
    const RawScanReading reading = Read(store, Write(c.text));
    ASSERT_EQ(reading.load, RawScanLoad::LoadedGrid);
    EXPECT_EQ(reading.declaredPoints, c.declared);
    EXPECT_EQ(reading.pointsRead, c.read);
    // In these cases CutShort is true exactly when fewer lines are read than declared.
    EXPECT_EQ(reading.CutShort(), c.cutShort);
    // The reader loads what the file holds without a box; the caller says it was cut short.
    EXPECT_TRUE(messages.entries.empty());
    // PointCount keeps the declared count, not the number of points read.
    EXPECT_EQ(store.header.PointCount, c.declared);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LoadRawScanPointCountTest,
    ::testing::Values(
        PointCountCase{"CutShort", "2 10 8 0 30 4 5 5 Cam\r\n1.5 1 0\r\n2.5 2 1\r\n3.5 3 2\r\n", 5,
                       3, true},
        PointCountCase{"CutInsideALine", "2 10 8 0 30 4 5 3 Cam\r\n1.5 1 0\r\n2.5 2", 3, 2, true},
        PointCountCase{"NoDataLines", "2 10 8 0 30 4 5 4 Cam\r\n", 4, 0, true},
        PointCountCase{"Whole", "2 10 8 0 30 4 5 2 Cam\r\n1.5 1 0\r\n2.5 2 1\r\n", 2, 2, false},
        PointCountCase{"ShortHeaderCountsItsLines", "2 10 8 0 30 4\r\n1.5 1 0\r\n2.5 2 1\r\n", 2, 2,
                       false}),
    CaseNameFrom<&PointCountCase::name>());

TEST_F(LoadRawScanTest, FullHeaderFillsHeaderValuesAndKeepsTheNameWithItsBlank)
{
    std::string text = "2 480 640 0 30 320 360 51234 Cam\r\n";
    text += "312.45679 17 4\r\n87 639 359\r\n";
    ASSERT_EQ(Load(text), RawScanLoad::LoadedGrid);
    EXPECT_TRUE(messages.entries.empty());
    const ScanHeader& h = store.header;
    EXPECT_EQ(h.ScanType, 2);
    EXPECT_EQ(h.ImageHeight, 480);
    EXPECT_EQ(h.ImageWidth, 640);
    EXPECT_EQ(h.HeaderReserved, 0);
    EXPECT_EQ(h.CameraAngle, 30);
    EXPECT_EQ(h.CenterMark, 320);
    EXPECT_EQ(h.RowCount, 640);
    EXPECT_EQ(h.FrameCount, 360);
    EXPECT_EQ(h.PointCount, 51234);
    EXPECT_EQ(h.SourceName, " Cam");
    EXPECT_TRUE(store.PointGridAllocated);
    // The grid has a margin of 10 past both counts: 360 + 10 frames and 640 + 10 rows.
    EXPECT_EQ(store.grid.frames, 370);
    EXPECT_EQ(store.grid.rows, 650);
    // A data line gives value, row and frame, and At takes frame first: "312.45679 17 4" lands at
    // At(4, 17).
    EXPECT_EQ(Val(store.grid.At(4, 17).X), 312.45679);
    EXPECT_EQ(Val(store.grid.At(359, 639).X), 87.0);
}

TEST_F(LoadRawScanTest, OnlyXOfListedPointsIsSetAndALaterLineOverwrites)
{
    // The header ends in a blank, so the name is " "; both data lines name frame 4 and row 7.
    ASSERT_EQ(Load("2 10 8 0 30 4 5 2 \r\n312.45679 7 4\r\n1.25 7 4\r\n"), RawScanLoad::LoadedGrid);
    const ScanPoint& p = store.grid.At(4, 7);
    EXPECT_EQ(Val(p.X), 1.25);
    ScanPoint cleared;
    cleared.X = 1.25;
    // A default point with only X set matches byte for byte, so a data line writes no other field.
    EXPECT_TRUE(SamePoint(p, cleared)) << "Z, the copies and the flags stay cleared";
    int32_t present = 0;
    for (const ScanPoint& q : store.grid.points)
        present += q.X != kNothingValue ? 1 : 0;
    EXPECT_EQ(present, 1);
}

TEST_F(LoadRawScanTest, PortraitFramesGiveRowsFromTheHeight)
{
    ASSERT_EQ(Load("2 640 480 0 30 240 2 1 Cam\r\n5 639 1\r\n"), RawScanLoad::LoadedGrid);
    EXPECT_EQ(store.header.RowCount, 640);
    EXPECT_EQ(store.grid.rows, 650);
    EXPECT_EQ(Val(store.grid.At(1, 639).X), 5.0);
}

struct NameCase {
    const char* headerEnd;  // the header after PointCount
    const char* sourceName; // expected SourceName; the earlier "Earlier" name when it stays
};

std::ostream& operator<<(std::ostream& os, const NameCase& c)
{
    return os << '"' << c.headerEnd << '"';
}

class LoadRawScanNameTest : public LoadRawScanTest,
                            public ::testing::WithParamInterface<NameCase> {};

TEST_P(LoadRawScanNameTest, SourceNameIsTheRestOfTheLineWithItsSeparatingBlank)
{
    LoadEarlierScan();
    const NameCase c = GetParam();
    // c.headerEnd follows the point count directly, so its leading blank becomes part of the name.
    ASSERT_EQ(Load(std::string("2 480 640 0 30 320 2 1") + c.headerEnd + "\r\n5 1 1\r\n"),
              RawScanLoad::LoadedGrid);
    EXPECT_EQ(store.header.SourceName, c.sourceName);
    EXPECT_EQ(Val(store.grid.At(1, 1).X), 5.0) << "the data lines follow the header line";
}

INSTANTIATE_TEST_SUITE_P(
    Table, LoadRawScanNameTest,
    ::testing::Values(NameCase{" Cam", " Cam"},
                      NameCase{" ", " "},       // empty name after the trailing blank
                      NameCase{"", " Earlier"}, // line ends after PointCount: name kept
                      NameCase{"  Two Words\tand tab ", "  Two Words\tand tab "},
                      NameCase{" Video Scan Recording", " Video Scan Recording"}));

TEST_F(LoadRawScanTest, SourceNameDoesNotGrowWhenWrittenBackAfterPointCount)
{
    // Writing the name right after PointCount, as a model file does, reads back the same name.
    ASSERT_EQ(Load("2 480 640 0 30 320 2 1 Cam\r\n"), RawScanLoad::LoadedGrid);
    const std::string name = store.header.SourceName;
    // The name, with its blank, is written right after PointCount, and it reads back without
    // gaining a second blank.
    ASSERT_EQ(Load("2 480 640 0 30 320 2 1" + name + "\r\n"), RawScanLoad::LoadedGrid);
    EXPECT_EQ(store.header.SourceName, name);
}

TEST_F(LoadRawScanTest, ShortHeaderTakesTheCountsFromTheDataLines)
{
    LoadEarlierScan();
    // A six-field header: the counts come from the data lines, and the name is not read.
    std::string text = "2 480 640 0 30 320\r\n";
    // 1000 lines over frames 0..199, five rows each, ascending as the scanner writes them.
    for (int f = 0; f < 200; ++f)
        for (int r = 0; r < 5; ++r)
            text += std::to_string(f) + "." + std::to_string(r + 1) + " " +
                    std::to_string(r * 100) + " " + std::to_string(f) + "\r\n";
    ASSERT_EQ(Load(text), RawScanLoad::LoadedGrid);
    EXPECT_TRUE(messages.entries.empty());
    // PointCount is the number of data lines and FrameCount the last frame plus one; the grid
    // takes the same margin of 10.
    EXPECT_EQ(store.header.PointCount, 1000);
    EXPECT_EQ(store.header.FrameCount, 200);
    EXPECT_EQ(store.header.RowCount, 640);
    EXPECT_EQ(store.header.SourceName, " Earlier") << "a short header has no name";
    EXPECT_EQ(store.grid.frames, 210);
    EXPECT_EQ(Val(store.grid.At(199, 400).X), 199.5);
    EXPECT_EQ(Val(store.grid.At(0, 0).X), 0.1);
    EXPECT_EQ(CountGridPoints(store), 1000);
}

TEST_F(LoadRawScanTest, ShortHeaderWithoutDataLinesGivesOneFrameAndNoPoint)
{
    for (const char* text :
         {"2 480 640 0 30 320\r\n", "2 480 640 0 30 320", "2 480 640 0 30 320\n\n  \r\n"}) {
        ASSERT_EQ(Load(text), RawScanLoad::LoadedGrid) << text;
        EXPECT_EQ(store.header.PointCount, 0);
        EXPECT_EQ(store.header.FrameCount, 1);
        EXPECT_EQ(store.grid.frames, 11);
        EXPECT_EQ(CountGridPoints(store), 0);
    }
    // A model built from such a grid has no triangles.
    AllocModel(store);
    InitModel(store);
    EXPECT_EQ(CountTriangles(store), 0);
}

TEST_F(LoadRawScanTest, ShortHeaderFixtureAgreesWithReadRawScanInfo)
{
    const fs::path path = fs::path(TEST_DATA_DIR) / "rsd" / "short_header_counts_from_lines.rsd";
    ASSERT_EQ(Read(store, path).load, RawScanLoad::LoadedGrid);
    EXPECT_EQ(store.header.FrameCount, 5);
    EXPECT_EQ(store.header.PointCount, 3);
    EXPECT_EQ(Val(store.grid.At(4, 5).X), 12.25);

    ResourceStore counted;
    // ReadRawScanInfo on a fresh store must give the same counts that the full load gives.
    EXPECT_TRUE(ReadInfo(counted, path));
    EXPECT_EQ(counted.header.FrameCount, store.header.FrameCount);
    EXPECT_EQ(counted.header.PointCount, store.header.PointCount);
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(LoadRawScanTest, FullHeaderFixtureWithNameAndRepeatedPoint)
{
    const fs::path path = fs::path(TEST_DATA_DIR) / "rsd" / "full_header_with_name.rsd";
    ASSERT_EQ(Read(store, path).load, RawScanLoad::LoadedGrid);
    EXPECT_EQ(store.header.SourceName, " Logitech Webcam");
    EXPECT_EQ(store.header.FrameCount, 3);
    EXPECT_EQ(store.header.PointCount, 5);
    EXPECT_EQ(Val(store.grid.At(0, 17).X), 99.0);
    EXPECT_EQ(Val(store.grid.At(2, 639).X), 0.75);
    // PointCount is taken from the header, and the grid is counted on its own.
    EXPECT_EQ(CountGridPoints(store), 4) << "four present points, whatever PointCount says";
}

TEST_F(LoadRawScanTest, CtrlZEndsTheDataLines)
{
    const fs::path path = fs::path(TEST_DATA_DIR) / "rsd" / "ctrl_z_ends_data.rsd";
    ASSERT_EQ(Read(store, path).load, RawScanLoad::LoadedGrid);
    EXPECT_TRUE(messages.entries.empty());
    EXPECT_EQ(Val(store.grid.At(1, 1).X), 2.5);
    // The line after the Ctrl-Z is never read, so (1, 2) stays absent.
    EXPECT_EQ(Val(store.grid.At(1, 2).X), kNothingValue);
}

TEST_F(LoadRawScanTest, LfLineEndsAndTrailingBlankLinesAddNoPoint)
{
    // Only LF line breaks are used, and the last lines are empty or blank.
    ASSERT_EQ(Load("2 4 4 0 30 2 2 1 Cam\n1.5 3 1\n\n \t\r\n"), RawScanLoad::LoadedGrid);
    EXPECT_EQ(Val(store.grid.At(1, 3).X), 1.5);
    EXPECT_EQ(Val(store.grid.At(0, 0).X), kNothingValue)
        << "an empty last line is no point at 0, 0";
    EXPECT_EQ(store.header.SourceName, " Cam");
}

TEST_F(LoadRawScanTest, RestOfADataLineIsSkipped)
{
    // Fields after the third are skipped up to the line break.
    ASSERT_EQ(Load("2 4 4 0 30 2 2 2 Cam\r\n1.5 3 1 whatever 9 9\r\n2.5 2 0\r\n"),
              RawScanLoad::LoadedGrid);
    EXPECT_EQ(Val(store.grid.At(1, 3).X), 1.5);
    EXPECT_EQ(Val(store.grid.At(0, 2).X), 2.5);
}

TEST_F(LoadRawScanTest, ShortLastLineReadsZeroForItsMissingFields)
{
    // A read at the end of the file gives 0: the value lands in frame 0.
    ASSERT_EQ(Load("2 4 4 0 30 2 2 2 Cam\r\n1.5 3"), RawScanLoad::LoadedGrid);
    EXPECT_EQ(Val(store.grid.At(0, 3).X), 1.5);
}

struct ValueCase {
    const char* text;
    double value;
};

std::ostream& operator<<(std::ostream& os, const ValueCase& c)
{
    return os << c.text;
}

class LoadRawScanValueTest : public LoadRawScanTest,
                             public ::testing::WithParamInterface<ValueCase> {};

TEST_P(LoadRawScanValueTest, ValuesReadAsTheNearestDouble)
{
    const ValueCase c = GetParam();
    // FrameCount is 1, so each value lands in frame 0, row 2.
    ASSERT_EQ(Load(std::string("2 4 4 0 30 2 1 1 Cam\r\n") + c.text + " 2 0\r\n"),
              RawScanLoad::LoadedGrid);
    // Exact equality: the reader must give the nearest double, as the compiler does for the
    // literal.
    EXPECT_EQ(Val(store.grid.At(0, 2).X), c.value);
}

// The literals on the right are rounded by the compiler, independently of the reader.
INSTANTIATE_TEST_SUITE_P(
    Table, LoadRawScanValueTest,
    ::testing::Values(ValueCase{"312.45679", 312.45679}, ValueCase{"87", 87.0},
                      ValueCase{"-0.5", -0.5}, ValueCase{"+1.25", 1.25}, ValueCase{".5", 0.5},
                      ValueCase{"7.", 7.0}, ValueCase{"3.1245679E+002", 312.45679},
                      ValueCase{"1.5E-005", 1.5e-5}, ValueCase{"0.1", 0.1}, ValueCase{"0.3", 0.3},
                      ValueCase{"-1.1", -1.1}, ValueCase{"639.99999999999999", 639.99999999999999},
                      ValueCase{"0.30000000000000000000001", 0.30000000000000000000001},
                      // Mantissas beyond 2^53 and beyond 19 digits, within the raw value limit.
                      ValueCase{"0.9007199254740993", 0.9007199254740993},
                      ValueCase{"0.00123456789012345678901234", 0.00123456789012345678901234}));

TEST_F(LoadRawScanTest, MissingFileShowsTheOpenMessageAndKeepsTheStore)
{
    LoadEarlierScan();
    // A missing file and a folder give the same box and leave the store as it was.
    EXPECT_EQ(Read(store, dir / "absent.rsd").load, RawScanLoad::Failed);
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].text, "Opening of cas RSD file Failed");
    EXPECT_EQ(messages.entries[0].icon, MessageIcon::Error);
    ExpectSameScan(store, before);

    messages.entries.clear();
    EXPECT_EQ(Read(store, dir.Path()).load, RawScanLoad::Failed) << "a folder";
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Opening of cas RSD file Failed"});
}

struct TypeCase {
    const char* text;
    RawScanLoad result;
    int32_t scanType; // ScanType after the load
};

std::ostream& operator<<(std::ostream& os, const TypeCase& c)
{
    return os << '"' << c.text << '"';
}

class LoadRawScanTypeTest : public LoadRawScanTest,
                            public ::testing::WithParamInterface<TypeCase> {};

TEST_P(LoadRawScanTypeTest, OnlyTypeTwoLoadsAGridOtherKnownTypesAreAcceptedUnread)
{
    LoadEarlierScan();
    const TypeCase c = GetParam();
    // The rest of the file would be refused if it were read.
    EXPECT_EQ(Load(std::string(c.text) + " 480 640 0 999 320 5 1 Cam\r\n1 2 3\r\n"), c.result);
    EXPECT_EQ(store.header.ScanType, c.scanType);
    ResourceStore expected = before;
    // Only ScanType may change; for refused types it stays 2, from the earlier scan.
    expected.header.ScanType = c.scanType;
    ExpectSameScan(store, expected);
    if (c.result == RawScanLoad::AcceptedWithoutGrid) {
        EXPECT_TRUE(messages.entries.empty());
    } else {
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{"RSD File Version Not Supported"});
        EXPECT_EQ(messages.entries[0].icon, MessageIcon::Warning);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, LoadRawScanTypeTest,
                         ::testing::Values(TypeCase{"1", RawScanLoad::AcceptedWithoutGrid, 1},
                                           TypeCase{"3", RawScanLoad::AcceptedWithoutGrid, 3},
                                           TypeCase{"4", RawScanLoad::AcceptedWithoutGrid, 4},
                                           TypeCase{"5", RawScanLoad::AcceptedWithoutGrid, 5},
                                           TypeCase{"0", RawScanLoad::Failed, 2},
                                           TypeCase{"6", RawScanLoad::Failed, 2},
                                           TypeCase{"-2", RawScanLoad::Failed, 2}));

TEST_F(LoadRawScanTest, EmptyFileReadsTypeZeroAndIsNotSupported)
{
    // The empty file reads as type 0 and is refused with the version box, before any grid is
    // allocated.
    EXPECT_EQ(Load(""), RawScanLoad::Failed);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"RSD File Version Not Supported"});
    EXPECT_FALSE(store.PointGridAllocated);
}

// A file the reader refuses, and words its box must hold besides the file's path.
struct RefusalCase {
    const char* label;
    const char* text;
    const char* words;
};

std::ostream& operator<<(std::ostream& os, const RefusalCase& c)
{
    return os << c.label;
}

class LoadRawScanRefusalTest : public LoadRawScanTest,
                               public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(LoadRawScanRefusalTest, RefusesWithAnErrorBoxNamingTheFileAndKeepsTheStore)
{
    LoadEarlierScan();
    const RefusalCase c = GetParam();
    const fs::path path = Write(c.text, "damaged.rsd");
    EXPECT_EQ(Read(store, path).load, RawScanLoad::Failed);
    ASSERT_EQ(messages.entries.size(), 1u);
    const std::string& box = messages.entries[0].text;
    EXPECT_EQ(messages.entries[0].icon, MessageIcon::Error);
    // Every box names the file's path and the words of the case.
    EXPECT_NE(box.find(path.string()), std::string::npos) << box;
    EXPECT_NE(box.find(c.words), std::string::npos) << box;
    ExpectSameScan(store, before);
    // These two fields fall outside ExpectSameScan, so they are checked here.
    EXPECT_EQ(store.header.HeaderExtra, 77);
    EXPECT_EQ(store.header.AngleStep, 120);
}

INSTANTIATE_TEST_SUITE_P(
    HeaderRange, LoadRawScanRefusalTest,
    ::testing::Values(
        RefusalCase{"FrameCountZero", "2 480 640 0 30 320 0 0 Cam\r\n", "FrameCount 0"},
        RefusalCase{"FrameCountAboveLimit", "2 480 640 0 30 320 2001 1 Cam\r\n1 1 1\r\n",
                    "FrameCount 2001"},
        RefusalCase{"FrameCountNegative", "2 480 640 0 30 320 -5 1 Cam\r\n", "FrameCount -5"},
        RefusalCase{"ImageHeightZero", "2 0 640 0 30 320 5 1 Cam\r\n", "ImageHeight 0"},
        RefusalCase{"ImageHeightAboveLimit", "2 8193 640 0 30 320 5 1 Cam\r\n", "ImageHeight 8193"},
        RefusalCase{"ImageWidthNegative", "2 480 -640 0 30 320 5 1 Cam\r\n", "ImageWidth -640"},
        RefusalCase{"ImageWidthAboveLimit", "2 480 9000 0 30 320\r\n", "ImageWidth 9000"},
        RefusalCase{"CameraAngleZero", "2 480 640 0 0 320 5 1 Cam\r\n", "CameraAngle 0"},
        RefusalCase{"CameraAngleAboveLimit", "2 480 640 0 91 320\r\n", "CameraAngle 91"},
        RefusalCase{"PointCountNegative", "2 480 640 0 30 320 5 -1 Cam\r\n", "PointCount -1"},
        RefusalCase{"PointCountBeyondCells", "2 4 4 0 30 2 2 9 Cam\r\n", "PointCount 9"}),
    [](const auto& param) { return std::string(param.param.label); });

INSTANTIATE_TEST_SUITE_P(
    DataLine, LoadRawScanRefusalTest,
    ::testing::Values(
        RefusalCase{"FrameNegative", "2 480 640 0 30 320 5 2 Cam\r\n1 1 1\r\n1 1 -1\r\n",
                    "frame -1"},
        RefusalCase{"FrameEqualsFrameCount", "2 480 640 0 30 320 5 1 Cam\r\n1 1 5\r\n", "frame 5"},
        RefusalCase{"FrameBeyondGridMargin", "2 480 640 0 30 320 5 1 Cam\r\n1 1 1999\r\n",
                    "frame 1999"},
        RefusalCase{"RowEqualsRowCount", "2 480 640 0 30 320 5 1 Cam\r\n1 640 1\r\n", "row 640"},
        RefusalCase{"RowNegative", "2 480 640 0 30 320 5 1 Cam\r\n1 -3 1\r\n", "row -3"},
        RefusalCase{"ShortHeaderFrameBeyondLimit", "2 480 640 0 30 320\r\n1 1 0\r\n1 1 2000\r\n",
                    "frame 2000"},
        RefusalCase{"ShortHeaderRowBeyondRows", "2 4 4 0 30 2\r\n1 4 0\r\n", "row 4"},
        RefusalCase{"ShortHeaderFramesNotAscending",
                    "2 480 640 0 30 320\r\n1 1 0\r\n1 1 7\r\n1 1 3\r\n", "frame 7"},
        RefusalCase{"ShortHeaderNegativeLastFrame", "2 480 640 0 30 320\r\n1 1 -1\r\n", "frame -1"},
        // Divided by the camera's sine, such a value became infinite in the build, and the
        // model saved from it did not open again.
        RefusalCase{"ValueBeyondLimit", "2 10 10 0 1 5 2 2 X\n1e308 1 0\n5 2 1\n",
                    "gives the value 1E308;"},
        RefusalCase{"NegativeValueBeyondLimit", "2 10 10 0 30 5 2 1 X\r\n-10000000.5 1 0\r\n",
                    "gives the value -10000000.5; it must lie between -10000000 and 10000000."},
        RefusalCase{"ShortHeaderValueBeyondLimit", "2 10 10 0 30 5\r\n1 1 0\r\n2E9 1 1\r\n",
                    "gives the value 2000000000;"}),
    [](const auto& param) { return std::string(param.param.label); });

INSTANTIATE_TEST_SUITE_P(
    Malformed, LoadRawScanRefusalTest,
    ::testing::Values(
        RefusalCase{"TypeNotANumber", "two 480 640 0 30 320\r\n", "\"two\" on line 1"},
        RefusalCase{"HeaderRealForInteger", "2 480.5 640 0 30 320\r\n", "\"480.5\" on line 1"},
        RefusalCase{"HeaderIntegerBeyond32Bits", "2 480 640 99999999999 30 320\r\n",
                    "\"99999999999\""},
        RefusalCase{"ValueNotANumber", "2 480 640 0 30 320 5 2 Cam\r\n1 1 1\r\n3x2.5 1 1\r\n",
                    "Invalid number \"3x2.5\" on line 3"},
        RefusalCase{"ValueWithComma", "2 480 640 0 30 320 5 1 Cam\r\n312,5 1 1\r\n", "\"312,5\""},
        RefusalCase{"ValueInfinity", "2 480 640 0 30 320 5 1 Cam\r\ninf 1 1\r\n", "\"inf\""},
        RefusalCase{"ValueOutOfDoubleRange", "2 480 640 0 30 320 5 1 Cam\r\n1E999 1 1\r\n",
                    "\"1E999\""},
        RefusalCase{"RowIsReal", "2 480 640 0 30 320 5 1 Cam\r\n312.5 1.5 1\r\n",
                    "Invalid integer \"1.5\" on line 2"},
        RefusalCase{"FrameIsText", "2 480 640 0 30 320 5 1 Cam\r\n312.5 1 f\r\n",
                    "Invalid integer \"f\""},
        // The header's counts are then read from the next line, whose first field is a real.
        RefusalCase{"BlankAfterCenterMark", "2 480 640 0 30 320 \r\n312.5 17 4\r\n",
                    "Invalid integer \"312.5\" on line 2"}),
    [](const auto& param) { return std::string(param.param.label); });

// A file that is no raw scan, or a damaged one, and words its box must hold.
struct UnreadableCase {
    const char* label;
    // A std::string, so the table can hold bytes that include zeros.
    std::string bytes;
    const char* words;
};

std::ostream& operator<<(std::ostream& os, const UnreadableCase& c)
{
    return os << c.label;
}

// The start of a JPEG file: what a picture renamed to ".rsd" gives the reader.
const std::string kJpegStart("\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"
                             "\xff\xdb\x00\x43\x00\x08\x06\x06\x07\x06\x05\x08\x07\x07\x07\x09",
                             36);

class LoadRawScanMessageTest : public LoadRawScanTest,
                               public ::testing::WithParamInterface<UnreadableCase> {};

// The box shows text a reader can read: no byte of the file reaches it unescaped, so no
// replacement character can appear where the window turns it into a string.
TEST_P(LoadRawScanMessageTest, TheBoxIsPrintableTextThatSaysWhatIsWrong)
{
    const UnreadableCase c = GetParam();
    EXPECT_EQ(Read(store, Write(c.bytes, "junk.rsd")).load, RawScanLoad::Failed);
    ASSERT_EQ(messages.entries.size(), 1u);
    const std::string& box = messages.entries[0].text;
    EXPECT_NE(box.find(c.words), std::string::npos) << box;
    // The box must not hold that byte sequence.
    EXPECT_EQ(box.find("\xef\xbf\xbd"), std::string::npos) << box;
    // Every byte must be printable ASCII, 0x20 to 0x7e; the Latin-1 case shows its byte escaped as
    // \xe9.
    for (const char ch : box)
        EXPECT_TRUE(ch >= 0x20 && ch < 0x7f)
            << "byte " << int(static_cast<unsigned char>(ch)) << " in: " << box;
    // No unreadable file gets as far as allocating a grid.
    EXPECT_FALSE(store.PointGridAllocated);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LoadRawScanMessageTest,
    ::testing::Values(UnreadableCase{"JpegPicture", kJpegStart, "junk.rsd is not a raw scan file"},
                      UnreadableCase{"ControlBytesAfterAType",
                                     std::string("2 \x01\x02\x03\x04\x05\x06\x07\x08"),
                                     "is not a raw scan file"},
                      UnreadableCase{"EmptyFile", "", "RSD File Version Not Supported"},
                      UnreadableCase{"LetterInANumber", "2 480 64x0 0 30 320\r\n",
                                     "Invalid integer \"64x0\" on line 1 of "},
                      UnreadableCase{"Latin1ByteInANumber", "2 480 6\xe9 0 30 320 Caf\xe9\r\n",
                                     "Invalid integer \"6\\xe9\" on line 1 of "}),
    [](const auto& param) { return std::string(param.param.label); });

TEST_F(LoadRawScanTest, BlankAfterCenterMarkFixtureIsNotAShortHeader)
{
    // A blank after the centre mark makes the header continue on the next line, so the file is
    // refused naming 312.5.
    const fs::path path = fs::path(TEST_DATA_DIR) / "rsd" / "short_header_blank_after_center.rsd";
    EXPECT_EQ(Read(store, path).load, RawScanLoad::Failed);
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_NE(messages.entries[0].text.find("312.5"), std::string::npos);
    EXPECT_FALSE(store.PointGridAllocated);
}

// ----- ReadRawScanInfo ---------------------------------------------------------------------------

TEST_F(LoadRawScanTest, ReadRawScanInfoCountsLinesAndTakesTheLastFrame)
{
    const fs::path path = Write("2 480 640 0 30 320\r\n1 1 0\r\n1 2 0\r\n1 1 3\r\n");
    // The 99 is overwritten with the number of data lines, 3; FrameCount is the last line's frame,
    // 3, plus one.
    store.header.PointCount = 99;
    EXPECT_TRUE(ReadInfo(store, path));
    EXPECT_EQ(store.header.PointCount, 3);
    EXPECT_EQ(store.header.FrameCount, 4);

    // A header alone gives no point and one frame.
    EXPECT_TRUE(ReadInfo(store, Write("2 480 640 0 30 320\r\n")));
    EXPECT_EQ(store.header.PointCount, 0);
    EXPECT_EQ(store.header.FrameCount, 1);
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(LoadRawScanTest, ReadRawScanInfoFailuresKeepTheCounts)
{
    store.header.FrameCount = 12;
    store.header.PointCount = 34;
    EXPECT_FALSE(ReadInfo(store, dir / "absent.rsd"));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"RSD File Info Retrieval Failed"});
    EXPECT_EQ(messages.entries[0].icon, MessageIcon::Error);

    messages.entries.clear();
    // A fault in a data line refuses the file and keeps both earlier counts.
    EXPECT_FALSE(ReadInfo(store, Write("2 480 640 0 30 320\r\n1 1 0\r\nx 1 1\r\n")));
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_NE(messages.entries[0].text.find("\"x\" on line 3"), std::string::npos);
    EXPECT_EQ(store.header.FrameCount, 12);
    EXPECT_EQ(store.header.PointCount, 34);
}

} // namespace

namespace {

// Large scans are read in stretches on several threads; what they give must be exactly what one
// reader going through the file gives: every point, later lines winning, and the first faulty
// line of the file reported.
class LoadRawScanLargeTest : public LoadRawScanTest {
protected:
    // 400 frames x 600 rows gives the 240000 points that the header declares.
    static constexpr int32_t kFrames = 400;
    static constexpr int32_t kRows = 600;

    // About 5 MB of data lines, every point present, frame by frame.
    static std::string LargeScan(const std::string& extraLines = "", int32_t faultyFrame = -1,
                                 const char* faultyText = nullptr)
    {
        // Image height 600 and width 400, so RowCount comes from the height, 600.
        std::string text = "2 600 400 0 30 200 400 240000 Big\r\n";
        for (int32_t f = 0; f < kFrames; ++f) {
            for (int32_t r = 0; r < kRows; ++r) {
                // The faulty text takes the place of row 7 of its frame.
                if (f == faultyFrame && r == 7)
                    text += std::string(faultyText) + "\r\n";
                else
                    text += FormatGeneral8(100.0 + f * 0.25 + r * 0.001) + " " + std::to_string(r) +
                            " " + std::to_string(f) + "\r\n";
            }
        }
        return text + extraLines;
    }

    static int LineOf(int32_t frame, int32_t row) { return 2 + frame * kRows + row; }

    // The value as written to the file and read back.
    static double Written(int32_t frame, int32_t row)
    {
        // The expected value is rounded through FormatGeneral8 and from_chars just as the file's
        // text is, not taken as the raw sum.
        const std::string text = FormatGeneral8(100.0 + frame * 0.25 + row * 0.001);
        double value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    }
};

TEST_F(LoadRawScanLargeTest, ReadsEveryPointAndLaterLinesWin)
{
    // The same point appears again at the very end of the file, after a blank line.
    ASSERT_EQ(Load(LargeScan("\r\n7.5 3 2\r\n")), RawScanLoad::LoadedGrid);
    EXPECT_TRUE(messages.entries.empty());
    // Every 37th frame and 53rd row is sampled; the point at frame 2, row 3 must hold the value
    // from the file's last line.
    for (int32_t f = 0; f < kFrames; f += 37) {
        for (int32_t r = 0; r < kRows; r += 53) {
            const double x = store.grid.At(f, r).X;
            const double expected = (f == 2 && r == 3) ? 7.5 : Written(f, r);
            ASSERT_EQ(x, expected) << "frame " << f << " row " << r;
        }
    }
    const double overwritten = store.grid.At(2, 3).X;
    EXPECT_EQ(overwritten, 7.5);
}

TEST_F(LoadRawScanLargeTest, CountsThePointsReadOnEveryThread)
{
    // The last frame's lines are missing: the file was cut short.
    std::string text = LargeScan();
    // Each pass finds the line break before the last line and erases everything after it; 600
    // passes remove frame 399.
    for (int32_t row = 0; row < kRows; ++row)
        text.erase(text.rfind("\r\n", text.size() - 3) + 2);
    const RawScanReading cut = Read(store, Write(text));
    ASSERT_EQ(cut.load, RawScanLoad::LoadedGrid);
    EXPECT_EQ(cut.declaredPoints, kFrames * kRows);
    EXPECT_EQ(cut.pointsRead, (kFrames - 1) * kRows);
    EXPECT_TRUE(cut.CutShort());
    EXPECT_TRUE(messages.entries.empty());

    // A repeated point counts as a line read; a file with every point is not cut short.
    const RawScanReading whole = Read(store, Write(LargeScan("7.5 3 2\r\n")));
    // 240000 lines plus the repeat gives 240001 read.
    EXPECT_EQ(whole.pointsRead, kFrames * kRows + 1);
    EXPECT_FALSE(whole.CutShort());
}

struct LargeFaultCase {
    int32_t frame;
    const char* text;
    const char* messagePart;
};

class LoadRawScanLargeFaultTest : public LoadRawScanLargeTest,
                                  public ::testing::WithParamInterface<LargeFaultCase> {};

TEST_P(LoadRawScanLargeFaultTest, ReportsTheFirstFaultyLineOfTheFileAndKeepsTheStore)
{
    LoadEarlierScan();
    const LargeFaultCase c = GetParam();
    // A second fault further on must not be the one reported.
    std::string text = LargeScan("abc 1 1\r\n", c.frame, c.text);
    ASSERT_EQ(Load(text), RawScanLoad::Failed);
    ASSERT_EQ(messages.entries.size(), 1u);
    const std::string& message = messages.entries[0].text;
    EXPECT_NE(message.find(c.messagePart), std::string::npos) << message;
    // The box must name the line of row 7 in the faulty frame.
    EXPECT_NE(message.find(std::to_string(LineOf(c.frame, 7)) + " of "), std::string::npos)
        << message;
    EXPECT_EQ(store.header.SourceName, before.header.SourceName);
    EXPECT_EQ(store.grid.frames, before.grid.frames);
}

INSTANTIATE_TEST_SUITE_P(Table, LoadRawScanLargeFaultTest,
                         ::testing::Values(LargeFaultCase{0, "1.5 7 x", "Invalid integer"},
                                           LargeFaultCase{123, "12..5 7 123", "Invalid number"},
                                           LargeFaultCase{250, "1.5 7 400", "frame 400"},
                                           LargeFaultCase{399, "1.5 900 399", "row 900"}),
                         CaseNameFrom<&LargeFaultCase::messagePart>());

} // namespace

namespace {

// The parser itself, without a store: values the text does not hold come from the header it is
// given, and a refused text leaves nothing behind.
TEST(ParseRawScanText, KeepsTheGivenValuesTheTextDoesNotHold)
{
    ScanHeader given;
    given.AngleStep = 12.5;
    given.HeaderExtra = 7;
    given.SourceName = " Kept";
    const Result<RawScanContents> scan =
        ParseRawScanText("2 10 20 0 30 5 3 1\r\n1.5 4 2\r\n", "t.rsd", given);
    ASSERT_TRUE(scan.status.ok) << scan.status.message;
    EXPECT_EQ(scan.value.header.AngleStep, 12.5);
    EXPECT_EQ(scan.value.header.HeaderExtra, 7);
    EXPECT_EQ(scan.value.header.SourceName, " Kept");
    EXPECT_EQ(scan.value.header.RowCount, 20);
    EXPECT_EQ(scan.value.grid.frames, PointGridFrames(3));
    const double x = scan.value.grid.At(2, 4).X;
    EXPECT_EQ(x, 1.5);
}

TEST(ParseRawScanText, OtherTypesReadOnlyTheTypeAndFailuresGiveTheReason)
{
    // Type 4 stops after the type, so "x y z" is never read.
    const Result<RawScanContents> other = ParseRawScanText("4 x y z", "t.rsd", {});
    ASSERT_TRUE(other.status.ok);
    EXPECT_EQ(other.value.header.ScanType, 4);
    EXPECT_TRUE(other.value.grid.points.empty());

    const Result<RawScanContents> refused =
        ParseRawScanText("2 10 20 0 30 5 3 1\r\n1.5 4 9\r\n", "t.rsd", {});
    EXPECT_FALSE(refused.status.ok);
    EXPECT_EQ(refused.status.message,
              "Line 2 of t.rsd names frame 9, outside the scan's frames 0 to 2.");
    // A refused text gives an empty grid.
    EXPECT_TRUE(refused.value.grid.points.empty());
}

TEST(ParseRawScanText, TakesValuesUpToTheRawValueLimit)
{
    const Result<RawScanContents> scan =
        ParseRawScanText("2 10 20 0 30 5 3 2\r\n10000000 4 2\r\n-1E7 5 1\r\n", "t.rsd", {});
    ASSERT_TRUE(scan.status.ok) << scan.status.message;
    // Exactly plus or minus 10000000 is accepted and stored as kMaxRawScanValue.
    EXPECT_EQ(Val(scan.value.grid.At(2, 4).X), kMaxRawScanValue);
    EXPECT_EQ(Val(scan.value.grid.At(1, 5).X), -kMaxRawScanValue);
}

// A data line of fewer than three fields takes the missing ones from the lines after it. The
// readers that share a large file between threads start their stretches at line starts, where
// the one reader may stand in the middle of such a line; both must still give the same scan.
std::string SplitLineScan(int lines)
{
    // FrameCount 10 and PointCount 0; each following line has only two fields.
    std::string text = "2 10 10 0 30 5 10 0 X\n";
    for (int k = 0; k < lines; ++k)
        text += "5 1\n";
    return text;
}

TEST(ParseRawScanText, ASplitDataLineReadsAlikeOnOneThreadAndOnMany)
{
    // Every two lines "5 1" make one data line: value 5, row 1, frame 5 (the next line's first
    // field); the rest of that next line is skipped.
    const int lines = 300'000; // 1.2 MB, read on every core
    const std::string text = SplitLineScan(lines);
    // 22 header bytes plus 4 x 300000 is about 1.2 MB, at least kParallelRawScanBytes, so the text
    // is read in stretches.
    ASSERT_GE(text.size(), kParallelRawScanBytes);
    const Result<RawScanContents> scan = ParseRawScanText(text, "t.rsd", {});
    ASSERT_TRUE(scan.status.ok) << scan.status.message;
    // 150000 points are read, all landing on (5, 1); no other frame of row 1 is set.
    EXPECT_EQ(scan.value.pointsRead, lines / 2);
    for (int32_t frame = 0; frame < 10; ++frame) {
        const double x = scan.value.grid.At(frame, 1).X;
        EXPECT_EQ(x, frame == 5 ? 5.0 : kNothingValue) << "frame " << frame;
    }
}

TEST(ParseRawScanText, AnySmallTextReadsAlikeOnOneThreadAndOnMany)
{
    // Small texts forced onto every core: split lines, a short last line, a fault after a split
    // line and one before it.
    const char* texts[] = {
        "2 10 10 0 30 5 10 0 X\n5 1\n6 2\n7 3\n8 4 1\n9\n",
        "2 10 10 0 30 5 10 0 X\n5 1 2\n6 2\n3\n7 3 4\n8",
        "2 10 10 0 30 5 10 0 X\n5 1\n6 2 3\n7 3 4\n8 4 x\n",
        "2 10 10 0 30 5 10 0 X\n5 1 2\n6 2 99\n7 3\n8 4 1\n",
        "2 10 10 0 30 5 10 0 X\n\n\n5\n1\n2\n\n6 2 3\n",
    };
    for (const char* text : texts) {
        // A threshold of std::size_t(-1) keeps the text on one reader, and 0 sends even these few
        // bytes to every core.
        const auto one = ParseRawScanText(text, "t.rsd", {}, std::size_t(-1));
        const auto many = ParseRawScanText(text, "t.rsd", {}, 0);
        ASSERT_EQ(one.status.ok, many.status.ok) << text;
        // Message, count and every X must agree, so a fault is reported alike on either path.
        EXPECT_EQ(one.status.message, many.status.message) << text;
        EXPECT_EQ(one.value.pointsRead, many.value.pointsRead) << text;
        ASSERT_EQ(one.value.grid.points.size(), many.value.grid.points.size()) << text;
        for (std::size_t i = 0; i < one.value.grid.points.size(); ++i)
            ASSERT_EQ(Val(one.value.grid.points[i].X), Val(many.value.grid.points[i].X))
                << text << " point " << i;
    }
}

TEST(CountRawScanDataLines, CountsTheLinesAfterTheHeaderAndTakesTheLastFrame)
{
    const Result<RawScanLineCount> counted =
        CountRawScanDataLines("2 10 20 0 30 5\r\n1 0 0\r\n2 1 4\r\n3 2 1\r\n\r\n", "t.rsd");
    ASSERT_TRUE(counted.status.ok);
    EXPECT_EQ(counted.value.lines, 3);
    // lastFrame is the last line's frame, 1, not the largest, 4.
    EXPECT_EQ(counted.value.lastFrame, 1);
    const Result<RawScanLineCount> refused = CountRawScanDataLines("h\r\n1 0 z\r\n", "t.rsd");
    EXPECT_FALSE(refused.status.ok);
    EXPECT_NE(refused.status.message.find("Invalid integer \"z\" on line 2 of t.rsd."),
              std::string::npos);
}

} // namespace
