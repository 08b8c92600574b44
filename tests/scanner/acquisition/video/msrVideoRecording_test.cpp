// Recording camera 1 without a window: the file's registration, the capture file, the start that
// waits for the user's go, declining it, and the winding up after the component's events.
#include "scanner/acquisition/video/msrVideoRecording.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/scanner/acquisition/video/VideoFakes.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/TempDir.h"

using namespace scanner;
using common::MessageAnswer;
using common::MessageIcon;

namespace {

// A fake screen that stores everything the recording pushes to it in public fields, so the tests
// can assert on panels, captions, dialogs and progress without a window; ChooseRecordingFile
// answers with whatever `chosen` holds.
class FakeRecordingHost : public RecordingScreen {
public:
    // Each panel keeps only its latest text; `status` has three slots, so only panels 0 to 2 can
    // be stored, and the tests read panels 1 and 2.
    void ShowStatus(int panel, const std::string& text) override { status[panel] = text; }
    // Every folder the dialog was opened in is appended, so a test can check both the folder and
    // how many times the dialog appeared.
    common::Result<std::string> ChooseRecordingFile(const std::string& folder) override
    {
        folders.push_back(folder);
        return chosen;
    }
    void SetRecordCaptions(bool recordingRuns) override { captionsSayStop = recordingRuns; }
    // Only closes of the single device window are counted; any other window is ignored, so
    // `deviceFormCloses` counts just that one form.
    void CloseDeviceWindow(DeviceWindow window) override
    {
        if (window == DeviceWindow::Single)
            ++deviceFormCloses;
    }
    bool Camera1DeinterlaceChecked() override { return deinterlace; }
    // Each update is flattened to "caption | status | percent" and appended alongside the "show"
    // and "close" entries, so a whole progress sequence, in order, compares as one vector.
    void SetProgress(const std::string& caption, const std::string& statusText,
                     int percent) override
    {
        progress.push_back(caption + " | " + statusText + " | " + std::to_string(percent));
    }
    void ShowProgress() override { progress.push_back("show"); }
    void CloseProgress() override { progress.push_back("close"); }
    void SetPlayerFrameLabel(const std::string& text) override { frameLabel = text; }

    std::string status[3];
    // The default result, with an Ok status, is what the cancelled-dialog test uses as a dialog
    // that picked no file.
    common::Result<std::string> chosen{"", common::Status::Ok()};
    std::vector<std::string> folders;
    bool captionsSayStop = false;
    int deviceFormCloses = 0;
    bool deinterlace = false;
    std::vector<std::string> progress;
    std::string frameLabel;
};

// The temporary stream is destroyed at the end of the statement, so the file is closed and on disk
// before the next line runs; an existing file is overwritten.
void Touch(const std::filesystem::path& file, const std::string& text = "data")
{
    std::ofstream(file) << text;
}

bool Has(const std::vector<std::string>& calls, const std::string& call)
{
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// Members are built in declaration order, so `state`, the frames and every fake exist before
// `live` and `recording` take references to them, and `live` exists before `recording`, which
// needs it.
class RecordingTest : public ::testing::Test {
protected:
    RecordingTest()
    {
        liveHost.state = &state;
        // DataRoot ends in a slash because the tests expect the dialog folder to be DataRoot plus
        // "video" with nothing in between.
        state.folders.DataRoot = temp.Path().string() + "/";
        // The video folder holds the "raf" capture file and every recorded file the tests name.
        std::filesystem::create_directories(temp / "video");
        state.video.CapturePanelShown = true;
    }

    std::string Video(const std::string& name) const { return (temp / "video" / name).string(); }

    // Camera 1 runs, as a recording needs.
    void StartCamera()
    {
        live.StartLiveVideo();
        camera1.calls.clear();
    }

    TempDir temp;
    ScannerState state;
    LiveVideoFrames frames;
    FakeComponent camera1{"USB Camera"};
    FakeComponent camera2{"Second Camera"};
    FakeLiveHost liveHost;
    FakeRecordingHost host;
    RecordingMessageSink messages;
    LiveVideo live{state.video, state.session, state.view, state.AoiWindow, frames,  liveHost,
                   camera1,     camera2,       liveHost,   liveHost,        messages};
    // `recording` shares `state.video` with `live`, so flags such as Recording and
    // SuppressVideoLog set by one are seen by the other.
    VideoRecording recording{state.video, state.recording, state.folders, camera1, live,
                             host,        messages};
};

// ---------------------------------------------------------------------------------------------
// The file

struct NameCase {
    const char* chosen;
    const char* registered;
};

// The registered name ends in ".avi", in any case: the extension is added only where it is missing.
class RegisteredNames : public RecordingTest, public ::testing::WithParamInterface<NameCase> {};

// Each case registers a chosen name and checks that the registered name reaches camera 1 as "file
// <path>" and that the dialog opened once, in the data root's video folder.
TEST_P(RegisteredNames, EndInTheAviExtension)
{
    host.chosen = {Video(GetParam().chosen), common::Status::Ok()};
    recording.RegisterVideoFileName();
    EXPECT_TRUE(state.recording.RecordingFileRegistered);
    EXPECT_EQ(recording.RecordingFileName(), Video(GetParam().registered));
    EXPECT_TRUE(Has(camera1.calls, "file " + Video(GetParam().registered)));
    EXPECT_EQ(host.folders, std::vector<std::string>{state.folders.DataRoot + "video"});
    EXPECT_EQ(host.status[1], " Video File Path and Name Registered");
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Video File Path and Name Registered. "
                                                         "Press Record to Start Recording"});
}

