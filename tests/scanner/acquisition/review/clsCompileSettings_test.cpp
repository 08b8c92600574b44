/*
 * Tests the compile settings "scs" file and the rules behind the compile settings window in three
 * groups. The first reads and writes the file directly through ReadCompileSettingsFile and
 * WriteCompileSettingsFile. The second loads and saves through the rules, with every box shown
 * into a RecordingMessageSink. The third moves the controls against a FakeReviewHost, whose
 * reviewing, compiling and videoRunning flags decide which host requests a rule makes; those
 * requests are compared in order through host.calls. Every fixture starts from the state
 * CreateCompileSettings builds.
 */
#include "scanner/acquisition/review/clsCompileSettingsFile.h"
#include "scanner/acquisition/review/clsCompileSettingsRules.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/scanner/acquisition/review/ReviewFakes.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/TempDir.h"

using namespace common;
using namespace scanner;

namespace {

using Calls = std::vector<std::string>;

// ---------------------------------------------------------------------------------------------
// The "scs" file

TEST(CompileSettingsFile, RoundTripsEveryValueWithCrLfLines)
{
    // Each test gets its own temporary folder, so the files written here never meet another
    // test's.
    TempDir dir;
    CompileSettingsFile written;
    written.CameraAngle = 35;
    written.CenterMark = 321;
    written.IsolationLevel = 120;
    written.Orientation = "CCW";
    written.FoldCompileFrames = true;
    // The file holds five lines in fixed order, each ended by CR LF: angle, centre mark, isolation
    // level, orientation text, and the fold flag as "true" or "false".
    ASSERT_TRUE(WriteCompileSettingsFile(dir / "scs", written).ok);
    EXPECT_EQ(ReadFileBytes(dir / "scs"), "35\r\n321\r\n120\r\nCCW\r\ntrue\r\n");
    CompileSettingsFile read;
    ASSERT_TRUE(ReadCompileSettingsFile(dir / "scs", read).ok);
    EXPECT_EQ(read.CameraAngle, 35);
    EXPECT_EQ(read.CenterMark, 321);
    EXPECT_EQ(read.IsolationLevel, 120);
    EXPECT_EQ(read.Orientation, "CCW");
    EXPECT_TRUE(read.FoldCompileFrames);
}

// The test reads the settings file installed in the data root, found relative to TEST_DATA_DIR. It
// expects no rotation, no fold and an angle within the 1 to 90 range the angle slider clamps to.
TEST(CompileSettingsFile, TheInstalledFileTurnsNothing)
{
    CompileSettingsFile read;
    ASSERT_TRUE(ReadCompileSettingsFile(std::filesystem::path(TEST_DATA_DIR) /
                                            "../../dataroot/Pelmora3DScanner/settings/scs",
                                        read)
                    .ok);
    EXPECT_EQ(read.Orientation, "No Rotation");
    EXPECT_FALSE(read.FoldCompileFrames);
    EXPECT_GE(read.CameraAngle, 1);
    EXPECT_LE(read.CameraAngle, 90);
}

// One damaged file per row. name becomes the generated test's suffix, bytes is the whole file, and
// line is the line number text the error message must contain.
struct BadFileCase {
    const char* name;
    const char* bytes;
    const char* line; // the line the message names
};

class CompileSettingsBadFile : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(CompileSettingsBadFile, FailsNamingTheLineAndChangesNothing)
{
    TempDir dir;
    WriteFileBytes(dir / "scs", GetParam().bytes);
    CompileSettingsFile read;
    // A sentinel value. Because it is still 77 after the failed read, the reader wrote nothing
    // into its target.
    read.CameraAngle = 77;
    const Status status = ReadCompileSettingsFile(dir / "scs", read);
    ASSERT_FALSE(status.ok);
    EXPECT_NE(status.message.find("scs"), std::string::npos) << status.message;
    EXPECT_NE(status.message.find(GetParam().line), std::string::npos) << status.message;
    EXPECT_EQ(read.CameraAngle, 77);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CompileSettingsBadFile,
    ::testing::Values(BadFileCase{"AngleIsAWord", "wide\r\n320\r\n40\r\nCW\r\ntrue\r\n", "1"},
                      BadFileCase{"CentreIsAReal", "30\r\n320.5\r\n40\r\nCW\r\ntrue\r\n", "2"},
                      BadFileCase{"LevelIsBeyond32Bits", "30\r\n320\r\n99999999999\r\n", "3"}),
    [](const ::testing::TestParamInfo<BadFileCase>& param) {
        // The row's name is used as the generated test name, so it must be a valid identifier.
        return std::string(param.param.name);
    });

// A file of only two lines reads successfully. The missing lines become zero, an empty text and
// false, and the orientation set beforehand is replaced by "" rather than kept.
TEST(CompileSettingsFile, AShortFileLeavesZerosAndEmptyTexts)
{
    TempDir dir;
    WriteFileBytes(dir / "scs", "30\r\n320\r\n");
    CompileSettingsFile read;
    // Set so the test can show that a successful short read overwrites it, unlike the failed reads
    // above.
    read.Orientation = "CW";
    ASSERT_TRUE(ReadCompileSettingsFile(dir / "scs", read).ok);
    EXPECT_EQ(read.CenterMark, 320);
    EXPECT_EQ(read.IsolationLevel, 0);
    EXPECT_EQ(read.Orientation, "");
    EXPECT_FALSE(read.FoldCompileFrames);
}

// ---------------------------------------------------------------------------------------------
// Loading and saving through the window's rules

class CompileSettingsLoad : public ::testing::Test {
protected:
    // The missing-file test shows the created state: angle and isolation sliders at 1, and
    // orientation item 0, "No Rotation".
    CompileSettingsLoad() { CreateCompileSettings(state); }

