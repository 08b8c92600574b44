#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scanner/acquisition/compute/msrFrameBitmap.h"

namespace scanner {

// The picture settings a video component applies to every frame it delivers, so that the view,
// the histogram and the scan all see the adjusted picture.
struct VideoPicture {
    int brightness = 0; // -256 .. 256
    int contrast = 0;   // -128 .. 128
    int saturation = 0; // -256 .. 256
    int hue = 0;        // -256 .. 256
    bool grayScale = false;
    bool invertColors = false;
    bool flipHorizontal = false;
    bool flipVertical = false;
    bool deinterlace = false;
    bool operator==(const VideoPicture&) const = default;
};

// What a recording component hands on besides the recording: every frame (the live picture goes
// on), no frames, or both streams with the deinterlacer in the recording's path.
enum class FrameGrabberMode { CaptureStream, BothStreams, Disabled };

// Which of a device's dialogs to show: its standard settings, a compressor's settings, or its
// advanced settings.
enum class DeviceDialogKind { Standard = 0, Compressor = 1, Advanced = 3 };

// What a re-encoding writes: the source clip, or its frames [startFrame, stopFrame] (stopFrame
// -1: to the end), into a WMV file, optionally through the selected compressor.
struct ReencodingRequest {
    std::string sourceClip;
    std::string newClip;
    int64_t startFrame = 0;
    int64_t stopFrame = -1;
    bool useVideoCompressor = false;
};

// The events of a video component. The component raises each one on the user-interface thread
// (a frame a camera captured reaches it through the event loop), never from inside the call that
// caused it unless said so.
class VideoComponentEvents {
public:
    virtual ~VideoComponentEvents() = default;
    // A delivered frame (frame delivery on, or a captured player frame). `success` false: the
    // frame could not be made; `frame` is then empty.
    virtual void FrameCaptureCompleted(FrameBitmap frame, bool success, int64_t frameNumber) = 0;
    // A frame passed while recording or playing.
    virtual void FrameProgress(int64_t frameNumber) = 0;
    // A message of the component: severity "INFO", "WARNING" or "ERROR", and its text.
    virtual void Log(const std::string& severity, const std::string& message) = 0;
    virtual void DeviceArrivalOrRemoval(bool arrival, bool videoDevice, const std::string& name,
                                        int index) = 0;
    virtual void DeviceLost() = 0;
    virtual void NoVideoDevices() = 0;
    virtual void VideoDeviceSelected() = 0;
    // Recording.
    virtual void DiskFull() = 0;
    virtual void RecordingReadyToStart() = 0;
    virtual void RecordingStarted() = 0;
    virtual void RecordingCompleted() = 0;
    virtual void CreatePreallocFileStarted() = 0;
    virtual void CreatePreallocFileProgress(int percent) = 0;
    // `success` false: the file could not be reserved (a Log event says why); none is left.
    virtual void CreatePreallocFileCompleted(bool success) = 0;
    virtual void CopyPreallocDataStarted() = 0;
    virtual void CopyPreallocDataProgress(int percent) = 0;
    virtual void CopyPreallocDataCompleted() = 0;
    // While a recording shows itself over the video image: each frame it records.
    virtual void RecordingPreview(const FrameBitmap& frame) { (void)frame; }
    // Player.
    virtual void PlayerOpened() = 0;
    virtual void PlayerEndOfStream() = 0;
    virtual void PlayerBufferingData(bool started) = 0;
    // Re-encoding.
    virtual void ReencodingStarted() = 0;
    virtual void ReencodingProgress(int percent) = 0;
    virtual void ReencodingCompleted(bool success) = 0;
};

// One video component of the main window: a camera (camera 1 also plays files, records and
// re-encodes) over the video layer. The operations take effect as the scanner relies on: a
// device, size or input chosen is used at the next start of the preview; failures of a start
// come back as Log events, not as results.
class VideoComponent {
public:
    virtual ~VideoComponent() = default;

    virtual void SetEvents(VideoComponentEvents* events) = 0;

    // Devices, each list in index order; -1: none.
    virtual std::vector<std::string> VideoDeviceList() = 0;
    virtual int VideoDevice() = 0;
    virtual void SetVideoDevice(int index) = 0;
    virtual std::vector<std::string> VideoSizeList() = 0;
    virtual int VideoSizeIndex() = 0;
    virtual void SetVideoSize(int index) = 0;
    virtual std::vector<std::string> VideoInputList() = 0;
    virtual int VideoInputIndex() = 0;
    virtual void SelectVideoInput(int index) = 0;

    // The preview of the selected device, and what it delivers once started. A start that fails
    // says why through Log before StartPreview returns.
    virtual void StartPreview() = 0;
    virtual void EndPreview() = 0;
    virtual std::string VideoDeviceName() = 0;
    virtual int CurrentVideoWidth() = 0;
    virtual int CurrentVideoHeight() = 0;
    virtual bool VideoIsInterlaced() = 0;
    // Frame delivery: every frame through FrameCaptureCompleted while on. Switching it off also
    // drops the frames already on their way.
    virtual void SetFrameDelivery(bool on) = 0;

    virtual VideoPicture Picture() = 0;
    virtual void SetPicture(const VideoPicture& picture) = 0;
    virtual void ShowDeviceDialog(DeviceDialogKind kind) = 0;

    // Recording.
    virtual void SetRecordingFileName(const std::string& file) = 0;
    virtual void SetFrameGrabber(FrameGrabberMode mode) = 0;
    virtual void SetPreallocCapFile(const std::string& file, bool enabled, int sizeInMB) = 0;
    virtual void CreatePreallocatedFile() = 0;
    virtual void SetHoldRecording(bool hold) = 0;
    virtual void StartRecording() = 0;
    virtual void ContinueRecording() = 0;
    virtual void EndRecording() = 0;
    virtual int64_t DroppedFrames() = 0;
    // The recording shows itself over the video image while it runs.
    virtual void SetRecordingViewVisible(bool visible) = 0;

    // Player.
    virtual void SetPlayerFileName(const std::string& file) = 0;
    virtual void OpenPlayer() = 0;
    virtual double CurrentFrameRate() = 0;
    virtual std::string VideoCodecName() = 0;
    // Player frames are numbered from 1 to PlayerFrameCount(), as the player panel's slider
    // counts them; FrameProgress and SeekToFrame use those numbers, and so do a re-encoding's
    // start and stop frames (a start of 0: from the first frame).
    virtual int64_t PlayerFrameCount() = 0;
    virtual void PausePlayback() = 0;
    virtual void ResumePlayback() = 0;
    virtual void StopPlayback() = 0;
    virtual void StopAll() = 0;
    virtual void SeekToFrame(int64_t frame) = 0;
    // Delivers the frame at the player's position through FrameCaptureCompleted, running or
    // paused.
    virtual void CaptureCurrentFrame() = 0;

    // Re-encoding.
    virtual std::vector<std::string> VideoCompressorList() = 0;
    virtual void SelectVideoCompressor(int index) = 0;
    virtual void StartReencoding(const ReencodingRequest& request) = 0;
    virtual void EndReencoding() = 0;
};

} // namespace scanner