// "take1.AVI" is kept as it is, so the extension check ignores case; "turn.take2" still gains
// ".avi" because a different extension does not count.
INSTANTIATE_TEST_SUITE_P(Table, RegisteredNames,
                         ::testing::Values(NameCase{"take1", "take1.avi"},
                                           NameCase{"take1.avi", "take1.avi"},
                                           NameCase{"take1.AVI", "take1.AVI"},
                                           NameCase{"turn.take2", "turn.take2.avi"}));

TEST_F(RecordingTest, ACancelledDialogChangesNothingAndAFailedOneSaysSo)
{
    // The default answer registers nothing and shows no message.
    recording.RegisterVideoFileName();
    EXPECT_FALSE(state.recording.RecordingFileRegistered);
    EXPECT_TRUE(messages.entries.empty());

    // The flag is set beforehand so the test proves that a failed dialog clears an earlier
    // registration and not merely leaves it unset.
    state.recording.RecordingFileRegistered = true;
    host.chosen = {"", common::Status::Fail("no dialog")};
    recording.RegisterVideoFileName();
    EXPECT_FALSE(state.recording.RecordingFileRegistered);
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].text, "Unable to Save Path and File Name");
    EXPECT_EQ(messages.entries[0].icon, MessageIcon::Warning);
}

TEST_F(RecordingTest, TheCaptureFileIsReadyOnlyOnceItsReservationSucceeded)
{
    // Answering Yes to the 512 Mb box asks camera 1 to "reserve"; the file counts as ready only
    // when a completion reports success.
    messages.answers = {MessageAnswer::Yes};
    recording.PrepareRecordingFile();
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].text,
              "File Allocation of 512 Mb Required in order to Ensure Recording Integrity.");
    EXPECT_TRUE(Has(camera1.calls, "reserve"));
    EXPECT_FALSE(state.recording.PreallocFileReady); // not yet: the reservation runs
    EXPECT_EQ(host.folders.size(), 1u);              // the file's dialog follows at once

    // The started, progress and completed events arrive as the component would send them; the
    // failed completion still moves the progress to 100 before closing it.
    recording.CreatePreallocFileStarted();
    recording.CreatePreallocFileProgress(50);
    recording.CreatePreallocFileCompleted(false);
    EXPECT_FALSE(state.recording.PreallocFileReady);
    EXPECT_EQ(host.status[1], " Resource Allocation Failed");
    EXPECT_EQ(host.progress,
              (std::vector<std::string>{
                  "Resource Allocation Progress | Resource Allocation in Progress  | 0", "show",
                  "Resource Allocation Progress | Resource Allocation in Progress, 50% Completed "
                  "| 50",
                  "Resource Allocation Progress | Resource Allocation Failed | 100", "close"}));

    // A successful completion alone sets the file ready, without a fresh started event.
    recording.CreatePreallocFileCompleted(true);
    EXPECT_TRUE(state.recording.PreallocFileReady);
    EXPECT_EQ(host.status[1], " Resource Allocation Completed");
}