    // A null argument writes no file, so the load finds a missing file, or whatever the test has
    // put at the path.
    void Load(const char* bytes)
    {
        // The file is written before the load runs, so LoadCompileSettings reads exactly these
        // bytes.
        if (bytes != nullptr)
            WriteFileBytes(File(), bytes);
        // The window shows the box the rules hand back.
        (void)ShowBox(messages, LoadCompileSettings(state, host, File()));
    }
    BoxStatus Save(const std::filesystem::path& file)
    {
        // The save result is shown through the same recording sink, so a failed save also leaves
        // one message entry for the test to check.
        BoxStatus saved = SaveCompileSettings(state, file);
        (void)ShowBox(messages, saved);
        return saved;
    }
    std::filesystem::path File() const { return dir / "scs"; }

    TempDir dir;
    CompileSettingsState state;
    FakeReviewHost host;
    RecordingMessageSink messages;
};

// The angle reaches its slider and the "45 Deg." label. The centre is only stored, because its
// slider has no range yet. The isolation slider moves while its label stays "Level". "CW" selects
// item 1, and the host receives no request.
TEST_F(CompileSettingsLoad, PutsAngleAndLevelOnTheirSlidersAndOnlyStoresTheCentre)
{
    Load("45\r\n300\r\n60\r\nCW\r\ntrue\r\n");
    EXPECT_TRUE(messages.entries.empty());
    EXPECT_EQ(state.controls.AngleSlider.Position, 45);
    EXPECT_EQ(state.display.AngleLabel, "45 Deg.");
    EXPECT_EQ(state.values.CameraAngle, 45);
    EXPECT_EQ(state.values.CenterMark, 300);
    EXPECT_EQ(state.controls.CenterSlider.Position, 0) << "no range before a video start";
    EXPECT_EQ(state.controls.IsolationSlider.Position, 60);
    EXPECT_EQ(state.values.IsolationLevel, 60);
    EXPECT_EQ(state.display.LevelLabel, "Level") << "the label follows only in review";
    EXPECT_EQ(state.controls.OrientationIndex, 1);
    EXPECT_EQ(state.values.Orientation, "CW");
    EXPECT_TRUE(state.controls.FoldChecked);
    EXPECT_TRUE(state.values.FoldCompileFrames);
    EXPECT_TRUE(host.calls.empty()) << "nothing is reviewed at creation";
}

TEST_F(CompileSettingsLoad, AMissingFileWarnsAndTurnsNothing)
{
    // Without a file there is one warning with the fixed loading text, and the controls keep their
    // created defaults.
    Load(nullptr);
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].text, "Compile Settings File Loading Failed");
    EXPECT_EQ(messages.entries[0].icon, MessageIcon::Warning);
    EXPECT_EQ(state.controls.OrientationIndex, 0);
    EXPECT_EQ(state.values.Orientation, "No Rotation");
    EXPECT_EQ(state.controls.AngleSlider.Position, 1);
    EXPECT_EQ(state.controls.IsolationSlider.Position, 1);
}

TEST_F(CompileSettingsLoad, AFileThatCannotBeOpenedWarnsAsAMissingOne)
{
    // A folder at the file's path makes opening fail, and the rules report that as they report a
    // missing file.
    std::filesystem::create_directories(File()); // a folder where the file should be
    Load(nullptr);
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].text, "Compile Settings File Loading Failed");
    EXPECT_EQ(messages.entries[0].icon, MessageIcon::Warning);
}

