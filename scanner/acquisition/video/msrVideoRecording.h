#pragma once

#include <cstdint>
#include <string>

#include "common/MessageSink.h"
#include "common/Status.h"
#include "scanner/acquisition/msrScannerState.h"
#include "scanner/acquisition/video/msrLiveVideo.h"
#include "scanner/acquisition/video/msrVideoComponent.h"

namespace scanner {

// What recording asks of the main window and the other windows.
class VideoRecordingHost {
public:
    virtual ~VideoRecordingHost() = default;
    virtual void ShowStatus(int panel, const std::string& text) = 0;
    // The save dialog for a recording, opened in `folder`: the chosen path, an empty string when
    // the user cancelled, or a failure.
    virtual common::Result<std::string> ChooseRecordingFile(const std::string& folder) = 0;
    // The Video menu item reads "Stop Recording" and the capture panel's button "Stop" while a
    // recording runs, else "Record Video" and "Record".
    virtual void SetRecordCaptions(bool recordingRuns) = 0;
    virtual void CloseSetDeviceForm() = 0;
    // The Set Video Device window's "Deinterlace Video" box.
    virtual bool Camera1DeinterlaceChecked() = 0;
    // The progress window.
    virtual void SetProgress(const std::string& caption, const std::string& status,
                             int percent) = 0;
    virtual void ShowProgress() = 0;
    virtual void CloseProgress() = 0;
    // The player panel's frame label.
    virtual void SetPlayerFrameLabel(const std::string& text) = 0;
};

// Recording camera 1 into an AVI file: choosing the file, the optional pre-allocated capture
// file, the start that waits for the user's go, and the winding up once the recording (and the
// copy of its data out of the capture file) completed.
class VideoRecording {
public:
    // Works on the recording's course and the video's state, in the data root's "video" folder.
    VideoRecording(VideoState& video, RecordingState& flags, const ScannerFolders& folders,
                   VideoComponent& camera1, LiveVideo& live, VideoRecordingHost& host,
                   common::MessageSink& messages);

    // Capture panel "Set File Name", Video > "Set Video File name".
    void PrepareRecordingFile();
    void RegisterVideoFileName();
    // Capture panel "Record", Video > "Record Video": starts, or ends a running recording.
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
    VideoRecordingHost& m_host;
    common::MessageSink& m_messages;
    std::string m_recordingFile;
    // The recording file was there before this recording began: declining must not delete it.
    bool m_fileExistedBefore = false;
};

} // namespace scanner