TEST_F(RecordingTest, AnExistingCaptureFileIsUsedWithoutAskingAndNoMeansNone)
{
    // An existing "raf" file in the video folder is taken as ready with no question asked.
    Touch(temp / "video" / "raf");
    recording.PrepareRecordingFile();
    EXPECT_TRUE(state.recording.PreallocFileReady);
    EXPECT_TRUE(messages.entries.empty());

    std::filesystem::remove(temp / "video" / "raf");
    // After the file is removed, No to the allocation question leaves nothing ready and reserves
    // nothing.
    messages.answers = {MessageAnswer::No};
    recording.PrepareRecordingFile();
    EXPECT_FALSE(state.recording.PreallocFileReady);
    EXPECT_FALSE(Has(camera1.calls, "reserve"));
}

// ---------------------------------------------------------------------------------------------
// Starting

TEST_F(RecordingTest, WithoutARegisteredNameTheUserMayRecordIntoTheDefaultFile)
{
    StartCamera();
    // No to recording into the default file leaves camera 1 untouched and recording off.
    messages.answers = {MessageAnswer::No};
    recording.StartStopRecording();
    EXPECT_FALSE(state.video.Recording);
    EXPECT_TRUE(camera1.calls.empty());

    messages.answers = {MessageAnswer::Yes};
    // With the device form marked as shown, the start closes that window exactly once.
    state.video.SetDeviceFormShown = true;
    recording.StartStopRecording();
    EXPECT_TRUE(state.video.Recording);
    EXPECT_EQ(recording.RecordingFileName(), Video("NoNameVideo.avi"));
    // The expected start order: the default file name, delivery and grabber off, the capture file
    // "off" because no preallocation is ready, then the view, a hold and the record.
    const std::vector<std::string> expected = {"file " + Video("NoNameVideo.avi"),
                                               "delivery off",
                                               "grabber disabled",
                                               "capture file " + Video("raf") + " off 512",
                                               "view shown",
                                               "hold",
                                               "record"};
    EXPECT_EQ(camera1.calls, expected);
    EXPECT_EQ(host.status[1], " Please Standby...Graph Being Built");
    EXPECT_EQ(host.deviceFormCloses, 1);

    // Pressed again while it records: it only ends.
    camera1.calls.clear();
    // A second press while recording ends it and makes no other call.
    recording.StartStopRecording();
    EXPECT_EQ(camera1.calls, std::vector<std::string>{"end recording"});
}

TEST_F(RecordingTest, ARegisteredDeinterlacedRecordingKeepsBothStreamsAndSilencesMessages)
{
    StartCamera();
    host.chosen = {Video("take"), common::Status::Ok()};
    recording.RegisterVideoFileName();
    // A ready preallocated file turns the capture file "on"; the deinterlace box makes the grabber
    // deliver both streams instead of being disabled.
    state.recording.PreallocFileReady = true;
    host.deinterlace = true;
    camera1.calls.clear();
    recording.StartStopRecording();
    EXPECT_TRUE(state.video.SuppressVideoLog);
    EXPECT_TRUE(Has(camera1.calls, "grabber both"));
    EXPECT_TRUE(Has(camera1.calls, "capture file " + Video("raf") + " on 512"));
    // With SuppressVideoLog set by the start, a logged error adds no message box, so the count
    // stays at the registration's one.
    live.Log("ERROR", "Dropped a field");
    EXPECT_EQ(messages.entries.size(), 1u); // only the registration's box
}

