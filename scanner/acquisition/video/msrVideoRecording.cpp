/*
 * Records camera 1 into an AVI file, with the steps split between user commands and component
 * events. PrepareRecordingFile can reserve a capture file and then registers the target path.
 * StartStopRecording sets the frame grabber, and BeginRecording starts a held recording that
 * RecordingReadyToStart either releases or aborts on the user's answer. RecordingState carries the
 * course between events: PreallocFileReady decides whether winding up waits for the copy-out
 * events, RecordingAborted tells RecordingCompleted an abort came first, and RecordingRunning
 * gates the frame-count status. Every path ends by restoring camera 1 to live video.
 */
#include "scanner/acquisition/video/msrVideoRecording.h"

#include <filesystem>
#include <system_error>

#include "common/SaveTypeNames.h"

using namespace common;

namespace scanner {

namespace {

// Megabytes passed with every SetPreallocCapFile call; the question shown to the user states the
// size in its own text.
constexpr int kCaptureFileMegabytes = 512;
constexpr const char* kStandby = " Please Standby...Graph Being Built";
constexpr const char* kVerifyCaption = "Video Data Verification Started";
constexpr const char* kVerifyProgress = "Data Verification Progress";
constexpr const char* kVerifyDone = "Verifying Video Data Completed";
constexpr const char* kAllocationCaption = "Resource Allocation Progress";

bool FileExists(const std::string& path)
{
    std::error_code ec;
    // The error_code overload makes a missing or unreadable path give false instead of throwing.
    return std::filesystem::is_regular_file(path, ec);
}

} // namespace

VideoRecording::VideoRecording(VideoState& video, RecordingState& flags,
                               const ScannerFolders& folders, VideoComponent& camera1,
                               LiveVideo& live, RecordingScreen& screen, MessageSink& messages)
    : m_video(video), m_flags(flags), m_folders(folders), m_camera1(camera1), m_live(live),
      m_screen(screen), m_messages(messages)
{
}

std::string VideoRecording::CaptureFileName() const
{
    // A fixed name without extension in the data root's "video" folder, reused by every recording.
    return m_folders.DataRoot + "video/raf";
}

// ---------------------------------------------------------------------------------------------
// Commands

void VideoRecording::PrepareRecordingFile()
{
    if (FileExists(CaptureFileName())) {
        // An existing capture file is reused without asking or reallocating.
        m_flags.PreallocFileReady = true;
    } else if (m_messages.AskYesNo("File Allocation of 512 Mb Required in order to Ensure "
                                   "Recording Integrity.") == MessageAnswer::Yes) {
        // Ready only once the reservation reports success.
        m_camera1.SetPreallocCapFile(CaptureFileName(), false, kCaptureFileMegabytes);
        // Readiness is set later by CreatePreallocFileCompleted, from the allocation's success.
        m_camera1.CreatePreallocatedFile();
    } else {
        // Declined: the recording writes straight to its file without a capture file.
        m_flags.PreallocFileReady = false;
    }
    // The save dialog follows in every branch, even while an allocation is still running.
    RegisterVideoFileName();
}

void VideoRecording::RegisterVideoFileName()
{
    const Result<std::string> chosen = m_screen.ChooseRecordingFile(m_folders.DataRoot + "video");
    // A failed dialog clears the registration; a cancelled one (empty path) leaves an earlier
    // registration as it was.
    if (!chosen.status.ok) {
        m_messages.ShowMessage("Unable to Save Path and File Name", MessageIcon::Warning);
        m_flags.RecordingFileRegistered = false;
        return;
    }
    if (chosen.value.empty())
        return;
    // This name is what the component records to and what BeginRecording checks for a file the
    // user already had.
    m_recordingFile = WithExtension(chosen.value, ".avi");
    m_camera1.SetRecordingFileName(m_recordingFile);
    m_screen.ShowStatus(1, " Video File Path and Name Registered");
    m_messages.ShowMessage("Video File Path and Name Registered. Press Record to Start Recording",
                           MessageIcon::Information);
    m_flags.RecordingFileRegistered = true;
}

void VideoRecording::StartStopRecording()
{
    if (m_video.Recording) {
        // The completion events finish the job.
        m_camera1.EndRecording();
        return;
    }
    // A recording takes camera 1's frames from a scan session and restarts the camera after.
    if (m_live.RefuseWhileScanning("Record Video"))
        return;
    // Only a registered recording reads the deinterlace box, and only a deinterlaced one
    // suppresses the video log.
    if (m_flags.RecordingFileRegistered) {
        m_screen.ShowStatus(1, kStandby);
        m_camera1.SetFrameDelivery(false);
        if (m_screen.Camera1DeinterlaceChecked()) {
            m_video.SuppressVideoLog = true;
            m_camera1.SetFrameGrabber(FrameGrabberMode::BothStreams);
        } else {
            m_camera1.SetFrameGrabber(FrameGrabberMode::Disabled);
        }
    } else {
        if (m_messages.AskYesNo("Video Save Path Not Registered. Proceed with Recording? File "
                                "will be Stored in Application Folder") != MessageAnswer::Yes)
            return;
        // Unregistered recordings all go to one fixed name in the video folder.
        m_recordingFile = m_folders.DataRoot + "video/NoNameVideo.avi";
        m_camera1.SetRecordingFileName(m_recordingFile);
        m_screen.ShowStatus(1, kStandby);
        m_camera1.SetFrameDelivery(false);
        m_camera1.SetFrameGrabber(FrameGrabberMode::Disabled);
    }
    BeginRecording();
}

void VideoRecording::BeginRecording()
{
    // The capture file is used only when PreallocFileReady says it was reserved or already
    // existed.
    m_camera1.SetPreallocCapFile(CaptureFileName(), m_flags.PreallocFileReady,
                                 kCaptureFileMegabytes);
    m_video.Recording = true;
    if (m_video.SetDeviceFormShown)
        m_screen.CloseDeviceWindow(DeviceWindow::Single);
    m_camera1.SetRecordingViewVisible(true);
    // Held: the component prepares the recording and waits; RecordingReadyToStart releases it with
    // ContinueRecording.
    m_camera1.SetHoldRecording(true);
    // Checked before StartRecording can create the file, so an abort can tell the user's file from
    // this recording's.
    m_fileExistedBefore = FileExists(m_recordingFile);
    m_camera1.StartRecording();
}

void VideoRecording::HaltRecording(HaltNotice notice)
{
    m_screen.SetRecordCaptions(false);
    m_camera1.EndRecording();
    m_video.Recording = false;
    m_camera1.SetFrameGrabber(FrameGrabberMode::BothStreams);
    m_camera1.SetRecordingViewVisible(false);
    // Cleared so the following StartLiveVideo sets camera 1 up afresh.
    m_video.LiveVideoOn = false;
    m_live.StartLiveVideo();
    if (notice == HaltNotice::Tell)
        m_messages.ShowMessage("Video Recording Halted", MessageIcon::Warning);
}

// ---------------------------------------------------------------------------------------------
// Recording events

void VideoRecording::RecordingReadyToStart()
{
    m_screen.ShowStatus(1, " Initialization Completed ");
    // Only Yes releases the held recording; any other answer aborts it here.
    if (m_messages.AskYesNo("Initialization Completed. Press Yes to Start Recording Now") ==
        MessageAnswer::Yes) {
        m_screen.SetRecordCaptions(true);
        m_camera1.ContinueRecording();
        return;
    }
    m_flags.RecordingRunning = false;
    // RecordingCompleted reads and clears this, showing the abort instead of winding up a second
    // time.
    m_flags.RecordingAborted = true;
    m_video.Recording = false;
    m_camera1.EndRecording();
    m_screen.ShowStatus(1, " Video Recording Aborted");
    m_screen.SetRecordCaptions(false);
    // Only a file this recording made goes; one the user had before stays.
    if (!m_fileExistedBefore && FileExists(m_recordingFile)) {
        std::error_code ec;
        std::filesystem::remove(m_recordingFile, ec);
    }
    // The live picture comes back: the recording's view goes and the frames flow again.
    m_camera1.SetRecordingViewVisible(false);
    m_camera1.SetFrameGrabber(FrameGrabberMode::CaptureStream);
    m_video.SuppressVideoLog = false;
    // Frames are delivered again only if live video was on.
    if (m_video.LiveVideoOn)
        m_camera1.SetFrameDelivery(true);
}

void VideoRecording::RecordingStarted()
{
    m_flags.RecordingRunning = true;
    m_screen.ShowStatus(1, " Video Recording in Progress");
}

void VideoRecording::FrameProgress(int64_t frameNumber)
{
    // The player panel's frame label follows the recording's frame count whenever the player is
    // open.
    if (m_video.PlayerOpen)
        m_screen.SetPlayerFrameLabel("Frame " + std::to_string(frameNumber));
    if (m_video.LiveVideoOn && m_flags.RecordingRunning) {
        m_screen.ShowStatus(1, " Recording Video:  Frame Count " + std::to_string(frameNumber) +
                                   "  Dropped Frames " + std::to_string(m_camera1.DroppedFrames()));
        m_screen.ShowStatus(2, " Press Stop to Complete Recording");
    }
}

void VideoRecording::RecordingCompleted()
{
    // An abort already restored the camera in RecordingReadyToStart, so only the status and flags
    // are settled here.
    if (m_flags.RecordingAborted) {
        m_screen.ShowStatus(1, " Video Recording Aborted");
        m_flags.RecordingAborted = false;
        m_flags.RecordingRunning = false;
        return;
    }
    m_screen.ShowStatus(1, " Video Recording Completed");
    m_flags.RecordingRunning = false;
    // With the capture file, its data is copied into the recording first; the copy's events
    // finish the job.
    if (m_flags.PreallocFileReady)
        return;
    // Without a capture file nothing is copied, so winding up and restarting happen at once.
    WindUpRecording();
    RestartLiveVideo();
}

void VideoRecording::CopyPreallocDataStarted()
{
    // Caption and status share one text, starting at 0%.
    m_screen.SetProgress(kVerifyCaption, kVerifyCaption, 0);
    m_screen.ShowProgress();
    m_screen.ShowStatus(1, " Verifying Video Data Started");
}

void VideoRecording::CopyPreallocDataProgress(int percent)
{
    // A percent of 40 gives "40% Completed" in both the window and status panel 1.
    const std::string done = std::to_string(percent) + "% Completed";
    m_screen.SetProgress(kVerifyProgress, "Data Verification in Progress, " + done, percent);
    m_screen.ShowStatus(1, " Data Verification in Progress, " + done);
}

void VideoRecording::CopyPreallocDataCompleted()
{
    m_screen.SetProgress(kVerifyDone, kVerifyDone, 100);
    m_screen.CloseProgress();
    m_screen.ShowStatus(1, std::string(" ") + kVerifyDone);
    // Winding up is needed only when the capture file was in use; live video restarts in either
    // case.
    if (m_flags.PreallocFileReady)
        WindUpRecording();
    RestartLiveVideo();
}

void VideoRecording::CreatePreallocFileStarted()
{
    m_screen.SetProgress(kAllocationCaption, "Resource Allocation in Progress ", 0);
    m_screen.ShowProgress();
    m_screen.ShowStatus(1, " Resource Allocation in Progress");
}

void VideoRecording::CreatePreallocFileProgress(int percent)
{
    const std::string done = std::to_string(percent) + "% Completed";
    m_screen.SetProgress(kAllocationCaption, "Resource Allocation in Progress, " + done, percent);
    m_screen.ShowStatus(1, " Resource Allocation in Progress, " + done);
}

void VideoRecording::CreatePreallocFileCompleted(bool success)
{
    // A failed allocation leaves the next recording writing straight to its file.
    m_flags.PreallocFileReady = success;
    m_screen.SetProgress(kAllocationCaption,
                         success ? "Resource Allocation Completed" : "Resource Allocation Failed",
                         100);
    m_screen.CloseProgress();
    m_screen.ShowStatus(1,
                        success ? " Resource Allocation Completed" : " Resource Allocation Failed");
}

void VideoRecording::DiskFull()
{
    // Only shows the message; no flag or component call changes here.
    m_messages.ShowMessage("Hard Disk Capacity Depleted. Recording Stopped", MessageIcon::Warning);
}

// ---------------------------------------------------------------------------------------------

void VideoRecording::WindUpRecording()
{
    m_screen.SetRecordCaptions(false);
    m_video.Recording = false;
    m_camera1.SetFrameGrabber(FrameGrabberMode::CaptureStream);
    m_camera1.SetRecordingViewVisible(false);
    // The following start sets camera 1 up afresh.
    m_video.LiveVideoOn = false;
    // The component's capture file is set back to unused; BeginRecording sets it again from
    // PreallocFileReady.
    m_camera1.SetPreallocCapFile(CaptureFileName(), false, kCaptureFileMegabytes);
}

void VideoRecording::RestartLiveVideo()
{
    // Cleared before the restart so the live video's log shows again after a deinterlaced
    // recording suppressed it.
    m_video.SuppressVideoLog = false;
    m_live.StartLiveVideo();
}

} // namespace scanner
