#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QObject>

#include "platform/video/CameraSource.h"
#include "platform/video/VideoDeviceWatcher.h"
#include "platform/video/VideoPlayer.h"
#include "platform/video/VideoRecorder.h"
#include "platform/video/VideoTranscoder.h"
#include "scanner/acquisition/video/msrVideoComponent.h"

namespace scanner {

// Applies the picture settings to a frame in place, on the thread that captured it.
using FrameAdjuster = std::function<void(const VideoPicture& picture, platform::VideoFrame& frame)>;

// What a component has besides its camera: camera 1's also plays, records and re-encodes files.
struct VideoGrabberParts {
    bool files = false;
    platform::PlaybackClock* clock = nullptr; // null: the system's
};

// One video component of the scanner's main window over the video layer: a camera source
// (a capture device, or the simulated turntable camera), and for camera 1 a player, a recorder
// and a transcoder.
//
// Frames are captured on the source's own thread, adjusted there, and reach the window through
// the event loop. Each one carries the delivery generation it was captured in: switching
// delivery off, or stopping the preview, starts a new generation, so a frame already on its way
// is dropped on arrival instead of landing in bitmaps the window has freed. At most a few frames
// are on their way at once; a window that cannot keep up sees the newest ones, not a backlog.
class VideoGrabber : public QObject, public VideoComponent {
    Q_OBJECT
public:
    VideoGrabber(platform::CameraSource& camera, FrameAdjuster adjust, VideoGrabberParts parts = {},
                 QObject* parent = nullptr);
    ~VideoGrabber() override;

    void SetEvents(VideoComponentEvents* events) override;

    std::vector<std::string> VideoDeviceList() override;
    int VideoDevice() override;
    void SetVideoDevice(int index) override;
    std::vector<std::string> VideoSizeList() override;
    int VideoSizeIndex() override;
    void SetVideoSize(int index) override;
    std::vector<std::string> VideoInputList() override;
    int VideoInputIndex() override;
    void SelectVideoInput(int index) override;

    void StartPreview() override;
    void EndPreview() override;
    std::string VideoDeviceName() override;
    int CurrentVideoWidth() override;
    int CurrentVideoHeight() override;
    bool VideoIsInterlaced() override;
    void SetFrameDelivery(bool on) override;

    VideoPicture Picture() override;
    void SetPicture(const VideoPicture& picture) override;
    void ShowDeviceDialog(DeviceDialogKind kind) override;

    void SetRecordingFileName(const std::string& file) override;
    void SetFrameGrabber(FrameGrabberMode mode) override;
    void SetPreallocCapFile(const std::string& file, bool enabled, int sizeInMB) override;
    void CreatePreallocatedFile() override;
    void SetHoldRecording(bool hold) override;
    void StartRecording() override;
    void ContinueRecording() override;
    void EndRecording() override;
    int64_t DroppedFrames() override;
    void SetRecordingViewVisible(bool visible) override;

    void SetPlayerFileName(const std::string& file) override;
    void OpenPlayer() override;
    double CurrentFrameRate() override;
    std::string VideoCodecName() override;
    int64_t PlayerFrameCount() override;
    void PausePlayback() override;
    void ResumePlayback() override;
    void StopPlayback() override;
    void StopAll() override;
    void SeekToFrame(int64_t frame) override;
    void CaptureCurrentFrame() override;

    std::vector<std::string> VideoCompressorList() override;
    void SelectVideoCompressor(int index) override;
    void StartReencoding(const ReencodingRequest& request) override;
    void EndReencoding() override;

    // Frames on their way to the window at most; later ones are dropped until one arrives.
    static constexpr int kFramesInFlight = 2;

    // Frames captured while delivery was on but dropped because the window was behind.
    int64_t DisplayFramesDropped() const { return m_displayDropped.load(); }

    // The text of a size in the size list ("640 x 480").
    static std::string SizeText(const platform::VideoSize& size);

    // Shows the camera's settings dialog (Standard, Advanced) or the compressor's; without one
    // the request only says so in the log.
    void SetDeviceDialog(std::function<void(DeviceDialogKind kind)> show);
    // Tells the window of capture devices plugged into or out of `folder` ("/dev").
    common::Status WatchDevices(const std::filesystem::path& folder);
    platform::CameraSource& Camera() { return m_camera; }

private:
    void OnCaptured(platform::VideoFrame&& frame);
    void Arrive(uint64_t generation, const std::shared_ptr<platform::VideoFrame>& frame);
    void Post(std::function<void()> call);
    void PostLog(const std::string& severity, const std::string& message);
    const platform::CameraDevice* SelectedDevice() const;
    void KeepStreamedSize();
    bool HasFiles(const char* what);
    void StartPlaying();
    void OnRecorderCopy(platform::CopyStage stage, int percent);
    void OnDeviceChange(bool arrival, const std::string& path);

    platform::CameraSource& m_camera;
    FrameAdjuster m_adjust;
    VideoComponentEvents* m_events = nullptr;

    std::vector<platform::CameraDevice> m_devices;
    int m_device = -1;
    int m_size = -1;
    int m_input = -1;

    std::atomic<bool> m_delivery{false};
    std::atomic<uint64_t> m_generation{0};
    std::atomic<int> m_inFlight{0};
    std::atomic<int64_t> m_displayDropped{0};

    std::mutex m_pictureLock;
    VideoPicture m_picture; // read by the capture thread under m_pictureLock

    std::function<void(DeviceDialogKind)> m_showDialog;
    std::unique_ptr<platform::VideoDeviceWatcher> m_watcher;

    // Player.
    std::unique_ptr<platform::VideoPlayer> m_player;
    std::string m_playerFile;
    bool m_playerOpen = false;
    int64_t m_seek = 0;

    // Recording.
    std::unique_ptr<platform::VideoRecorder> m_recorder;
    std::string m_recordingFile;
    std::string m_captureFile;
    bool m_captureEnabled = false;
    int m_captureMegabytes = 512;
    bool m_holdRecording = true;
    FrameGrabberMode m_grabberMode = FrameGrabberMode::CaptureStream;
    std::atomic<bool> m_recordingLive{false};                      // frames go to the recorder
    std::atomic<bool> m_recordingView{false};                      // the recording shows its frames
    std::vector<std::pair<platform::CopyStage, int>> m_copyStages; // reported during End()
    std::jthread m_reservation;

    // Re-encoding; a run the window stopped is not reported as a failure.
    std::unique_ptr<platform::VideoTranscoder> m_transcoder;
    std::atomic<bool> m_transcodeStopped{false};
};

} // namespace scanner