// ---------------------------------------------------------------------------------------------
// Ready to start

TEST_F(RecordingTest, DecliningDeletesOnlyTheFileThisRecordingMade)
{
    struct Case {
        bool existedBefore;
        bool keptAfter;
    };
    // The fixture is reused across both cases: a file this recording made is deleted after
    // declining, an earlier take that existed before is kept.
    for (const Case& c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.existedBefore);
        StartCamera();
        host.chosen = {Video("take"), common::Status::Ok()};
        recording.RegisterVideoFileName();
        // The earlier iteration may have kept take.avi, so it is removed to start each case from
        // the same state.
        std::filesystem::remove(Video("take.avi"));
        if (c.existedBefore)
            Touch(Video("take.avi"), "an earlier take");
        // A file named after the dialog's last text, which this recording never made.
        Touch(Video("take.avi.avi"));
        // The fake component creates the file when recording starts, as the real one would.
        camera1.onRecord = [this] { Touch(Video("take.avi"), "prepared"); };
        recording.StartStopRecording();

        // No to the ready-to-start question aborts the recording and brings back the live picture.
        messages.answers = {MessageAnswer::No};
        camera1.calls.clear();
        recording.RecordingReadyToStart();
        EXPECT_FALSE(state.video.Recording);
        EXPECT_TRUE(state.recording.RecordingAborted);
        EXPECT_EQ(host.status[1], " Video Recording Aborted");
        EXPECT_FALSE(host.captionsSayStop);
        EXPECT_EQ(std::filesystem::exists(Video("take.avi")), c.keptAfter);
        EXPECT_TRUE(std::filesystem::exists(Video("take.avi.avi")));
        // The live picture comes back.
        EXPECT_TRUE(Has(camera1.calls, "end recording"));
        EXPECT_TRUE(Has(camera1.calls, "view hidden"));
        EXPECT_TRUE(Has(camera1.calls, "grabber capture"));
        EXPECT_TRUE(camera1.delivering);

        // The component's completion after the abort only says so.
        camera1.calls.clear();
        // A completion arriving after the abort clears RecordingAborted, keeps the abort status
        // and does not restart the camera.
        recording.RecordingCompleted();
        EXPECT_FALSE(state.recording.RecordingAborted);
        EXPECT_EQ(host.status[1], " Video Recording Aborted");
        EXPECT_FALSE(Has(camera1.calls, "start"));
        // Live video is stopped so the next iteration's StartCamera starts it from off.
        live.StopLiveVideo();
    }
}

TEST_F(RecordingTest, YesRunsTheRecordingAndItsProgressNamesTheDroppedFrames)
{
    StartCamera();
    // The first Yes accepts the default file, the second accepts the ready-to-start question.
    messages.answers = {MessageAnswer::Yes, MessageAnswer::Yes};
    recording.StartStopRecording();
    recording.RecordingReadyToStart();
    EXPECT_TRUE(host.captionsSayStop);
    EXPECT_TRUE(Has(camera1.calls, "continue"));
    EXPECT_EQ(host.status[1], " Initialization Completed ");

    // Before RecordingStarted, a frame progress event does not show the frame count line.
    recording.FrameProgress(12);
    EXPECT_NE(host.status[1], " Recording Video:  Frame Count 12  Dropped Frames 0");
    recording.RecordingStarted();
    EXPECT_EQ(host.status[1], " Video Recording in Progress");
    // The dropped count is read from camera 1 at each progress event, so the next line reports 3.
    camera1.dropped = 3;
    recording.FrameProgress(12);
    EXPECT_EQ(host.status[1], " Recording Video:  Frame Count 12  Dropped Frames 3");
    EXPECT_EQ(host.status[2], " Press Stop to Complete Recording");
}

// ---------------------------------------------------------------------------------------------
// Completion

