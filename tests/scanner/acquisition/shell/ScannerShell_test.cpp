// The scanner main window's rules without a window: the close prompts, the frame store, the
// folder placeholders and the shutdown order.
#include <algorithm>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scanner/acquisition/msrScannerState.h"
#include "scanner/acquisition/shell/msrDataFolders.h"
#include "scanner/acquisition/shell/msrFrameStore.h"
#include "scanner/acquisition/shell/msrScannerShutdown.h"
#include "scanner/acquisition/shell/msrSystemCommands.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/TempDir.h"

using namespace scanner;
using common::MessageAnswer;

namespace {

// These texts are compared for exact equality with what the code under test shows, so any change
// of wording, spacing or capitals there has to be made here as well.
constexpr const char* kSaveQuestion = "Unsaved Scan Data Present. Save Scan Data?";
// The leading space is part of the expected text; without it every row that expects the close
// question fails.
constexpr const char* kCloseQuestion = " Close Harbelt Pelmora 3D Scanner?";
constexpr const char* kClearQuestion = "Clear Scan Session Buffer Frames on Disc Before Closing?";

// ---------------------------------------------------------------------------------------------
// Close prompts

struct CloseCase {
    // Used only to name the generated test, so each row needs a distinct name that is a valid test
    // name.
    const char* name;
    // Copied into ScannerState before each run; a result counts as unsaved when it is present and
    // not saved.
    bool scanPresent, scanSaved, texturePresent, textureSaved;
    // The one reply queued in the recording sink, since each row expects exactly one question.
    MessageAnswer answer;
    // Which of the two questions is expected: the save question when anything is unsaved,
    // otherwise the close question.
    const char* question;
    CloseAnswer expected;
};

class ClosePrompt : public ::testing::TestWithParam<CloseCase> {};

TEST_P(ClosePrompt, AsksTheRightQuestionAndActsOnTheAnswer)
{
    const CloseCase& c = GetParam();
    ScannerState state;
    state.results.ScanResultPresent = c.scanPresent;
    state.results.ScanResultSaved = c.scanSaved;
    state.results.TextureResultPresent = c.texturePresent;
    state.results.TextureResultSaved = c.textureSaved;
    RecordingMessageSink messages;
    messages.answers = {c.answer};

    EXPECT_EQ(AskToCloseScanner(state.results, messages), c.expected);
    // Exactly one entry: when something is unsaved, the save question takes the place of the close
    // question rather than coming before it.
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].text, c.question);
    EXPECT_TRUE(messages.entries[0].question);
}

// Yes saves the scan before the texture, so with both unsaved only SaveScan comes back and the
// texture is not asked about; No on the save question closes without saving, and Cancel stays.
const CloseCase kCloseCases[] = {
    {"NothingUnsavedYes", false, false, false, false, MessageAnswer::Yes, kCloseQuestion,
     CloseAnswer::Close},
    {"NothingUnsavedNo", false, false, false, false, MessageAnswer::No, kCloseQuestion,
     CloseAnswer::Stay},
    {"SavedResultsAskOnlyToClose", true, true, true, true, MessageAnswer::Yes, kCloseQuestion,
     CloseAnswer::Close},
    {"UnsavedScanYesSavesTheScan", true, false, false, false, MessageAnswer::Yes, kSaveQuestion,
     CloseAnswer::SaveScan},
    {"UnsavedTextureYesSavesTheTexture", false, false, true, false, MessageAnswer::Yes,
     kSaveQuestion, CloseAnswer::SaveTexture},
    {"BothUnsavedYesSavesOnlyTheScan", true, false, true, false, MessageAnswer::Yes, kSaveQuestion,
     CloseAnswer::SaveScan},
    {"ScanSavedTextureNotYesSavesTheTexture", true, true, true, false, MessageAnswer::Yes,
     kSaveQuestion, CloseAnswer::SaveTexture},
    {"UnsavedNoClosesWithoutSaving", true, false, true, false, MessageAnswer::No, kSaveQuestion,
     CloseAnswer::Close},
    {"UnsavedCancelStays", true, false, false, false, MessageAnswer::Cancel, kSaveQuestion,
     CloseAnswer::Stay},
};

