// videobench live [--width W] [--height H] [--frames N]
//
// The scanner's live display path on one core: a camera's YUYV frame converted to the layer's
// rows (on the capture thread), then taken as the current frame, turned, folded or combined
// with camera 2's, marked with the area of interest and made into the picture the window shows
// (on the window's thread). Prints the median milliseconds a frame of the conversion and of each
// way of showing, then live_ms_per_frame: the conversion and the slowest way together.
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchArguments.h"
#include "common/MessageSink.h"
#include "common/qt/StretchedImage.h"
#include "platform/video/CameraPixels.h"
#include "scanner/acquisition/video/msrLiveVideo.h"
#include "scanner/acquisition/video/msrVideoComponent.h"

using namespace scanner;

namespace {

class NoMessages : public common::MessageSink {
public:
    void ShowMessage(const std::string&, common::MessageIcon) override {}
    common::MessageAnswer AskYesNo(const std::string&) override
    {
        return common::MessageAnswer::No;
    }
    common::MessageAnswer AskYesNoCancel(const std::string&) override
    {
        return common::MessageAnswer::Cancel;
    }
};

// Shows each picture as the window does: a copy into the video image's own picture. Nothing
// else of the screen or the other units is reached while frames arrive.
class BenchHost : public LiveVideoScreen, public LiveVideoPeers, public CapturedFrameSink {
public:
    void ShowVideoImage(const DisplayPicture& picture) override
    {
        if (getenv("NOCOPY") == nullptr)
            shown.CopyPicture(picture.pixels.data(), picture.width, picture.height);
    }
    void ClosePlayer() override {}
    void FreePreviewModel() override {}
    void ToggleCapturePanel() override {}
    void ToggleFoldVideo() override {}
    void RefreshDeviceLists() override {}
    void CaptureFrame(FrameBitmap&) override {}

    common::StretchedImage shown;
};

// The live path never asks the components anything while frames arrive.
class NoComponent : public VideoComponent {
public:
    void SetEvents(VideoComponentEvents*) override {}
    std::vector<std::string> VideoDeviceList() override { return {}; }
    int VideoDevice() override { return -1; }
    void SetVideoDevice(int) override {}
    std::vector<std::string> VideoSizeList() override { return {}; }
    int VideoSizeIndex() override { return -1; }
    void SetVideoSize(int) override {}
    std::vector<std::string> VideoInputList() override { return {}; }
    int VideoInputIndex() override { return -1; }
    void SelectVideoInput(int) override {}
    void StartPreview() override {}
    void EndPreview() override {}
    std::string VideoDeviceName() override { return {}; }
    int CurrentVideoWidth() override { return 0; }
    int CurrentVideoHeight() override { return 0; }
    bool VideoIsInterlaced() override { return false; }
    void SetFrameDelivery(bool) override {}
    VideoPicture Picture() override { return {}; }
    void SetPicture(const VideoPicture&) override {}
    void ShowDeviceDialog(DeviceDialogKind) override {}
    void SetRecordingFileName(const std::string&) override {}
    void SetFrameGrabber(FrameGrabberMode) override {}
    void SetPreallocCapFile(const std::string&, bool, int) override {}
    void CreatePreallocatedFile() override {}
    void SetHoldRecording(bool) override {}
    void StartRecording() override {}
    void ContinueRecording() override {}
    void EndRecording() override {}
    int64_t DroppedFrames() override { return 0; }
    void SetRecordingViewVisible(bool) override {}
    void SetPlayerFileName(const std::string&) override {}
    void OpenPlayer() override {}
    double CurrentFrameRate() override { return 0; }
    std::string VideoCodecName() override { return {}; }
    int64_t PlayerFrameCount() override { return 0; }
    void PausePlayback() override {}
    void ResumePlayback() override {}
    void StopPlayback() override {}
    void StopAll() override {}
    void SeekToFrame(int64_t) override {}
    void CaptureCurrentFrame() override {}
    std::vector<std::string> VideoCompressorList() override { return {}; }
    void SelectVideoCompressor(int) override {}
    void StartReencoding(const ReencodingRequest&) override {}
    void EndReencoding() override {}
};

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The median of the times of single frames: what a frame costs, not what other programs on the
// machine took from this one meanwhile.
double Median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times.empty() ? 0.0 : times[times.size() / 2];
}