TEST_F(CompileSettingsLoad, ADamagedFileShowsTheReadersMessageAndChangesNothing)
{
    Load("45\r\nmiddle\r\n60\r\nCW\r\ntrue\r\n");
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].icon, MessageIcon::Error);
    EXPECT_NE(messages.entries[0].text.find("scs"), std::string::npos);
    EXPECT_EQ(state.controls.AngleSlider.Position, 1);
    EXPECT_EQ(state.values.Orientation, "No Rotation");
}

struct LineCase {
    const char* name;
    const char* orientation; // line 4
    const char* fold;        // line 5
    int32_t index;
    const char* text;
    bool folded;
};

class CompileSettingsLines : public CompileSettingsLoad,
                             public ::testing::WithParamInterface<LineCase> {};

TEST_P(CompileSettingsLines, OrientationAndFoldFollowTheirExactTexts)
{
    const LineCase c = GetParam();
    Load(("30\r\n320\r\n40\r\n" + std::string(c.orientation) + "\r\n" + c.fold + "\r\n").c_str());
    EXPECT_EQ(state.controls.OrientationIndex, c.index);
    EXPECT_EQ(state.values.Orientation, c.text);
    EXPECT_EQ(state.controls.FoldChecked, c.folded);
}

// Both texts match exactly and case-sensitively. The items are 0 "No Rotation", 1 "CW" and 2
// "CCW"; "cw" is unknown and falls back to item 0, and only lowercase "true" checks the fold, so
// "TRUE" reads as unchecked.
INSTANTIATE_TEST_SUITE_P(
    Table, CompileSettingsLines,
    ::testing::Values(LineCase{"Ccw", "CCW", "false", 2, "CCW", false},
                      LineCase{"NoRotation", "No Rotation", "true", 0, "No Rotation", true},
                      // An empty or unknown orientation keeps "No Rotation": frames stay upright.
                      LineCase{"EmptyOrientation", "", "true", 0, "No Rotation", true},
                      LineCase{"UnknownOrientation", "cw", "true", 0, "No Rotation", true},
                      LineCase{"UpperCaseTrueIsFalse", "CW", "TRUE", 1, "CW", false}),
    [](const ::testing::TestParamInfo<LineCase>& param) { return std::string(param.param.name); });

// Saving takes its values from the controls. The centre slider gets a range of 0 to 639 and moves
// to 310, isolation moves to 90 outside review, item 2 is CCW and the fold is unchecked, giving
// 45/310/90/CCW/false in the file.
TEST_F(CompileSettingsLoad, SavingTakesTheSlidersAndTheChosenItem)
{
    Load("45\r\n300\r\n60\r\nCW\r\ntrue\r\n");
    // Without a range the centre slider could not move to 310, because the created slider has no
    // room beyond 0.
    SetCenterSliderMaximum(state, host, 639);
    MoveCenterSlider(state, host, 310);
    MoveIsolationSlider(state, host, 90); // outside review: the value stays, the slider moves
    ChooseOrientation(state, host, 2);
    SetFoldChecked(state, host, false);
    EXPECT_TRUE(Save(File()).ok());
    EXPECT_TRUE(messages.entries.empty());
    EXPECT_EQ(ReadFileBytes(File()), "45\r\n310\r\n90\r\nCCW\r\nfalse\r\n");
    // Before the save the move left the stored level alone; afterwards it is 90, so saving also
    // copies the slider's position into the value.
    EXPECT_EQ(state.values.IsolationLevel, 90);
}

// The centre slider has no range until a video start or a review gives it one; its 0 then is
// no choice of the user's, and the stored mark survives closing the window.
TEST_F(CompileSettingsLoad, ClosingBeforeAnyVideoKeepsTheStoredCentre)
{
    Load("45\r\n300\r\n60\r\nNo Rotation\r\nfalse\r\n");
    EXPECT_TRUE(Save(File()).ok());
    // The file keeps the stored 300, although the unranged centre slider still shows 0.
    EXPECT_EQ(ReadFileBytes(File()), "45\r\n300\r\n60\r\nNo Rotation\r\nfalse\r\n");
}