// Each instance is named after its row, so a failure report names the case rather than an index.
INSTANTIATE_TEST_SUITE_P(Table, ClosePrompt, ::testing::ValuesIn(kCloseCases),
                         [](const ::testing::TestParamInfo<CloseCase>& row) {
                             return std::string(row.param.name);
                         });

// ---------------------------------------------------------------------------------------------
// Frame store

class FrameStore : public ::testing::Test {
protected:
    // Store writes straight into frames/, so the folder must exist before any test writes a frame.
    void SetUp() override { std::filesystem::create_directories(temp / "frames"); }
    // The trailing slash matches the form in which the data root is passed to the functions under
    // test.
    std::string Root() const { return temp.Path().string() + "/"; }
    // Each frame is a file named by its bare number; its content is never checked.
    void Store(const std::vector<int>& numbers)
    {
        for (int n : numbers)
            WriteFileBytes(temp / ("frames/" + std::to_string(n)), "jpeg");
    }
    // Goes through StoredFramePath so the check follows the store's own naming of frame files.
    bool Stored(int n) const { return std::filesystem::exists(StoredFramePath(Root(), n)); }

    // The callbacks capture this and log into the fixture's vectors, so the returned object must
    // not outlive the fixture.
    FrameClearingProgress Recorder()
    {
        FrameClearingProgress progress;
        progress.show = [this] { events.push_back("show"); };
        progress.close = [this] { events.push_back("close"); };
        progress.set = [this](const std::string& caption, const std::string& status, int percent) {
            captions.push_back(caption);
            statuses.push_back(status);
            percents.push_back(percent);
        };
        progress.pause = [this](int ms) { pauses.push_back(ms); };
        progress.pumpEvents = [this] { ++pumps; };
        return progress;
    }

    TempDir temp;
    std::vector<std::string> events, captions, statuses;
    std::vector<int> percents, pauses;
    int pumps = 0;
};

// Frames 0, 1 and 2 form the run; 3 is missing, so 4 and 5 are not counted and the result is 3. An
// empty folder gives 0.
TEST_F(FrameStore, CountsTheRunFromFrameZeroUpToTheFirstGap)
{
    EXPECT_EQ(CountStoredFrames(Root()), 0);
    Store({0, 1, 2, 4, 5});
    EXPECT_EQ(CountStoredFrames(Root()), 3);
}

// With no frame 0 the counted run is 0, yet the clearing is still offered, so the offer does not
// depend on CountStoredFrames alone.
TEST_F(FrameStore, WithoutFrameZeroTheHigherFramesAreOfferedToo)
{
    Store({1, 2, 3});
    RecordingMessageSink messages;
    const FrameClearing result = ClearBufferFramesOnClose(Root(), messages, Recorder());
    EXPECT_TRUE(result.offered);
    // No answers are queued in the sink here.
    EXPECT_FALSE(result.cleared); // the answer was No
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kClearQuestion});
    EXPECT_TRUE(Stored(1) && Stored(2) && Stored(3));
}

// A file whose name is not a frame number does not make the store non-empty, so no question is
// shown.
TEST_F(FrameStore, AnEmptyStoreIsNotOffered)
{
    std::filesystem::create_directories(temp / "frames");
    WriteFileBytes(temp / "frames/imgt", "estimate");
    RecordingMessageSink messages;
    const FrameClearing result = ClearBufferFramesOnClose(Root(), messages, Recorder());
    EXPECT_FALSE(result.offered);
    EXPECT_TRUE(messages.entries.empty());
}

