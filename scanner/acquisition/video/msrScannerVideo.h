#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/MessageSink.h"
#include "common/RunGuarded.h"
#include "common/Status.h"
#include "scanner/acquisition/video/msrLiveVideo.h"
#include "scanner/acquisition/video/msrSessionVideo.h"
#include "scanner/acquisition/video/msrVideoCommands.h"
#include "scanner/acquisition/video/msrVideoDevices.h"
#include "scanner/acquisition/video/msrVideoPlayback.h"
#include "scanner/acquisition/video/msrVideoRecording.h"
#include "scanner/acquisition/video/msrVideoTranscoding.h"

namespace scanner {

// What the scanner's video shows and asks on the screen: the main window's panels, image and
// menu marks, the video tool windows' labels and buttons, the progress window and the dialogs.
// Grouped by the window they reach; the main window implements it.
class VideoScreen {
public:
    virtual ~VideoScreen() = default;

    // The main window.
    virtual void ShowStatus(int panel, const std::string& text) = 0;
    virtual void SetWindowCaption(const std::string& caption) = 0;
    // The application's exception handler: a camera event that failed.
    virtual void HandleAppException(const std::string& text) = 0;
    // Back from the 3D view to the video image.
    virtual void ToggleGraphicsMode() = 0;
    virtual void ApplyVideoImageLayout(int frameWidth, int frameHeight) = 0;
    // The video panel laid out for the current frame turned by `rotation`.
    virtual void LayoutVideoPanel(VideoRotation rotation) = 0;
    // The video image shows `picture`; it keeps its own copy.
    virtual void ShowVideoImage(const DisplayPicture& picture) = 0;
    virtual void Repaint() = 0;
    // The 3D view's snapshot (graphics mode): the flash, the dialog and the file.
    virtual void TakeGraphicsSnapShot() = 0;
    virtual void Pause(int milliseconds) = 0;

    // The progress window.
    virtual void SetProgress(const std::string& caption, const std::string& status,
                             int percent) = 0;
    virtual void ShowProgress() = 0;
    virtual void CloseProgress() = 0;

    // The review's windows: the area of interest's ranges and the Scan Compile Settings
    // window's sliders and orientation (0 "No Rotation", 1 "CW", 2 "CCW").
    virtual void SetAoiRanges(VideoRotation rotation) = 0;
    virtual void ResetCompileSettingsSliders(int frameWidth) = 0;
    virtual void SetCompileOrientation(int index) = 0;

    // The Video and Scan menus' marks and captions, with the panels' buttons that say the same.
    virtual void SetRotationMarks(VideoRotation rotation) = 0;
    // "Fold Video" / "Unfold Video".
    virtual void SetFoldMarks(bool folded) = 0;
    virtual void SetFlipMarks(bool horizontal, bool vertical) = 0;
    // "Stop Recording" and "Stop" while a recording runs, else "Record Video" and "Record".
    virtual void SetRecordCaptions(bool recordingRuns) = 0;
    // "Pause" while the player runs, else "Play".
    virtual void SetPlayCaptions(bool running) = 0;
    // Shows or closes a tool panel; its menu item's check follows.
    virtual void SetPanelShown(ToolPanel panel, bool shown) = 0;
    virtual void SetEnhancementsShown(bool shown) = 0;

    // The capture panel: the camera buttons ("Video On" / "Video Off"; camera 1's also on the
    // Set Video Device window), its single- or dual-camera layout and its "Hide Video 1" box.
    virtual void SetCamera1Caption(const std::string& text) = 0;
    virtual void SetCamera2Caption(const std::string& text) = 0;
    virtual void ApplyCapturePanelLayout(bool dual) = 0;
    virtual void UncheckHideVideo1() = 0;

    // The player panel: its "Video Info" and frame labels and its slider.
    virtual void SetPlayerInfo(const std::string& text) = 0;
    virtual void SetPlayerFrameLabel(const std::string& text) = 0;
    virtual int64_t PlayerSliderPosition() = 0;
    virtual void SetPlayerSliderPosition(int64_t frame) = 0;
    virtual void SetPlayerFrameRange(int64_t frames) = 0;

    // The Video Transcoding window: the codec list, the "Set at" labels under "Start Frame" and
    // "Stop Frame" (an empty text hides one), the "Transcode" button's caption, the progress bar
    // and "Use Codec"; PauseThenClose waits (the user sees the last state), then closes it.
    virtual void SetCodecList(const std::vector<std::string>& codecs) = 0;
    virtual void SetStartLabel(const std::string& text) = 0;
    virtual void SetStopLabel(const std::string& text) = 0;
    virtual void SetTranscodeCaption(const std::string& text) = 0;
    virtual void SetProgressBar(int percent) = 0;
    virtual bool UseCodecChecked() = 0;
    virtual void PauseThenClose(int milliseconds) = 0;

    // The device windows: shown, closed, their camera lists filled (camera 2's exist only in the
    // dual window), the dual window's camera 1 selection and the single window's "Deinterlace
    // Video" box.
    virtual void ShowDeviceWindow(DeviceWindow window) = 0;
    virtual void CloseDeviceWindow(DeviceWindow window) = 0;
    virtual void SetCameraLists(DeviceWindow window, int camera, const CameraLists& lists) = 0;
    virtual int DualCamera1Selection() = 0;
    virtual bool Camera1DeinterlaceChecked() = 0;