TEST_F(CompileSettingsLoad, WithoutAFileSavingWritesNoRotation)
{
    Load(nullptr);
    // The load's warning is cleared so that only the save's messages are checked.
    messages.entries.clear();
    EXPECT_TRUE(Save(File()).ok());
    // The created defaults are saved: angle 1, centre 0, level 1, "No Rotation", unchecked.
    EXPECT_EQ(ReadFileBytes(File()), "1\r\n0\r\n1\r\nNo Rotation\r\nfalse\r\n");
}

TEST_F(CompileSettingsLoad, AFileThatCannotBeWrittenWarns)
{
    // The folder does not exist, so the write fails. The status names the path, and a warning box
    // with the fixed saving text is shown.
    const BoxStatus saved = Save(dir / "missing-folder" / "scs");
    EXPECT_FALSE(saved.ok());
    EXPECT_NE(saved.status.message.find("missing-folder"), std::string::npos)
        << saved.status.message;
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].text, "Compile Settings File Saving Failed");
    EXPECT_EQ(messages.entries[0].icon, MessageIcon::Warning);
}

// ---------------------------------------------------------------------------------------------
// The controls

class CompileSettingsControlsTest : public ::testing::Test {
protected:
    // Giving the centre slider a range up to 639 keeps moves from clamping to 0. Clearing the
    // requests this causes lets each test see only its own.
    CompileSettingsControlsTest()
    {
        CreateCompileSettings(state);
        SetCenterSliderMaximum(state, host, 639);
        host.calls.clear();
    }

    CompileSettingsState state;
    FakeReviewHost host;
};

TEST_F(CompileSettingsControlsTest, SlidersClampAndRunTheirRuleOnlyOnAChange)
{
    // 200 clamps to the angle slider's maximum of 90, and the label follows the clamped value.
    MoveAngleSlider(state, 200);
    EXPECT_EQ(state.controls.AngleSlider.Position, 90);
    EXPECT_EQ(state.display.AngleLabel, "90 Deg.");
    // Overwriting the label shows whether the rule ran. The next move clamps to 90 again, which is
    // no change, so the label is left alone.
    state.display.AngleLabel = "untouched";
    MoveAngleSlider(state, 95); // clamps to 90 again: no change
    EXPECT_EQ(state.display.AngleLabel, "untouched");
}

TEST_F(CompileSettingsControlsTest, TheCentreReprocessesInReviewAndRunsTheTimerWithVideo)
{
    // With neither review nor video, a centre move only stores and labels the column and asks
    // nothing of the host.
    MoveCenterSlider(state, host, 100);
    EXPECT_EQ(state.values.CenterMark, 100);
    EXPECT_EQ(state.display.CenterLabel, "Position 100");
    EXPECT_TRUE(host.calls.empty());
    EXPECT_FALSE(state.display.CenterMarkerTimerOn);

    host.videoRunning = true;
    // With video running, the move turns the marker timer on, and each tick asks the host to draw
    // the marker at the stored column, here 101.
    MoveCenterSlider(state, host, 101);
    EXPECT_TRUE(state.display.CenterMarkerTimerOn);
    CenterMarkerTick(state, host);
    EXPECT_EQ(host.calls, (Calls{"marker 101"}));

    // The timer stays on until the slider moves with neither video nor player.
    host.videoRunning = false;
    host.reviewing = true;
    host.calls.clear();
    // A tick without video draws nothing but leaves the timer on.
    CenterMarkerTick(state, host);
    EXPECT_TRUE(host.calls.empty()) << "no live picture to mark";
    EXPECT_TRUE(state.display.CenterMarkerTimerOn);
    // A move with no video turns the timer off. In review the move instead asks for the reviewed
    // frame to be reloaded.
    MoveCenterSlider(state, host, 102);
    EXPECT_FALSE(state.display.CenterMarkerTimerOn);
    EXPECT_EQ(host.calls, (Calls{"reload"}));
}

TEST_F(CompileSettingsControlsTest, GotoFrameFollowsInReviewAndDuringACompileOnly)
{
    // The arguments are the slider's maximum and its position. Here the range becomes 0 to 99 with
    // the position at 0.
    SetGotoFrameSlider(state, host, 99, 0);
    // Outside review and compile the slider moves, but GotoFrame and its label stay as they were.
    MoveGotoFrameSlider(state, host, 10);
    EXPECT_EQ(state.values.GotoFrame, 0) << "neither reviewing nor compiling";
    EXPECT_EQ(state.display.FrameLabel, "Frame");

    host.compiling = true;
    // During a compile the value and label follow the slider, but no reload is requested.
    MoveGotoFrameSlider(state, host, 11);
    EXPECT_EQ(state.values.GotoFrame, 11);
    EXPECT_EQ(state.display.FrameLabel, "Frame 11");
    EXPECT_TRUE(host.calls.empty()) << "the compile loads its frames itself";

    host.compiling = false;
    host.reviewing = true;
    // In review the value follows and the host is asked to reload the frame.
    MoveGotoFrameSlider(state, host, 12);
    EXPECT_EQ(state.values.GotoFrame, 12);
    EXPECT_EQ(host.calls, (Calls{"reload"}));
}