TEST_F(RecordingTest, WithoutACaptureFileCompletionWindsUpAndRestartsTheCamera)
{
    // No preallocated file is ready, so completion winds up straight away with no copy step.
    StartCamera();
    messages.answers = {MessageAnswer::Yes, MessageAnswer::Yes};
    recording.StartStopRecording();
    recording.RecordingReadyToStart();
    recording.RecordingStarted();
    camera1.calls.clear();

    recording.RecordingCompleted();
    EXPECT_FALSE(state.video.Recording);
    EXPECT_FALSE(state.recording.RecordingRunning);
    EXPECT_FALSE(host.captionsSayStop);
    EXPECT_TRUE(state.video.LiveVideoOn);
    // The wind-up order: the grabber returns to capture, the view hides, the capture file is
    // switched off, then the camera starts and delivery resumes.
    const std::vector<std::string> expected = {"grabber capture", "view hidden",
                                               "capture file " + Video("raf") + " off 512", "start",
                                               "delivery on"};
    EXPECT_EQ(camera1.calls, expected);
    EXPECT_EQ(host.status[1], " Video Recording Completed");
    // The live host's streaming status shows that the restart went through the live video path.
    EXPECT_EQ(liveHost.status[1], " Video Capture Streaming");
}

TEST_F(RecordingTest, WithACaptureFileTheCopyOfItsDataFinishesTheJob)
{
    StartCamera();
    // With a ready preallocated file, completion leaves Recording set and calls nothing on camera
    // 1 until the data copy completes.
    state.recording.PreallocFileReady = true;
    messages.answers = {MessageAnswer::Yes, MessageAnswer::Yes};
    recording.StartStopRecording();
    recording.RecordingReadyToStart();
    recording.RecordingStarted();
    // Set here to prove that finishing the copy clears it.
    state.video.SuppressVideoLog = true;
    camera1.calls.clear();

    recording.RecordingCompleted();
    EXPECT_EQ(host.status[1], " Video Recording Completed");
    EXPECT_TRUE(state.video.Recording); // the copy runs
    EXPECT_TRUE(camera1.calls.empty());

    recording.CopyPreallocDataStarted();
    recording.CopyPreallocDataProgress(40);
    EXPECT_EQ(host.status[1], " Data Verification in Progress, 40% Completed");
    recording.CopyPreallocDataCompleted();
    EXPECT_EQ(
        host.progress,
        (std::vector<std::string>{
            "Video Data Verification Started | Video Data Verification Started | 0", "show",
            "Data Verification Progress | Data Verification in Progress, 40% Completed | 40",
            "Verifying Video Data Completed | Verifying Video Data Completed | 100", "close"}));
    EXPECT_FALSE(state.video.Recording);
    EXPECT_FALSE(state.video.SuppressVideoLog);
    EXPECT_TRUE(state.video.LiveVideoOn);
    EXPECT_TRUE(Has(camera1.calls, "start"));
}

TEST_F(RecordingTest, HaltingEndsTheRecordingAndSaysSo)
{
    StartCamera();
    // One Yes only, for the default file; HaltRecording runs before any ready-to-start event.
    messages.answers = {MessageAnswer::Yes};
    recording.StartStopRecording();
    camera1.calls.clear();
    // Earlier boxes are dropped so only the halt's message is counted.
    messages.entries.clear();
    recording.HaltRecording();
    EXPECT_FALSE(state.video.Recording);
    // Halting ends the recording first, then restores both streams and restarts the camera.
    EXPECT_EQ(camera1.calls[0], "end recording");
    EXPECT_TRUE(Has(camera1.calls, "grabber both"));
    EXPECT_TRUE(Has(camera1.calls, "start"));
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].text, "Video Recording Halted");

    // A full disk adds its own message after the halt's.
    recording.DiskFull();
    EXPECT_EQ(messages.entries.back().text, "Hard Disk Capacity Depleted. Recording Stopped");
}

} // namespace
