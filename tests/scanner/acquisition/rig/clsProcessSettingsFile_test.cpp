/*
 * Tests the Process Settings file, which holds eight lines: three exact TRUE/FALSE flags, then the
 * memory size in MB, scan resolution, stack filter, frame format and scan kind as whole numbers.
 * The writer always ends lines with CRLF; the reader also takes bare LF ends and a last line with
 * no end. A failed read returns a Status whose message names the fault and leaves the caller's
 * values untouched. ProcessSettingsUsable checks the four choice values against their allowed
 * sets, in a fixed order, and reports the first one that fails.
 */
#include "scanner/acquisition/rig/clsProcessSettingsFile.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

using namespace common;

using namespace scanner;

namespace {

// What the writer puts down for a fresh installation's values, byte for byte.
const std::string kDefaultFile = "TRUE\r\nFALSE\r\nTRUE\r\n256\r\n800\r\n-1\r\n1\r\n1\r\n";

// The defaults must give exactly kDefaultFile and must also pass ProcessSettingsUsable, so a fresh
// installation is accepted as it stands.
TEST(WriteProcessSettingsFile, WritesTheDefaultsByteForByte)
{
    TempDir dir;
    ASSERT_TRUE(WriteProcessSettingsFile(dir / "ps", DefaultProcessSettingsValues()).ok);
    EXPECT_EQ(ReadFileBytes(dir / "ps"), kDefaultFile);
    EXPECT_TRUE(ProcessSettingsUsable(DefaultProcessSettingsValues()).ok);
}

TEST(WriteProcessSettingsFile, WritesTheInstalledDefaultFile)
{
    // The settings file shipped in the data root must match what the writer puts down for the
    // defaults; TEST_DATA_DIR is supplied by the build.
    EXPECT_EQ(ReadFileBytes(std::filesystem::path(TEST_DATA_DIR) /
                            "../../dataroot/Pelmora3DScanner/settings/ps"),
              kDefaultFile);
}

TEST(ProcessSettingsFile, RoundTripsEveryValue)
{
    TempDir dir;
    // Every field differs from its default here, so a field read into the wrong member, or written
    // in the wrong order, shows up as a byte difference after the round trip.
    const std::string bytes = "FALSE\r\nTRUE\r\nFALSE\r\n1024\r\n2000\r\n9\r\n3\r\n3\r\n";
    WriteFileBytes(dir / "ps", bytes);
    ProcessSettings read;
    ASSERT_TRUE(ReadProcessSettingsFile(dir / "ps", read).ok);
    EXPECT_FALSE(read.PcControl);
    EXPECT_TRUE(read.UseParallelPort);
    EXPECT_FALSE(read.BufferOnDisc);
    EXPECT_EQ(read.MemorySizeMB, 1024);
    EXPECT_EQ(read.ScanResolution, 2000);
    EXPECT_EQ(read.StackFilter, 9);
    EXPECT_EQ(read.FrameFormat, 3);
    EXPECT_EQ(read.ScanKind, 3);
    ASSERT_TRUE(WriteProcessSettingsFile(dir / "again", read).ok);
    EXPECT_EQ(ReadFileBytes(dir / "again"), bytes);
}

TEST(ReadProcessSettingsFile, OnlyExactTrueIsTrueAndLfLinesRead)
{
    TempDir dir;
    // The last line may end without a line end.
    WriteFileBytes(dir / "ps", "True\nTRUE\n TRUE\n256\n400\n-1\n2\n1");
    ProcessSettings read;
    ASSERT_TRUE(ReadProcessSettingsFile(dir / "ps", read).ok);
    // "True" in mixed case reads as false, and so does " TRUE" with a leading blank: only the
    // exact text counts as true.
    EXPECT_FALSE(read.PcControl);
    EXPECT_TRUE(read.UseParallelPort);
    EXPECT_FALSE(read.BufferOnDisc) << "a leading blank";
    EXPECT_EQ(read.StackFilter, -1);
    EXPECT_EQ(read.FrameFormat, 2);
    EXPECT_EQ(read.ScanKind, 1);
}

struct BadFileCase {
    const char* name;
    const char* bytes; // nullptr: no file at all
    const char* messagePart;
};

class ReadProcessSettingsFailure : public ::testing::TestWithParam<BadFileCase> {};

// The values start at the defaults, so ScanResolution 800 and PcControl true afterwards show that
// a failing read changed nothing. messagePart may appear anywhere in the message.
TEST_P(ReadProcessSettingsFailure, LeavesTheValuesAsTheyWere)
{
    const BadFileCase c = GetParam();
    TempDir dir;
    if (c.bytes != nullptr)
        WriteFileBytes(dir / "ps", c.bytes);
    ProcessSettings read = DefaultProcessSettingsValues();
    const Status status = ReadProcessSettingsFile(dir / "ps", read);
    EXPECT_FALSE(status.ok);
    EXPECT_NE(status.message.find(c.messagePart), std::string::npos) << status.message;
    EXPECT_EQ(read.ScanResolution, 800);
    EXPECT_TRUE(read.PcControl);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReadProcessSettingsFailure,
    ::testing::Values(
        BadFileCase{"Missing", nullptr, "ps"},
        BadFileCase{"TextForMemory", "TRUE\r\nFALSE\r\nTRUE\r\nlots\r\n", "line 4"},
        BadFileCase{"RealForResolution", "TRUE\r\nFALSE\r\nTRUE\r\n256\r\n800.5\r\n", "line 5"},
        // The programs write the file whole: an empty or cut one is damaged.
        BadFileCase{"Empty", "", "is empty"},
        BadFileCase{"CutAfterFiveLines", "TRUE\r\nFALSE\r\nTRUE\r\n256\r\n800\r\n",
                    "holds 5 lines; 8 expected."},
        BadFileCase{"CutBeforeTheLastLine", "TRUE\r\nFALSE\r\nTRUE\r\n256\r\n800\r\n-1\r\n1\r\n",
                    "holds 7 lines; 8 expected."}),
    [](const ::testing::TestParamInfo<BadFileCase>& param) {
        return std::string(param.param.name);
    });

struct UsableCase {
    int scanResolution;
    int stackFilter;
    int frameFormat;
    int scanKind;
    const char* refused; // the start of the reason; nullptr: usable
};

class ProcessSettingsUsableTest : public ::testing::TestWithParam<UsableCase> {};

// refused is a prefix: rfind(c.refused, 0) == 0 holds only when the message starts with it.
TEST_P(ProcessSettingsUsableTest, AcceptsOnlyKnownValuesAndNamesTheFirstOther)
{
    const UsableCase c = GetParam();
    ProcessSettings s;
    s.ScanResolution = c.scanResolution;
    s.StackFilter = c.stackFilter;
    s.FrameFormat = c.frameFormat;
    s.ScanKind = c.scanKind;
    const Status usable = ProcessSettingsUsable(s);
    EXPECT_EQ(usable.ok, c.refused == nullptr) << usable.message;
    if (c.refused != nullptr) {
        EXPECT_EQ(usable.message.rfind(c.refused, 0), 0u) << usable.message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProcessSettingsUsableTest,
    ::testing::Values(
        UsableCase{200, -1, 1, 1, nullptr}, UsableCase{2000, 9, 3, 3, nullptr},
        UsableCase{0, 0, 0, 0,
                   "The scan resolution 0 of the Process Settings is not one of 200, 400, ... "
                   "2000."},
        UsableCase{300, -1, 1, 1, "The scan resolution 300 "},
        UsableCase{2200, -1, 1, 1, "The scan resolution 2200 "},
        UsableCase{800, 0, 1, 1, "The stack filter 0 "},
        UsableCase{800, 4, 1, 1,
                   "The stack filter 4 of the Process Settings is not -1 (none), 3, 5, 7 or 9."},
        UsableCase{800, 3, 0, 1, "The frame format 0 of the Process Settings is not 1, 2 or 3."},
        UsableCase{800, 3, 4, 1, "The frame format 4 "},
        UsableCase{800, 3, 2, 0, "The scan kind 0 of the Process Settings is not 1, 2 or 3."}));

// The settings folder does not exist, so the write fails, and CountTemporaryFiles confirms that no
// temporary file is left in dir.
TEST(WriteProcessSettingsFile, AMissingFolderFailsAndLeavesNothing)
{
    TempDir dir;
    EXPECT_FALSE(
        WriteProcessSettingsFile(dir / "settings" / "ps", DefaultProcessSettingsValues()).ok);
    EXPECT_EQ(CountTemporaryFiles(dir.Path()), 0);
}

} // namespace
