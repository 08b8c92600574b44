#pragma once

#include <string>

#include "common/MessageSink.h"
#include "scanner/acquisition/compute/msrFrameBitmap.h"
#include "scanner/acquisition/compute/msrFrameProcessing.h"
#include "scanner/acquisition/msrScannerState.h"
#include "scanner/acquisition/video/msrLivePicture.h"
#include "scanner/acquisition/video/msrVideoComponent.h"

namespace scanner {

// The live video of the scanner's two cameras: starting and stopping them, and what happens to
// each frame they deliver (handed to a scan session, or turned, folded, combined and shown), and
// the messages and device events of the two components. Camera 1's component also plays files;
// its frames arrive here the same way.

// The frame bitmaps of the live path. GrabbedFrame holds the current camera 1 (or player) frame,
// Camera2Frame camera 2's (turned as the Video menu asks), DisplayFrame what the video image
// shows, the enhanced frames what the histogram counts.
struct LiveVideoFrames {
    FrameBitmap GrabbedFrame;
    FrameBitmap Camera2Frame;
    DisplayPicture DisplayFrame;
    FrameBitmap EnhancedFrame1;
    FrameBitmap EnhancedFrame2;
    FrameBitmap RotatedFrame; // the turn's other buffer: frames are turned without allocating
};

// Where the video image goes on the view panel: the panel inside the scroll box and the image
// inside the panel, in pixels.
struct VideoImageLayout {
    int panelLeft = 0, panelTop = 12, panelWidth = 0, panelHeight = 0;
    int imageLeft = 1, imageTop = 1, imageWidth = 0, imageHeight = 0;
};

// The panel keeps the frame's aspect at the scroll box's height less 24, centred across it.
VideoImageLayout LayoutVideoImage(int scrollWidth, int scrollHeight, int frameWidth,
                                  int frameHeight);

// Where live video hands each camera 1 or player frame while Capturing: the scan session. The
// frame is the one delivered, untouched; the taker may replace it (a stack's average, the two
// cameras combined).
class CapturedFrameSink {
public:
    virtual ~CapturedFrameSink() = default;
    virtual void CaptureFrame(FrameBitmap& frame) = 0;
};

// What the live path shows on the screen: the main window's status panels, its video image and
// view panel, the Video menu's rotation marks, the capture panel's camera buttons, the review
// windows' ranges and the enhancements window's histogram. The main window's video implements
// it (VideoScreen). Every member has a default that shows nothing: the screen of a live video
// without windows.
class LiveVideoScreen {
public:
    virtual ~LiveVideoScreen() = default;
    virtual void ShowStatus(int /*panel*/, const std::string& /*text*/) {}
    // Back from the 3D view to the video image.
    virtual void ToggleGraphicsMode() {}
    virtual void ApplyVideoImageLayout(int /*frameWidth*/, int /*frameHeight*/) {}
    // The video panel laid out for the current frame turned by `rotation`.
    virtual void LayoutVideoPanel(VideoRotation /*rotation*/) {}
    // The area of interest's and the centre slider's ranges for the frame turned by `rotation`.
    virtual void SetAoiRanges(VideoRotation /*rotation*/) {}
    // The Scan Compile Settings window's centre slider spans the frame width again and both its
    // sliders go back to the stored centre mark and camera angle.
    virtual void ResetCompileSettingsSliders(int /*frameWidth*/) {}
    // The Video menu's marks of the live picture's turn.
    virtual void SetRotationMarks(VideoRotation /*rotation*/) {}
    // The texts of the camera buttons ("Video On" / "Video Off"): camera 1's on the capture
    // panel and the Set Video Device window, camera 2's on the capture panel.
    virtual void SetCamera1Caption(const std::string& /*text*/) {}
    virtual void SetCamera2Caption(const std::string& /*text*/) {}
    virtual void DrawHistogram() {}
    // The video image shows `picture`; it keeps its own copy.
    virtual void ShowVideoImage(const DisplayPicture& /*picture*/) {}
    // The window paints (the view's repaint).
    virtual void Repaint() {}
};

// What the live path asks of the other video units and of the core; the scanner's video wires
// them (ScannerVideo).
class LiveVideoPeers {
public:
    virtual ~LiveVideoPeers() = default;
    // Hides the player panel when shown, then closes the player; a scan session reading the
    // player refuses (PlayerOpen stays set).
    virtual void ClosePlayer() = 0;
    // The preview model and its point grid go: a new video's frames make a new scan. (Each
    // compile and build makes the grid it fills, with one row per pixel of the longer side.)
    virtual void FreePreviewModel() = 0;
    virtual void ToggleCapturePanel() = 0;
    virtual void ToggleFoldVideo() = 0;
    virtual void RefreshDeviceLists() = 0;
};

class LiveVideo {
public:
    // Works on the video's state; reads whether a session captures, the view panel's mode and
    // the area of interest, whose overlay it draws on the shown picture. `frameSink` takes the
    // frames while Capturing.
    LiveVideo(VideoState& video, const SessionState& session, const ViewModeState& view,
              const AoiWindowState& aoiWindow, LiveVideoFrames& frames,
              CapturedFrameSink& frameSink, VideoComponent& camera1, VideoComponent& camera2,
              LiveVideoScreen& screen, LiveVideoPeers& peers, common::MessageSink& messages);

