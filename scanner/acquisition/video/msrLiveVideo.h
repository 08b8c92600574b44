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

// What the live path asks of the main window and the other windows.
class LiveVideoHost {
public:
    virtual ~LiveVideoHost() = default;
    virtual void ShowStatus(int panel, const std::string& text) = 0;
    // Back from the 3D view to the video image.
    virtual void ToggleGraphicsMode() = 0;
    // Hides the player panel when shown, then closes the player; a scan session reading the
    // player refuses (PlayerOpen stays set).
    virtual void ClosePlayer() = 0;
    virtual void ApplyVideoImageLayout(int frameWidth, int frameHeight) = 0;
    // The preview model and its point grid go: a new video's frames make a new scan. (Each
    // compile and build makes the grid it fills, with one row per pixel of the longer side.)
    virtual void FreePreviewModel() = 0;
    virtual void SetAoiRanges() = 0;
    // The texts of the camera buttons ("Video On" / "Video Off"): camera 1's on the capture
    // panel and the Set Video Device window, camera 2's on the capture panel.
    virtual void SetCamera1Caption(const std::string& text) = 0;
    virtual void SetCamera2Caption(const std::string& text) = 0;
    virtual void SetRotation(VideoRotation rotation) = 0;
    virtual void LayoutVideoPanel() = 0;
    // The Scan Compile Settings window's centre slider spans the frame width again and both its
    // sliders go back to the stored centre mark and camera angle.
    virtual void ResetCompileSettingsSliders(int frameWidth) = 0;
    virtual void ToggleCapturePanel() = 0;
    virtual void ToggleFoldVideo() = 0;
    virtual void DrawHistogram() = 0;
    // The video image shows `picture`; it keeps its own copy.
    virtual void ShowVideoImage(const DisplayPicture& picture) = 0;
    // The window paints (the view's repaint).
    virtual void Repaint() = 0;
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
              LiveVideoHost& host, common::MessageSink& messages);

    void StartLiveVideo();
    void StopLiveVideo();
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
    LiveVideoHost& m_host;
    common::MessageSink& m_messages;
};

} // namespace scanner