// A frame with a bright vertical line, as a laser frame looks.
FrameBitmap LaserFrame(int width, int height, int column)
{
    FrameBitmap frame = MakeFrame(width, height);
    for (int y = 0; y < height; ++y)
        SetPixel(frame.Row(y) + 3 * std::clamp(column, 0, width - 1), 250, 40, 30);
    return frame;
}

// The time to convert a camera's YUYV frame into the layer's rows: into a new frame each time,
// as the camera hands each frame on.
double ConversionMilliseconds(int width, int height, int frames)
{
    std::vector<uint8_t> yuyv(static_cast<std::size_t>(width) * height * 2);
    for (std::size_t i = 0; i < yuyv.size(); ++i)
        yuyv[i] = static_cast<uint8_t>(i * 7);
    std::vector<double> times;
    for (int n = 0; n < frames; ++n) {
        const Clock::time_point start = Clock::now();
        platform::VideoFrame frame;
        platform::ConvertYuyvToBgr(yuyv.data(), width, height, static_cast<std::size_t>(width) * 2,
                                   frame);
        times.push_back(MillisecondsSince(start));
    }
    return Median(times);
}

struct Way {
    const char* name;
    VideoRotation rotation;
    bool fold;
    bool secondCamera;
    bool overlay;
};

} // namespace

int RunVideoBenchLive(int argc, char** argv)
{
    // The video image is a real widget; it needs an application, not a screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int appArgc = 1;
    QApplication app(appArgc, argv);
    BenchArguments args;
    std::string error;
    int32_t width = 1280, height = 960, frames = 100;
    if (!ParseBenchArguments(argc, argv, "", args, error) ||
        !ReadIntOption(args, "width", 16, 8192, width, error) ||
        !ReadIntOption(args, "height", 16, 8192, height, error) ||
        !ReadIntOption(args, "frames", 16, 8192, frames, error))
        return Fail(error);

    const Way ways[] = {
        {"plain", VideoRotation::None, false, false, false},
        {"overlay", VideoRotation::None, false, false, true},
        {"fold", VideoRotation::None, true, false, true},
        {"combine", VideoRotation::None, false, true, true},
        {"rotate", VideoRotation::CW, false, false, true},
    };
    std::vector<FrameBitmap> source;
    for (int k = 0; k < 8; ++k)
        source.push_back(LaserFrame(width, height, width / 4 + 37 * k));
    double slowest = 0;
    for (const Way& way : ways) {
        ScannerState state;
        state.video.LiveVideoOn = true;
        state.video.FoldVideoOn = way.fold;
        state.video.SecondCameraOn = way.secondCamera;
        LiveVideoFrames bitmaps;
        bitmaps.Camera2Frame = LaserFrame(width, height, width / 2);
        state.video.Rotation = way.rotation;
        state.AoiWindow.area = {width / 8, width - width / 8, height / 8, height - height / 8,
                                way.overlay};
        BenchHost host;
        NoMessages messages;
        NoComponent camera1, camera2;
        LiveVideo live(state.video, state.session, state.view, state.AoiWindow, bitmaps, host,
                       camera1, camera2, host, host, messages);
        // The layer hands over frames it owns; the copy made here stands for that and is not
        // timed.
        std::vector<double> times;
        for (int n = 0; n < frames; ++n) {
            FrameBitmap frame = source[static_cast<std::size_t>(n) % source.size()];
            const Clock::time_point start = Clock::now();
            live.Camera1Frame(std::move(frame), true);
            times.push_back(MillisecondsSince(start));
        }
        const double ms = Median(times);
        std::printf("%s_ms_per_frame\t%.2f\n", way.name, ms);
        slowest = std::max(slowest, ms);
    }
    const double convert = ConversionMilliseconds(width, height, frames);
    std::printf("convert_ms_per_frame\t%.2f\n", convert);
    std::printf("live_ms_per_frame\t%.2f\n", convert + slowest);
    return 0;
}