TEST_F(CompileSettingsControlsTest, TheSessionsReviewSliderClampsToItsNewRange)
{
    host.reviewing = true;
    // Moving from 0 to 50 in review sets GotoFrame at once.
    SetGotoFrameSlider(state, host, 99, 50);
    EXPECT_EQ(state.values.GotoFrame, 50);
    host.calls.clear();
    // Shrinking the range to 0 to 9 with position 0 updates GotoFrame immediately, and this single
    // call sends the host two reload requests.
    SetGotoFrameSlider(state, host, 9, 0); // a shorter session: the position follows at once
    EXPECT_EQ(state.controls.GotoFrameSlider.Max, 9);
    EXPECT_EQ(state.controls.GotoFrameSlider.Position, 0);
    EXPECT_EQ(state.values.GotoFrame, 0);
    EXPECT_EQ(host.calls, (Calls{"reload", "reload"}));
    // A maximum of -1, a session with no frame, still leaves the range at 0 to 0.
    SetGotoFrameSlider(state, host, -1, 0); // no frame at all: an empty range, not an inverted one
    EXPECT_EQ(state.controls.GotoFrameSlider.Min, 0);
    EXPECT_EQ(state.controls.GotoFrameSlider.Max, 0);
}

TEST_F(CompileSettingsControlsTest, IsolationOutsideReviewMovesOnlyTheSlider)
{
    // Outside review only the slider moves. The stored level keeps the created 1, and the label
    // stays "Level".
    MoveIsolationSlider(state, host, 80);
    EXPECT_EQ(state.controls.IsolationSlider.Position, 80);
    EXPECT_EQ(state.values.IsolationLevel, 1);
    EXPECT_EQ(state.display.LevelLabel, "Level");
    EXPECT_TRUE(host.calls.empty());
    host.reviewing = true;
    // In review the value and label follow, and a reload is requested.
    MoveIsolationSlider(state, host, 81);
    EXPECT_EQ(state.values.IsolationLevel, 81);
    EXPECT_EQ(state.display.LevelLabel, "Level 81");
    EXPECT_EQ(host.calls, (Calls{"reload"}));
}