// Five frames with a gap after 3: all five go, including frame 5. The percentages are an opening 0
// with no percentage in its status, then 0, 20, 40, 60, 80 and a closing 100.
TEST_F(FrameStore, YesClearsEveryFrameAlsoAfterTheGapAndReportsEachStep)
{
    Store({0, 1, 2, 3, 5});
    RecordingMessageSink messages;
    messages.answers = {MessageAnswer::Yes};
    const FrameClearing result = ClearBufferFramesOnClose(Root(), messages, Recorder());

    EXPECT_TRUE(result.cleared);
    EXPECT_EQ(result.frames, 5);
    EXPECT_EQ(result.failed, 0);
    ASSERT_EQ(messages.Texts(), std::vector<std::string>{kClearQuestion});
    EXPECT_FALSE(Stored(0) || Stored(1) || Stored(2) || Stored(3) || Stored(5));
    EXPECT_EQ(percents, (std::vector<int>{0, 0, 20, 40, 60, 80, 100}));
    EXPECT_EQ(statuses.front(), "Clearing Buffer Frame ");
    EXPECT_EQ(statuses[2], "Clearing Buffer Frame 20% Completed");
    EXPECT_EQ(statuses.back(), "Clearing Buffer Frame 100% Completed");
    for (const std::string& caption : captions)
        EXPECT_EQ(caption, "Clearing Buffer Frames");
    // The window is shown once and closed once, with a single 250 ms pause between them.
    EXPECT_EQ(events, (std::vector<std::string>{"show", "close"}));
    EXPECT_EQ(pauses, std::vector<int>{250});
}

// A session's thousands of frames: the window is told, and the events pumped, once for each
// percentage, not for every frame.
TEST_F(FrameStore, ALargeStoreReportsEachPercentageOnce)
{
    // Frames 0 to 2999 with no gap.
    std::vector<int> frames(3000);
    std::iota(frames.begin(), frames.end(), 0);
    Store(frames);
    RecordingMessageSink messages;
    messages.answers = {MessageAnswer::Yes};
    const FrameClearing result = ClearBufferFramesOnClose(Root(), messages, Recorder());
    EXPECT_EQ(result.frames, 3000);
    EXPECT_FALSE(Stored(0) || Stored(2999));
    // The opening 0, each of 0 to 100 once, and the closing 100.
    ASSERT_EQ(percents.size(), 103u);
    // Index 0 holds the opening 0 and index n holds n-1 after it, so index 50 holds 49.
    EXPECT_EQ(percents[50], 49);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    // 101 pumps, one for each of the percentages 0 to 100.
    EXPECT_EQ(pumps, 101);
}

TEST_F(FrameStore, NoAndCancelKeepTheFrames)
{
    // The same fixture serves both answers; Store rewrites frames 0 and 1 each round, and events
    // stays empty because the window is only shown after Yes.
    for (MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Cancel}) {
        Store({0, 1});
        RecordingMessageSink messages;
        messages.answers = {answer};
        const FrameClearing result = ClearBufferFramesOnClose(Root(), messages, Recorder());
        EXPECT_TRUE(result.offered);
        EXPECT_FALSE(result.cleared);
        EXPECT_TRUE(Stored(0) && Stored(1));
        EXPECT_TRUE(events.empty());
    }
}

