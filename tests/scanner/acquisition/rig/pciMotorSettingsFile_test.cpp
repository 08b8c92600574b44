/*
 * Tests the motor settings file, nine CRLF-ended lines holding port address, drive ratio, step
 * mode, step-angle steps, parallel rate and direction, USB rate and direction, and settle time.
 * The writer must match the defaults and the installed file byte for byte. Writing, reading and
 * writing again must give the same bytes. The reader takes only exact TRUE as true. A failed read
 * must leave the record untouched and name the path and the fault.
 */
#include "scanner/acquisition/rig/pciMotorSettingsFile.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

using namespace common;

using namespace scanner;

namespace {

// What the writer puts down for the Default button's values, byte for byte.
const std::string kDefaultFile =
    "888\r\n 1.00000000000000E+0000\r\n8\r\n400\r\n50\r\nTRUE\r\n50\r\nTRUE\r\n100\r\n";

// The expected bytes show the ratio written with a leading blank, fourteen decimals and a
// four-digit exponent, and the booleans as upper-case words.
TEST(WriteMotorSettingsFile, WritesTheDefaultsByteForByte)
{
    TempDir dir;
    ASSERT_TRUE(WriteMotorSettingsFile(dir / "mc", DefaultMotorSettingsValues()).ok);
    EXPECT_EQ(ReadFileBytes(dir / "mc"), kDefaultFile);
}

// The path climbs two folders from TEST_DATA_DIR to the data-root skeleton, so this test fails if
// the shipped file and the writer's defaults drift apart.
TEST(WriteMotorSettingsFile, WritesTheInstalledDefaultFile)
{
    // The data-root skeleton carries this file, so a fresh installation starts with these values.
    EXPECT_EQ(ReadFileBytes(std::filesystem::path(TEST_DATA_DIR) /
                            "../../dataroot/Pelmora3DScanner/settings/mc"),
              kDefaultFile);
}

// Every field gets a value other than its default, one boolean false and one true, so a field
// written to the wrong line or with the wrong sense shows up in the bytes.
TEST(MotorSettingsFile, RoundTripsEveryValue)
{
    TempDir dir;
    MotorSettings s;
    s.PortAddress = 956;
    s.DriveRatio = 2.5;
    s.StepMode = 10;
    s.StepAngleSteps = 48;
    s.ParallelStepRate = 250;
    s.ParallelClockwise = false;
    s.UsbStepRate = 1;
    s.UsbClockwise = true;
    s.SettleTimeMs = 1000;
    ASSERT_TRUE(WriteMotorSettingsFile(dir / "mc", s).ok);
    EXPECT_EQ(
        ReadFileBytes(dir / "mc"),
        "956\r\n 2.50000000000000E+0000\r\n10\r\n48\r\n250\r\nFALSE\r\n1\r\nTRUE\r\n1000\r\n");
    MotorSettings read;
    ASSERT_TRUE(ReadMotorSettingsFile(dir / "mc", read).ok);
    EXPECT_EQ(read.PortAddress, 956);
    // An exact double comparison holds here because 2.5 is exactly representable and survives the
    // fourteen-decimal text.
    EXPECT_EQ(read.DriveRatio, 2.5);
    EXPECT_EQ(read.StepMode, 10);
    EXPECT_EQ(read.StepAngleSteps, 48);
    EXPECT_EQ(read.ParallelStepRate, 250);
    EXPECT_FALSE(read.ParallelClockwise);
    EXPECT_EQ(read.UsbStepRate, 1);
    EXPECT_TRUE(read.UsbClockwise);
    EXPECT_EQ(read.SettleTimeMs, 1000);
    // Rewriting the read values to a second file and comparing bytes proves nothing was lost or
    // reformatted across the round trip.
    ASSERT_TRUE(WriteMotorSettingsFile(dir / "again", read).ok);
    EXPECT_EQ(ReadFileBytes(dir / "again"), ReadFileBytes(dir / "mc"));
}

TEST(ReadMotorSettingsFile, OnlyExactTrueIsTrue)
{
    TempDir dir;
    // Bare LF endings and a plain 1.5 show the reader accepts lines other than the writer's form;
    // the sixth line is lower-case true and the eighth TRUE with a trailing blank, and both must
    // read as false.
    WriteFileBytes(dir / "mc", "632\n1.5\n2\n200\n10\ntrue\n20\nTRUE \n30\n");
    MotorSettings read;
    ASSERT_TRUE(ReadMotorSettingsFile(dir / "mc", read).ok);
    EXPECT_EQ(read.PortAddress, 632);
    EXPECT_EQ(read.DriveRatio, 1.5);
    EXPECT_FALSE(read.ParallelClockwise) << "lower case";
    EXPECT_FALSE(read.UsbClockwise) << "a trailing blank";
    EXPECT_EQ(read.SettleTimeMs, 30);
}

struct BadFileCase {
    const char* name;
    const char* bytes; // nullptr: no file at all
    const char* messagePart;
};

// Each BadFileCase becomes its own test, named after the case.
class ReadMotorSettingsFailure : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(ReadMotorSettingsFailure, LeavesTheValuesAsTheyWere)
{
    const BadFileCase c = GetParam();
    TempDir dir;
    if (c.bytes != nullptr)
        WriteFileBytes(dir / "mc", c.bytes);
    // Starting from the defaults gives known values, step mode 8 and ratio 1.0, to prove a failed
    // read changed nothing.
    MotorSettings read = DefaultMotorSettingsValues();
    const Status status = ReadMotorSettingsFile(dir / "mc", read);
    EXPECT_FALSE(status.ok);
    EXPECT_NE(status.message.find(c.messagePart), std::string::npos) << status.message;
    // Besides the case's fragment, every message must carry the full path of the file.
    EXPECT_NE(status.message.find((dir / "mc").string()), std::string::npos) << status.message;
    EXPECT_EQ(read.StepMode, 8);
    EXPECT_EQ(read.DriveRatio, 1.0);
}

// The type errors name the line where the text does not fit: text for the ratio, a real for the
// step mode, TRUE for the parallel rate. The cut file reports its 2 lines against the 9 expected.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadMotorSettingsFailure,
    ::testing::Values(BadFileCase{"Missing", nullptr, "mc"},
                      BadFileCase{"TextForARatio", "888\r\nabc\r\n8\r\n", "line 2"},
                      BadFileCase{"RealForAnInteger", "888\r\n1\r\n8.5\r\n", "line 3"},
                      BadFileCase{"BooleanWhereARateBelongs", "888\r\n1\r\n8\r\n400\r\nTRUE\r\n",
                                  "line 5"},
                      // The programs write the file whole: an empty or cut one is damaged.
                      BadFileCase{"Empty", "", "is empty"},
                      BadFileCase{"CutAfterTheRatio", "888\r\n 1.00000000000000E+0000\r\n",
                                  "holds 2 lines; 9 expected."}),
    [](const ::testing::TestParamInfo<BadFileCase>& param) {
        // The case name becomes the test's suffix, so each name must be unique and made only of
        // letters, digits and underscores.
        return std::string(param.param.name);
    });

// The settings folder is never created, so the write cannot open its target; no temporary file may
// be left in the parent folder.
TEST(WriteMotorSettingsFile, AMissingFolderFailsAndLeavesNothing)
{
    TempDir dir;
    const Status status =
        WriteMotorSettingsFile(dir / "settings" / "mc", DefaultMotorSettingsValues());
    EXPECT_FALSE(status.ok);
    EXPECT_FALSE(status.message.empty());
    EXPECT_EQ(CountTemporaryFiles(dir.Path()), 0);
}

} // namespace