    void StartLiveVideo();
    void StopLiveVideo();
    // The user's `command` that would stop or switch camera 1 or the player (a resolution
    // change, a recording, a video file opened) while a scan session holds them
    // (SessionHoldsRig), which would leave the session capturing nothing with the laser on:
    // refused, with a status text that says how the session ends (ScanRunningRefusal). True when
    // refused.
    bool RefuseWhileScanning(const std::string& command);
    // The user's Video Off (the Video menu, the capture panel, the Set Video Device window):
    // refused as above while camera 1 runs for a session.
    bool RefuseVideoOff();
    void StartSecondCamera();
    void StopSecondCamera();

    // The frame events of the two components.
    void Camera1Frame(FrameBitmap frame, bool success);
    void Camera2Frame(FrameBitmap frame, bool success);

    // The message and device events; `camera` is 1 or 2.
    void Log(const std::string& severity, const std::string& message);
    void DeviceArrivalOrRemoval(bool arrival, bool videoDevice, const std::string& name);
    void DeviceLost(int camera);
    void NoVideoDevices(int camera);

    // Shows `frame` turned by `turn`: made into DisplayFrame, marked with the area of interest
    // when it applies.
    void Show(const FrameBitmap& frame, VideoRotation turn);
    // The video image shows `picture` (it keeps its own copy); a centre marker drawn before is
    // gone with the picture it was drawn on.
    void ShowPicture(const DisplayPicture& picture);
    // A frame as it is, not turned: a scan session's stored frame (the window paints at once),
    // and what a recording records.
    void ShowSessionFrame(const FrameBitmap& frame);
    void ShowRecordingPreview(const FrameBitmap& frame);
    // The compile window's centre-marker timer: the centre column on the shown picture.
    void DrawCenterMarker(int32_t column);

    // The live picture's turn (the Video menu's rotation items), with the menu's marks.
    void SetRotation(VideoRotation rotation);
    // The video panel's layout and the area of interest's ranges for the picture's turn.
    void LayoutVideoPanel();
    void SetAoiRanges();

    // What a camera 1 or player start sets up for a width x height video: the image's place on
    // the panel, the point grid, the frame bitmaps and the area of interest's ranges.
    void SetUpVideoFrames(int width, int height);
    // The bitmaps go (the source's frame delivery is off by then).
    void FreeVideoFrames();

private:
    void SetUpCamera1Frames();
    void ShowCamera1Frame();
    void ShowFoldedOrPlain(VideoRotation turn);
    // Camera 1's picture combines both cameras' frames.
    bool CombinesStreams() const;

    VideoState& m_video;
    const SessionState& m_session;
    const ViewModeState& m_view;
    const AoiWindowState& m_aoiWindow;
    LiveVideoFrames& m_frames;
    CapturedFrameSink& m_frameSink;
    VideoComponent& m_camera1;
    VideoComponent& m_camera2;
    LiveVideoScreen& m_screen;
    LiveVideoPeers& m_peers;
    common::MessageSink& m_messages;
    int32_t m_markedColumn = -1;       // the centre marker's column on the shown picture; -1: none
    DisplayPicture m_recordingPicture; // what a recording shows of the frames it records
    DisplayPicture m_sessionPicture;   // a session's stored frame as shown
};

} // namespace scanner