// Frame 1 exists as an entry, so it counts toward the three frames.
TEST_F(FrameStore, AFrameThatCannotBeDeletedIsCountedAndReportedNotCompleted)
{
    Store({0, 2});
    // A folder with something in it stands where frame 1 should be: remove() refuses it, even
    // for the superuser.
    std::filesystem::create_directories(temp / "frames/1/inner");
    RecordingMessageSink messages;
    messages.answers = {MessageAnswer::Yes};
    const FrameClearing result = ClearBufferFramesOnClose(Root(), messages, Recorder());

    EXPECT_EQ(result.frames, 3);
    EXPECT_EQ(result.failed, 1);
    EXPECT_FALSE(Stored(0));
    EXPECT_FALSE(Stored(2)); // the one that failed did not stop the others
    // No status may claim completion once any frame failed.
    for (const std::string& status : statuses)
        EXPECT_NE(status, "Clearing Buffer Frame 100% Completed");
    // A second message, a warning, follows the question and gives the count of failed frames out
    // of all frames.
    ASSERT_EQ(messages.entries.size(), 2u);
    EXPECT_EQ(messages.entries[1].icon, common::MessageIcon::Warning);
    EXPECT_NE(messages.entries[1].text.find("1 of 3 Buffer Frames Could Not Be Deleted"),
              std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Folder placeholders

TEST(FolderMarkers, OnlyThePlaceholdersOfTheMarkedFoldersGo)
{
    // Every folder gets a NoFile placeholder, but settings is not among the folders whose
    // placeholders are removed.
    TempDir temp;
    for (const char* folder : {"video", "frames", "models", "update", "scans", "settings"}) {
        std::filesystem::create_directories(temp / folder);
        WriteFileBytes(temp / (std::string(folder) + "/NoFile"), "");
    }
    WriteFileBytes(temp / "frames/0", "jpeg");

    // The return value is the number of placeholders removed; a real frame beside a placeholder is
    // kept.
    EXPECT_EQ(RemoveFolderMarkers(temp.Path().string() + "/"), 5);
    for (const char* folder : {"video", "frames", "models", "update", "scans"})
        EXPECT_FALSE(std::filesystem::exists(temp / (std::string(folder) + "/NoFile"))) << folder;
    EXPECT_TRUE(std::filesystem::exists(temp / "settings/NoFile"));
    EXPECT_TRUE(std::filesystem::exists(temp / "frames/0"));
    // A second call finds nothing left and returns 0.
    EXPECT_EQ(RemoveFolderMarkers(temp.Path().string() + "/"), 0);
}

// ---------------------------------------------------------------------------------------------
// Shutdown order

struct ShutdownCase {
    const char* name;
    // Each flag decides whether its step runs; the expected list gives the exact order of the
    // steps that ran.
    bool live, player, second, recording, graphics;
    std::vector<std::string> expected;
};

class ShutdownOrder : public ::testing::TestWithParam<ShutdownCase> {};

TEST_P(ShutdownOrder, StopsWhatRunsInTheProgramsOrder)
{
    const ShutdownCase& c = GetParam();
    ScannerState state;
    state.video.LiveVideoOn = c.live;
    state.video.PlayerOpen = c.player;
    state.video.SecondCameraOn = c.second;
    state.video.Recording = c.recording;
    state.view.GraphicsMode = c.graphics;
    std::vector<std::string> steps;
    // Builds a step that appends its own name to steps; both lambdas keep steps by reference, so
    // they are used only inside this test.
    auto record = [&steps](const char* step) { return [&steps, step] { steps.push_back(step); }; };
    ShutdownSteps s;
    s.endSession = record("session");
    s.sendUsbStop = record("usb");
    s.haltRecording = record("halt");
    s.stopLiveVideo = record("live");
    s.closePlayer = record("player");
    s.stopSecondCamera = record("second");
    s.shutdownGL = record("gl");
    s.terminate = record("end");

    // endSession and sendUsbStop come first and terminate last in every row; the steps in between
    // come in the fixed order halt, live, player, second, gl.
    ShutDownScanner(state.video, state.view, s);
    EXPECT_EQ(steps, c.expected);
}

// The last row has the second camera on but expects no "second" step: while recording, halt comes
// before live and the second camera is left alone.
const ShutdownCase kShutdownCases[] = {
    {"Idle", false, false, false, false, false, {"session", "usb", "end"}},
    {"GraphicsOnly", false, false, false, false, true, {"session", "usb", "gl", "end"}},
    {"Everything",
     true,
     true,
     true,
     false,
     true,
     {"session", "usb", "live", "player", "second", "gl", "end"}},
    {"PlayerOnly", false, true, false, false, false, {"session", "usb", "player", "end"}},
    {"RecordingStopsOnlyTheRecordingCamera",
     true,
     false,
     true,
     true,
     false,
     {"session", "usb", "halt", "live", "end"}},
};

INSTANTIATE_TEST_SUITE_P(Table, ShutdownOrder, ::testing::ValuesIn(kShutdownCases),
                         [](const ::testing::TestParamInfo<ShutdownCase>& row) {
                             return std::string(row.param.name);
                         });

// Only terminate is set; the other steps are empty std::function objects, which would throw if
// called, so ShutDownScanner has to skip them and still reach terminate.
TEST(ShutdownOrder, StepsNotThereYetAreSkipped)
{
    ScannerState state;
    state.video.LiveVideoOn = true;
    state.view.GraphicsMode = true;
    bool ended = false;
    ShutdownSteps steps;
    steps.terminate = [&ended] { ended = true; };
    ShutDownScanner(state.video, state.view, steps);
    EXPECT_TRUE(ended);
}

} // namespace
