#pragma once

#include <string>

#include "common/MessageSink.h"
#include "common/Status.h"
#include "scanner/acquisition/msrScannerState.h"
#include "scanner/acquisition/video/msrLiveVideo.h"
#include "scanner/acquisition/video/msrVideoComponent.h"
#include "scanner/acquisition/video/msrVideoDevices.h"
#include "scanner/acquisition/video/msrVideoPlayback.h"
#include "scanner/acquisition/video/msrVideoRecording.h"

namespace scanner {

// The tool windows the Video and Scan menus show and hide.
enum class ToolPanel { Capture, Player, ScanSession };

// What the Video menu, the capture panel's buttons and the snapshot show and ask on the screen:
// the main window's status panels, the menus' marks with the panels' buttons that say the same,
// the tool panels, the capture panel's layout, camera buttons and "Hide Video 1" box, the compile
// window's orientation, the snapshot's dialog and the 3D view's snapshot. The main window's video
// implements it (VideoScreen). Every member has a default that shows nothing and answers as a
// cancelled dialog.
class VideoCommandsScreen {
public:
    virtual ~VideoCommandsScreen() = default;
    virtual void ShowStatus(int /*panel*/, const std::string& /*text*/) {}
    // The menu's "Fold Video" check and the panels' fold buttons ("Fold Video" / "Unfold Video").
    virtual void SetFoldMarks(bool /*folded*/) {}
    virtual void SetFlipMarks(bool /*horizontal*/, bool /*vertical*/) {}
    // Shows or closes a tool panel; its menu item's check follows.
    virtual void SetPanelShown(ToolPanel /*panel*/, bool /*shown*/) {}
    virtual void SetEnhancementsShown(bool /*shown*/) {}
    // The capture panel's single- or dual-camera layout.
    virtual void ApplyCapturePanelLayout(bool /*dual*/) {}
    virtual void UncheckHideVideo1() {}
    // The camera buttons' texts, as LiveVideoScreen sets them.
    virtual void SetCamera1Caption(const std::string& /*text*/) {}
    virtual void SetCamera2Caption(const std::string& /*text*/) {}
    // The Scan Compile Settings window's orientation: 0 "No Rotation", 1 "CW", 2 "CCW".
    virtual void SetCompileOrientation(int /*index*/) {}
    virtual void Pause(int /*milliseconds*/) {}
    // The save dialog of a snapshot: the chosen path, empty when cancelled, or a failure.
    virtual common::Result<std::string> ChooseSnapshotFile(const std::string& /*folder*/,
                                                           const std::string& /*title*/)
    {
        return {};
    }
    // The 3D view's snapshot (graphics mode): the flash, the dialog and the file.
    virtual void TakeGraphicsSnapShot() {}
};

// The Video menu, the capture panel's buttons and File > "Snap Shot Frame".
class VideoCommands {
public:
    // Works on the video's state; reads the view panel's mode and the data root's "frames"
    // folder (the snapshot's).
    VideoCommands(VideoState& video, const ViewModeState& view, const ScannerFolders& folders,
                  LiveVideoFrames& frames, VideoComponent& camera1, VideoComponent& camera2,
                  LiveVideo& live, VideoRecording& recording, VideoPlayback& player,
                  VideoDevices& devices, VideoCommandsScreen& screen,
                  common::MessageSink& messages);

    // Panels.
    void ToggleCapturePanel();
    void TogglePlayerPanel();
    void ToggleScanSessionPanel();
    void ToggleDualCamera();
    // A tool panel or the Video Enhancements window went by itself (its own button, Escape, the
    // window manager's close): its flag and its menu check follow, as after the menu's toggle,
    // so the next menu click shows it again and nothing more is done for it. Nothing happens
    // when the flag is clear already (the toggle closed it).
    void PanelClosed(ToolPanel panel);
    void EnhancementsClosed();

    // Picture.
    void ToggleFoldVideo();
    void NoRotation();
    void RotateNinety(bool clockwise);
    void FlipHorizontal();
    void FlipVertical();
    void SetDeinterlacing(bool on);
    void ToggleEnhancements();
    void ShowCameraControls(int camera, bool advanced);

    // Video > Capture.
    void VideoOn();
    void VideoOff();
    void SetVideoFileName();
    void RecordVideo();
    void ShowPlayerPanelCommand();
    void FoldVideoCommand();

    // The capture panel's buttons.
    void SetDeviceButton();
    void FoldButton();
    void Camera1Button();
    void SetFileNameButton();
    void RecordButton();
    void Camera2Button();
    void Camera2ControlsButton(bool advanced);

    // File > "Snap Shot Frame".
    void TakeSnapShot();

    bool SessionPanelShown() const { return m_sessionPanelShown; }

private:
    bool NeedsCamera();
    bool& ShownFlag(ToolPanel panel);
    void TakeVideoSnapShot();

    VideoState& m_video;
    const ViewModeState& m_view;
    const ScannerFolders& m_folders;
    LiveVideoFrames& m_frames;
    VideoComponent& m_camera1;
    VideoComponent& m_camera2;
    LiveVideo& m_live;
    VideoRecording& m_recording;
    VideoPlayback& m_player;
    VideoDevices& m_devices;
    VideoCommandsScreen& m_screen;
    common::MessageSink& m_messages;
    bool m_sessionPanelShown = false;
};

} // namespace scanner
