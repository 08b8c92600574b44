// videobench record [--width W] [--height H] [--fps F] [--seconds S] [--quality Q]
//         [--capture-mb M] [--out FILE.avi] [--simulated yes]
//
// Records S seconds (60) of W x H (1280 x 960) synthetic camera frames at F (30) frames per
// second, pushed at the camera's pace from a thread of their own, as the camera does. With
// --capture-mb the recording goes through a capture file of M MiB reserved first, and is
// copied out at the end. With --simulated yes the frames come from the simulated turntable
// camera (lamp and laser on, the table turning) on its own paced thread instead of being drawn.
// Without --out the clip goes to a temporary folder, removed after.
// Prints the frames pushed and written, the time End() took, the clip's size, and
// "dropped_frames" last (the target is 0). A disk that fills up during the clip fails the run,
// naming the clip, after those lines.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "bench/BenchArguments.h"
#include "platform/video/VideoRecorder.h"
#include "scanner/rigsim/SimulatedCamera.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct RecordSettings {
    int32_t width = 1280;
    int32_t height = 960;
    int32_t fps = 30;
    int32_t seconds = 60;
    int32_t quality = 85;
    int32_t captureMiB = 0;
    bool simulated = false; // frames from the simulated turntable camera instead of drawn ones
    std::string out;
};

bool ReadSettings(const BenchArguments& args, RecordSettings& s, std::string& error)
{
    if (const std::string* out = args.Option("out"))
        s.out = *out;
    // "--simulated" takes no value on the benches' command line; the "yes" written after it
    // stands alone and changes nothing.
    s.simulated = args.Option("simulated") != nullptr;
    return ReadIntOption(args, "width", 16, 8192, s.width, error) &&
           ReadIntOption(args, "height", 16, 8192, s.height, error) &&
           ReadIntOption(args, "fps", 1, 60, s.fps, error) &&
           ReadIntOption(args, "seconds", 1, 3600, s.seconds, error) &&
           ReadIntOption(args, "quality", 25, 100, s.quality, error) &&
           ReadIntOption(args, "capture-mb", 0, 65536, s.captureMiB, error);
}

// A camera-like picture: a soft gradient with a little sensor noise.
platform::VideoFrame Background(int32_t width, int32_t height)
{
    platform::VideoFrame frame = platform::MakeVideoFrame(width, height);
    uint32_t state = 1;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = frame.Row(y);
        for (int32_t x = 0; x < width * 3; ++x) {
            state = state * 1664525u + 1013904223u;
            const int noise = static_cast<int>(state >> 27); // 0 .. 31
            row[x] = static_cast<uint8_t>((x / 3 * 160 / width + y * 80 / height) + noise);
        }
    }
    return frame;
}

// The background with a bright block that crosses the picture once every two seconds.
void DrawMovingFrame(const platform::VideoFrame& background, int64_t n, int32_t fps,
                     platform::VideoFrame& frame)
{
    frame.pixels = background.pixels;
    const int32_t side = std::max(8, frame.height / 4);
    const int64_t span = std::max(1, frame.width - side);
    const auto left = static_cast<int32_t>(n * span / (2 * fps) % span);
    for (int32_t y = frame.height / 3; y < frame.height / 3 + side && y < frame.height; ++y)
        std::fill_n(frame.Row(y) + left * 3, side * 3, uint8_t{230});
    frame.number = n;
    frame.seconds = static_cast<double>(n) / fps;
}

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Print(const char* name, double value)
{
    std::printf("%s\t%.1f\n", name, value);
}

// Pushes the frames at the camera's pace from a thread of its own; returns the frames pushed.
int64_t PushAtPace(platform::VideoRecorder& recorder, const RecordSettings& s)
{
    const platform::VideoFrame background = Background(s.width, s.height);
    const int64_t total = int64_t{s.seconds} * s.fps;
    int64_t pushed = 0;
    std::thread camera([&] {
        platform::VideoFrame frame = platform::MakeVideoFrame(s.width, s.height);
        const Clock::time_point start = Clock::now();
        for (int64_t n = 0; n < total; ++n) {
            std::this_thread::sleep_until(start + std::chrono::microseconds(n * 1000000 / s.fps));
            DrawMovingFrame(background, n, s.fps, frame);
            pushed += recorder.PushFrame(frame) ? 1 : 0;
        }
    });
    camera.join();
    return pushed;
}

