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

// The video's screen: each unit's slice of it (what that unit shows and asks), which the main
// window's video implements in one place, and what the video itself shows. A new effect on the
// screen is one declaration in the slice of the unit that has it and one body in the main
// window's video. An instance of this class is a screen that shows nothing: every slice's
// default.
class VideoScreen : public LiveVideoScreen,
                    public RecordingScreen,
                    public PlayerScreen,
                    public TranscodingScreen,
                    public VideoCommandsScreen,
                    public DeviceWindowsScreen {
public:
    // The status panels are every slice's; through the whole screen they are the live video's.
    using LiveVideoScreen::ShowStatus;
    // The application's exception handler: a camera event that failed.
    virtual void HandleAppException(const std::string& /*text*/) {}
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
// player, re-encoding, the Video menu's commands and the device rules. Each unit shows what it
// shows on its own slice of the screen; this class makes the units, answers what they ask of
// each other (closing the player, the panels, the device lists, freeing the preview model) and
// hands both components' events to them. It is the video a scan session reads.
class ScannerVideo : public SessionVideo, private LiveVideoPeers, private PlayerPeers {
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

    // Before a texture takes the video panel: camera 2 and live video stop (the capture panel
    // hides), the player panel hides and the player closes.
    void StopForTexture();
    // Hides the player panel when shown, then closes the player.
    void ClosePlayer() override;

    // SessionVideo: a stored frame on the video image; live video and the player stop and their
    // panels hide (also before the 3D view takes the panel); the player read frame by frame.
    void SetFrameDelivery(bool on) override;
    void ShowCapturedFrame(const FrameBitmap& frame) override;
    void CloseVideoMode() override;
    void PausePlayer() override;
    int64_t PlayerSliderPosition() override;
    void GrabPlayerFrame(int64_t frame) override;

private:
    class CameraEvents;
    common::GuardedRunner Guarded{
        [this](const std::string& text) { m_screen.HandleAppException(text); }};

    // What the units ask of each other.
    void FreePreviewModel() override;
    void ToggleCapturePanel() override;
    void TogglePlayerPanel() override;
    void ToggleFoldVideo() override;
    void RefreshDeviceLists() override;

    VideoState& m_video;
    VideoComponent& m_camera1;
    VideoComponent& m_camera2;
    VideoScreen& m_screen;
    std::function<void()> m_freePreviewModel;
    LiveVideo m_live;
    VideoRecording m_recording;
    VideoPlayback m_player;
    VideoTranscoding m_transcoding;
    VideoDevices m_devices;
    VideoCommands m_commands;
    std::unique_ptr<CameraEvents> m_events1;
    std::unique_ptr<CameraEvents> m_events2;
};

} // namespace scanner
