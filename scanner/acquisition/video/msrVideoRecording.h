#pragma once

#include <cstdint>
#include <string>

#include "common/MessageSink.h"
#include "common/Status.h"
#include "scanner/acquisition/msrScannerState.h"
#include "scanner/acquisition/video/msrLiveVideo.h"
#include "scanner/acquisition/video/msrVideoComponent.h"
#include "scanner/acquisition/video/msrVideoDevices.h"

namespace scanner {

// What recording shows and asks on the screen: the main window's status panels, the save dialog,
// the captions of the recording commands, the Set Video Device window, the progress window and
// the player panel's frame label. The main window's video implements it (VideoScreen). Every
// member has a default that shows nothing and answers as a cancelled dialog and an unticked box.
class RecordingScreen {
public:
    virtual ~RecordingScreen() = default;
    virtual void ShowStatus(int /*panel*/, const std::string& /*text*/) {}
    // The save dialog for a recording, opened in `folder`: the chosen path, an empty string when
    // the user cancelled, or a failure.
    virtual common::Result<std::string> ChooseRecordingFile(const std::string& /*folder*/)
    {
        return {};
    }
    // The Video menu item reads "Stop Recording" and the capture panel's button "Stop" while a
    // recording runs, else "Record Video" and "Record".
    virtual void SetRecordCaptions(bool /*recordingRuns*/) {}
    virtual void CloseDeviceWindow(DeviceWindow /*window*/) {}
    // The Set Video Device window's "Deinterlace Video" box.
    virtual bool Camera1DeinterlaceChecked() { return false; }
    // The progress window.
    virtual void SetProgress(const std::string& /*caption*/, const std::string& /*status*/,
                             int /*percent*/)
    {
    }
    virtual void ShowProgress() {}
    virtual void CloseProgress() {}
    // The player panel's frame label.
    virtual void SetPlayerFrameLabel(const std::string& /*text*/) {}
};

// Recording camera 1 into an AVI file: choosing the file, the optional pre-allocated capture
// file, the start that waits for the user's go, and the winding up once the recording (and the
// copy of its data out of the capture file) completed.
class VideoRecording {
public:
    // Works on the recording's course and the video's state, in the data root's "video" folder.
    VideoRecording(VideoState& video, RecordingState& flags, const ScannerFolders& folders,
                   VideoComponent& camera1, LiveVideo& live, RecordingScreen& screen,
                   common::MessageSink& messages);

    // Capture panel "Set File Name", Video > "Set Video File name".
    void PrepareRecordingFile();
    void RegisterVideoFileName();
    // Capture panel "Record", Video > "Record Video": starts, or ends a running recording. A
    // start is refused while a scan session holds camera 1 (LiveVideo::RefuseWhileScanning).
    void StartStopRecording();
    // The program closes during a recording: the recording is ended and its file written. The
    // user is told unless the system asked the program to end, which must not wait for an OK.
    enum class HaltNotice { Tell, Silent };
    void HaltRecording(HaltNotice notice = HaltNotice::Tell);

    // The component's recording events.
    void RecordingReadyToStart();
    void RecordingStarted();
    void FrameProgress(int64_t frameNumber);
    void RecordingCompleted();
    void CopyPreallocDataStarted();
    void CopyPreallocDataProgress(int percent);
    void CopyPreallocDataCompleted();
    void CreatePreallocFileStarted();
    void CreatePreallocFileProgress(int percent);
    void CreatePreallocFileCompleted(bool success);
    void DiskFull();

    const std::string& RecordingFileName() const { return m_recordingFile; }
    std::string CaptureFileName() const;

private:
    void BeginRecording();
    void WindUpRecording();
    void RestartLiveVideo();

    VideoState& m_video;
    RecordingState& m_flags;
    const ScannerFolders& m_folders;
    VideoComponent& m_camera1;
    LiveVideo& m_live;
    RecordingScreen& m_screen;
    common::MessageSink& m_messages;
    std::string m_recordingFile;
    // The recording file was there before this recording began: declining must not delete it.
    bool m_fileExistedBefore = false;
};

} // namespace scanner