// Films the simulated turntable, lamp and laser on and the table turning, for the recording's
// length, every frame going to the recorder from the camera's own thread; returns the frames
// pushed, or -1 when the camera has no such size.
int64_t PushFromSimulatedCamera(platform::VideoRecorder& recorder, const RecordSettings& s)
{
    const Clock::time_point start = Clock::now();
    scanner::SimulatedCameraSetup setup;
    setup.framesPerSecond = s.fps;
    scanner::SimulatedCamera camera(
        [start] {
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            return scanner::TurntablePose{seconds * 12.0, true, true};
        },
        setup);
    platform::CameraRequest request;
    const std::vector<platform::VideoSize> sizes = camera.Devices().at(0).sizes;
    for (std::size_t i = 0; i < sizes.size(); ++i)
        if (sizes[i] == platform::VideoSize{s.width, s.height})
            request.size = static_cast<int>(i);
    if (request.size < 0)
        return -1;
    std::atomic<int64_t> pushed{0};
    platform::CameraCallbacks callbacks;
    callbacks.frame = [&](platform::VideoFrame&& frame) {
        pushed += recorder.PushFrame(frame) ? 1 : 0;
    };
    if (!camera.Start(request, std::move(callbacks)).ok)
        return -1;
    std::this_thread::sleep_for(std::chrono::seconds(s.seconds));
    camera.Stop();
    return pushed.load();
}

int Record(const RecordSettings& s, const fs::path& folder)
{
    platform::RecordingRequest request;
    request.target = s.out.empty() ? folder / "record.avi" : fs::path(s.out);
    request.width = s.width;
    request.height = s.height;
    request.frameRate = s.fps;
    request.quality = s.quality;
    if (s.captureMiB > 0) {
        request.captureFile = folder / "raf";
        const Clock::time_point start = Clock::now();
        const common::Status reserved =
            platform::ReserveCaptureFile(request.captureFile, s.captureMiB);
        if (!reserved.ok)
            return Fail(reserved.message);
        Print("reserve_ms", MillisecondsSince(start));
    }
    platform::VideoRecorder recorder;
    common::Status status = recorder.Prepare(request);
    if (status.ok)
        status = recorder.Start();
    if (!status.ok)
        return Fail(status.message);
    const Clock::time_point recording = Clock::now();
    const int64_t pushed =
        s.simulated ? PushFromSimulatedCamera(recorder, s) : PushAtPace(recorder, s);
    if (pushed < 0)
        return Fail("the simulated camera films 640 x 480, 800 x 600, 1280 x 960 or 320 x 240");
    Print("record_s", MillisecondsSince(recording) / 1000);
    const Clock::time_point ending = Clock::now();
    const common::Result<platform::RecordingSummary> ended = recorder.End();
    if (!ended.status.ok)
        return Fail(ended.status.message);
    Print("end_ms", MillisecondsSince(ending));
    std::error_code ec;
    Print("file_mb", static_cast<double>(fs::file_size(request.target, ec)) / (1024.0 * 1024.0));
    Print("frames_pushed", static_cast<double>(pushed));
    Print("frames_written", static_cast<double>(ended.value.framesWritten));
    Print("dropped_frames", static_cast<double>(ended.value.droppedFrames));
    // A clip cut short is no measurement of a whole recording.
    if (ended.value.diskFull)
        return Fail("no space left on the disk of " + request.target.string() +
                    ": the clip stopped after " + std::to_string(ended.value.framesWritten) +
                    " of " + std::to_string(pushed) + " frames");
    return ended.value.framesWritten > 0 ? 0 : 1;
}

} // namespace

int RunVideoBenchRecord(int argc, char** argv)
{
    BenchArguments args;
    std::string error;
    RecordSettings settings;
    if (!ParseBenchArguments(argc, argv, "", args, error) || !ReadSettings(args, settings, error))
        return Fail(error);
    std::string pattern = (fs::temp_directory_path() / "videobench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        return Fail("cannot make a temporary folder");
    const int status = Record(settings, pattern);
    std::error_code ec;
    fs::remove_all(pattern, ec);
    return status;
}