    // The enhancements window's histogram.
    virtual void DrawHistogram() = 0;

    // The file dialogs: the chosen path, an empty string when the user cancelled, or a failure.
    virtual common::Result<std::string> ChooseRecordingFile(const std::string& folder) = 0;
    virtual common::Result<std::string> ChooseVideoFile(const std::string& folder) = 0;
    virtual common::Result<std::string> ChooseSnapshotFile(const std::string& folder,
                                                           const std::string& title) = 0;
};

// A screen that shows nothing, answers every dialog with a cancel and has no boxes ticked, for
// the video without windows.
class QuietVideoScreen : public VideoScreen {
public:
    void ShowStatus(int, const std::string&) override {}
    void SetWindowCaption(const std::string&) override {}
    void HandleAppException(const std::string&) override {}
    void ToggleGraphicsMode() override {}
    void ApplyVideoImageLayout(int, int) override {}
    void LayoutVideoPanel(VideoRotation) override {}
    void ShowVideoImage(const DisplayPicture&) override {}
    void Repaint() override {}
    void TakeGraphicsSnapShot() override {}
    void Pause(int) override {}
    void SetProgress(const std::string&, const std::string&, int) override {}
    void ShowProgress() override {}
    void CloseProgress() override {}
    void SetAoiRanges(VideoRotation) override {}
    void ResetCompileSettingsSliders(int) override {}
    void SetCompileOrientation(int) override {}
    void SetRotationMarks(VideoRotation) override {}
    void SetFoldMarks(bool) override {}
    void SetFlipMarks(bool, bool) override {}
    void SetRecordCaptions(bool) override {}
    void SetPlayCaptions(bool) override {}
    void SetPanelShown(ToolPanel, bool) override {}
    void SetEnhancementsShown(bool) override {}
    void SetCamera1Caption(const std::string&) override {}
    void SetCamera2Caption(const std::string&) override {}
    void ApplyCapturePanelLayout(bool) override {}
    void UncheckHideVideo1() override {}
    void SetPlayerInfo(const std::string&) override {}
    void SetPlayerFrameLabel(const std::string&) override {}
    int64_t PlayerSliderPosition() override { return 0; }
    void SetPlayerSliderPosition(int64_t) override {}
    void SetPlayerFrameRange(int64_t) override {}
    void SetCodecList(const std::vector<std::string>&) override {}
    void SetStartLabel(const std::string&) override {}
    void SetStopLabel(const std::string&) override {}
    void SetTranscodeCaption(const std::string&) override {}
    void SetProgressBar(int) override {}
    bool UseCodecChecked() override { return false; }
    void PauseThenClose(int) override {}
    void ShowDeviceWindow(DeviceWindow) override {}
    void CloseDeviceWindow(DeviceWindow) override {}
    void SetCameraLists(DeviceWindow, int, const CameraLists&) override {}
    int DualCamera1Selection() override { return -1; }
    bool Camera1DeinterlaceChecked() override { return false; }
    void DrawHistogram() override {}
    common::Result<std::string> ChooseRecordingFile(const std::string&) override { return {}; }
    common::Result<std::string> ChooseVideoFile(const std::string&) override { return {}; }
    common::Result<std::string> ChooseSnapshotFile(const std::string&, const std::string&) override
    {
        return {};
    }
};

// The scanner's state as the video sees it: the records its units work on and those they read,
// each the scanner's one.
struct VideoRecords {
    VideoState& video;
    RecordingState& recording;
    const SessionState& session;
    const ViewModeState& view;
    const ScannerFolders& folders;
    const AoiWindowState& aoiWindow;
};

// The scanner's video without its windows: live video of the two cameras, recording, the
// player, re-encoding, the Video menu's commands and the device rules, wired to each other here.
// Each unit states what it asks of the program in its own host interface; this class answers
// those that reach another unit (closing the player, the panels, the device lists, freeing the
// preview model) itself and passes the rest to the screen. It receives both components' events,
// and it is the video a scan session reads.
class ScannerVideo : public SessionVideo,
                     private LiveVideoHost,
                     private VideoRecordingHost,
                     private VideoPlayerHost,
                     private VideoTranscodingHost,
                     private VideoCommandsHost,
                     private VideoDevicesHost {
public:
    // `session` takes camera 1's frames while a session captures; `freePreviewModel` drops the
    // preview model when a new video starts.
    ScannerVideo(const VideoRecords& records, LiveVideoFrames& frames, CapturedFrameSink& session,
                 VideoComponent& camera1, VideoComponent& camera2, VideoScreen& screen,
                 common::MessageSink& messages, std::function<void()> freePreviewModel);
    ~ScannerVideo() override;
    ScannerVideo(const ScannerVideo&) = delete;
    ScannerVideo& operator=(const ScannerVideo&) = delete;

    LiveVideo& Live() { return m_live; }
    VideoRecording& Recording() { return m_recording; }
    VideoPlayback& Player() { return m_player; }
    VideoTranscoding& Transcoding() { return m_transcoding; }
    VideoCommands& Commands() { return m_commands; }
    VideoDevices& Devices() { return m_devices; }
    VideoComponent& Camera1() { return m_camera1; }
    VideoComponent& Camera2() { return m_camera2; }

    // The video image's place after the window changed size.
    void LayoutVideoPanel() override;
    // The compile window's centre-marker timer: the centre column on the shown live picture.
    void DrawCenterMarker(int32_t column);
    // A session's stored frame on the video image.
    void ShowSessionFrame(const FrameBitmap& frame);
    // Before a texture takes the video panel: camera 2 and live video stop (the capture panel
    // hides), the player panel hides and the player closes.
    void StopForTexture();
    // Hides the player panel when shown, then closes the player.
    void ClosePlayer() override;

    // SessionVideo: live video and the player stop and their panels hide (also before the 3D
    // view takes the panel); the player read frame by frame.
    void SetFrameDelivery(bool on) override;
    void CloseVideoMode() override;
    void PausePlayer() override;
    int64_t PlayerSliderPosition() override;
    void GrabPlayerFrame(int64_t frame) override;

private:
    class CameraEvents;
    common::GuardedRunner Guarded{
        [this](const std::string& text) { m_screen.HandleAppException(text); }};

    // LiveVideoHost (ShowStatus serves every host).
    void ShowStatus(int panel, const std::string& text) override;
    void ToggleGraphicsMode() override;
    void ApplyVideoImageLayout(int frameWidth, int frameHeight) override;
    void FreePreviewModel() override;
    void SetAoiRanges() override;
    void SetCamera1Caption(const std::string& text) override;
    void SetCamera2Caption(const std::string& text) override;
    void SetRotation(VideoRotation rotation) override;
    void ResetCompileSettingsSliders(int frameWidth) override;
    void ToggleCapturePanel() override;
    void ToggleFoldVideo() override;
    void DrawHistogram() override;
    void ShowVideoImage(const DisplayPicture& picture) override;
    void Repaint() override;
    void RefreshDeviceLists() override;

    // VideoRecordingHost.
    common::Result<std::string> ChooseRecordingFile(const std::string& folder) override;
    void SetRecordCaptions(bool recordingRuns) override;
    void CloseSetDeviceForm() override;
    bool Camera1DeinterlaceChecked() override;
    void SetProgress(const std::string& caption, const std::string& status, int percent) override;
    void ShowProgress() override;
    void CloseProgress() override;
    void SetPlayerFrameLabel(const std::string& text) override;

    // VideoPlayerHost.
    common::Result<std::string> ChooseVideoFile(const std::string& folder) override;
    void SetWindowCaption(const std::string& caption) override;
    void SetPlayCaptions(bool running) override;
    void SetPlayerInfo(const std::string& text) override;
    void TogglePlayerPanel() override;
    void SetCodecList(const std::vector<std::string>& codecs) override;

    // VideoTranscodingHost (PlayerSliderPosition is the session's too).
    void SetStartLabel(const std::string& text) override;
    void SetStopLabel(const std::string& text) override;
    void SetTranscodeCaption(const std::string& text) override;
    void SetProgressBar(int percent) override;
    bool UseCodecChecked() override;
    void PauseThenClose(int milliseconds) override;

    // VideoCommandsHost.
    void SetFoldMarks(bool folded) override;
    void SetFlipMarks(bool horizontal, bool vertical) override;
    void SetPanelShown(ToolPanel panel, bool shown) override;
    void SetEnhancementsShown(bool shown) override;
    void ApplyCapturePanelLayout(bool dual) override;
    void UncheckHideVideo1() override;
    void SetCompileOrientation(int index) override;
    void Pause(int milliseconds) override;
    void ShowSetDeviceForm() override;
    void ShowSetDevicesForm() override;
    common::Result<std::string> ChooseSnapshotFile(const std::string& folder,
                                                   const std::string& title) override;
    void TakeGraphicsSnapShot() override;

    // VideoDevicesHost.
    void ShowDeviceWindow(DeviceWindow window) override;
    void CloseDeviceWindow(DeviceWindow window) override;
    void SetCameraLists(DeviceWindow window, int camera, const CameraLists& lists) override;
    int DualCamera1Selection() override;

    VideoState& m_video;
    LiveVideoFrames& m_frames;
    VideoComponent& m_camera1;
    VideoComponent& m_camera2;
    VideoScreen& m_screen;
    std::function<void()> m_freePreviewModel;
    int32_t m_markedColumn = -1;       // the centre marker's column on the shown picture; -1: none
    DisplayPicture m_recordingPicture; // what a recording shows of the frames it records
    DisplayPicture m_sessionPicture;   // a session's stored frame as shown
    LiveVideo m_live;
    VideoRecording m_recording;
    VideoPlayback m_player;
    VideoTranscoding m_transcoding;
    VideoCommands m_commands;
    VideoDevices m_devices;
    std::unique_ptr<CameraEvents> m_events1;
    std::unique_ptr<CameraEvents> m_events2;
};

} // namespace scanner