TEST_F(CompileSettingsControlsTest, OrientationInReviewRelaysOutAndResetsTheRanges)
{
    // Outside review, choosing an item only records its text.
    ChooseOrientation(state, host, 1);
    EXPECT_EQ(state.values.Orientation, "CW");
    EXPECT_TRUE(host.calls.empty());
    host.reviewing = true;
    // In review, choosing an item requests a reload, a layout of the review panel and new ranges,
    // in that order; the turned frame changes the panel and the slider ranges.
    ChooseOrientation(state, host, 2);
    EXPECT_EQ(state.values.Orientation, "CCW");
    EXPECT_EQ(state.controls.OrientationIndex, 2);
    EXPECT_EQ(host.calls, (Calls{"reload", "layout", "ranges"}));
    host.calls.clear();
    // Item 3 does not exist. The choice is ignored, so the index stays 2 and no request is made.
    ChooseOrientation(state, host, 3);
    EXPECT_EQ(state.controls.OrientationIndex, 2);
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(CompileSettingsControlsTest, FoldReprocessesInReviewOnly)
{
    // The fold is stored whatever the mode, but only in review does it ask for a reload.
    SetFoldChecked(state, host, true);
    EXPECT_TRUE(state.values.FoldCompileFrames);
    EXPECT_TRUE(host.calls.empty());
    host.reviewing = true;
    SetFoldChecked(state, host, false);
    EXPECT_FALSE(state.values.FoldCompileFrames);
    EXPECT_EQ(host.calls, (Calls{"reload"}));
}

TEST_F(CompileSettingsControlsTest, OutsideReviewAMarkerShowsNoScanFrameForAWhile)
{
    state.values.GotoFrame = 4;
    // Outside review a marker click returns true, sets no marker and shows "No Scan Frame", which
    // ClearNoScanFrame later empties.
    EXPECT_TRUE(StartMarkerClick(state, host));
    EXPECT_EQ(state.display.ResultLabel, "No Scan Frame");
    EXPECT_FALSE(state.values.StartMarkerSet);
    ClearNoScanFrame(state);
    EXPECT_EQ(state.display.ResultLabel, "");
    EXPECT_TRUE(StopMarkerClick(state, host));
    EXPECT_FALSE(state.values.StopMarkerSet);
}

TEST_F(CompileSettingsControlsTest, AMarkerRegisteredMeanwhileKeepsItsText)
{
    // The start click outside review shows "No Scan Frame". The stop click in review then
    // registers and returns false, and the later clear leaves the registered text in place.
    EXPECT_TRUE(StartMarkerClick(state, host));
    host.reviewing = true;
    EXPECT_FALSE(StopMarkerClick(state, host));
    ClearNoScanFrame(state);
    EXPECT_EQ(state.display.ResultLabel, "Stop Frame Registered");
}

// GotoFrame still holds the frame of an earlier review until the slider moves; the markers take
// the frame on screen, the slider's.
TEST_F(CompileSettingsControlsTest, MarkersTakeTheFrameOnScreenNotAStaleGotoFrame)
{
    // The earlier session's value that the markers must not use.
    state.values.GotoFrame = 57; // left by the session before
    host.reviewing = true;
    // The slider already stands at 0, so neither call moves it and GotoFrame is not updated.
    SetGotoFrameSlider(state, host, 0, 0); // the new session's slider starts where it stood
    SetGotoFrameSlider(state, host, 199, 0);
    ASSERT_EQ(state.values.GotoFrame, 57) << "the slider did not move";
    // The start marker takes the slider's 0, not the stale 57.
    EXPECT_FALSE(StartMarkerClick(state, host));
    EXPECT_EQ(state.values.StartMarker, 0);
    EXPECT_TRUE(state.values.StartMarkerSet);
    EXPECT_EQ(state.display.ResultLabel, "Start Frame Registered");
    // Moving the slider makes the stop marker take 150.
    MoveGotoFrameSlider(state, host, 150);
    EXPECT_FALSE(StopMarkerClick(state, host));
    EXPECT_EQ(state.values.StopMarker, 150);
    EXPECT_TRUE(state.values.StopMarkerSet);
    EXPECT_EQ(state.display.ResultLabel, "Stop Frame Registered");
}

TEST_F(CompileSettingsControlsTest, SetAoiOpensTheWindowOnlyInReview)
{
    // Outside review the AOI window is not opened. In review the host is asked to show it.
    SetAoiClick(host);
    EXPECT_TRUE(host.calls.empty());
    host.reviewing = true;
    SetAoiClick(host);
    EXPECT_EQ(host.calls, (Calls{"aoi form"}));
}

TEST_F(CompileSettingsControlsTest, AVideoStartPutsTheStoredValuesBackOnTheSliders)
{
    // As loaded from the file: stored, not on the sliders.
    state.values.CenterMark = 500;
    state.values.CameraAngle = 33;
    host.videoRunning = true;
    // With a width of 640 the centre slider gets a maximum of 640 and moves to the stored 500, its
    // label follows, and because video runs the marker timer starts. The angle slider also returns
    // to its stored value.
    ResetCompileSettingsSliders(state, host, 640);
    EXPECT_EQ(state.controls.CenterSlider.Max, 640);
    EXPECT_EQ(state.controls.CenterSlider.Position, 500);
    EXPECT_EQ(state.values.CenterMark, 500);
    EXPECT_EQ(state.display.CenterLabel, "Position 500");
    EXPECT_TRUE(state.display.CenterMarkerTimerOn);
    EXPECT_EQ(state.controls.AngleSlider.Position, 33);
    // A narrower video clamps the mark to its width.
    ResetCompileSettingsSliders(state, host, 320);
    // At a width of 320 the slider clamps to 320, and the stored mark is overwritten with the
    // clamped value.
    EXPECT_EQ(state.controls.CenterSlider.Position, 320);
    EXPECT_EQ(state.values.CenterMark, 320);
}

TEST_F(CompileSettingsControlsTest, TheVideoMenusRotationChoosesTheItemWithoutItsRule)
{
    // SetOrientation sets the item and its text without any host request, even in review.
    host.reviewing = true;
    SetOrientation(state, 1);
    EXPECT_EQ(state.values.Orientation, "CW");
    EXPECT_EQ(state.controls.OrientationIndex, 1);
    EXPECT_TRUE(host.calls.empty());
}

} // namespace
