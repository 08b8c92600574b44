#pragma once

#include <cstdint>

#include "scanner/acquisition/compute/msrFrameBitmap.h"
#include "scanner/acquisition/video/msrVideoComponent.h"
#include "scanner/acquisition/video/msrVideoDevices.h"

namespace scanner {

// What the video windows call back: each window gets one of these, set once the main window's
// video is there (until then its controls do nothing). The main window's video implements them
// over the video units; tests give their own.

// The "Set Video Device" and "Set Video Devices" windows.
class DeviceWindowHost {
public:
    virtual ~DeviceWindowHost() = default;
    // A choice in one of camera 1's or camera 2's lists.
    virtual void CameraChoice(int camera, CameraList list, int index) = 0;
    // The single window's "Video On" / "Video Off".
    virtual void Camera1VideoButton() = 0;
    // A "Deinterlace Video" box's new state.
    virtual void DeinterlaceChanged(bool on) = 0;
};

// The capture panel's buttons.
class CapturePanelHost {
public:
    virtual ~CapturePanelHost() = default;
    virtual void DualCameraButton() = 0;
    virtual void SetDeviceButton() = 0;
    virtual void FoldButton() = 0;
    virtual void Camera1Button() = 0;
    virtual void Camera1ControlsButton(bool advanced) = 0;
    virtual void SetFileNameButton() = 0;
    virtual void RecordButton() = 0;
    virtual void Camera2Button() = 0;
    virtual void Camera2ControlsButton(bool advanced) = 0;
};

// The player panel's buttons and slider.
class PlayerPanelHost {
public:
    virtual ~PlayerPanelHost() = default;
    virtual void OpenButton() = 0;
    virtual void PlayButton() = 0;
    virtual void CloseButton() = 0;
    virtual void TranscodeButton() = 0;
    virtual void PlayerFoldButton() = 0;
    virtual void DeinterlaceChanged(bool on) = 0;
    // The pointer entered the slider.
    virtual void SliderEntered() = 0;
    // The user moved the slider to `position`.
    virtual void SliderMoved(int64_t position) = 0;
};

// The Video Transcoding window's controls.
class TranscodeWindowHost {
public:
    virtual ~TranscodeWindowHost() = default;
    // The window is about to show: its bar, codec list and caption are set.
    virtual void TranscodeWindowShown() = 0;
    virtual void CodecChosen(int index) = 0;
    virtual void SettingsButton() = 0;
    virtual void StartFrameButton() = 0;
    virtual void StopFrameButton() = 0;
    virtual void ResetButton() = 0;
    // "Transcode", or "Stop" while a re-encoding runs.
    virtual void StartStopButton() = 0;
};

// The Video Enhancements window: the camera whose picture it adjusts and the frame its histogram
// counts.
class EnhancementsHost {
public:
    virtual ~EnhancementsHost() = default;
    // Camera 1 or 2; null without the video layer.
    virtual VideoComponent* Camera(int camera) = 0;
    // The last frame of `camera` for the histogram; null when that camera (for camera 1: the
    // camera or the player) does not run.
    virtual const FrameBitmap* HistogramSource(int camera) = 0;
};

} // namespace scanner
