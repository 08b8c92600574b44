// videobench seek [--width W] [--height H] [--frames N] [--grabs G] [--quality Q] [--wmv yes]
//
// Writes an N-frame Motion-JPEG AVI of W x H (default 1280 x 960, 300 frames, JPEG quality 85, as
// the recorder writes) into a temporary folder, then grabs G (default 200) frames at random numbers
// through the player, as the scanner's player-fed session and the player panel's slider do. Prints
// the clip's size, the slowest grab, and last "seek_ms", the mean milliseconds of a grab. With
// --wmv, the clip is also transcoded to WMV and grabbed from ("seek_wmv_ms").

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <string>
#include <system_error>

#include "bench/BenchArguments.h"
#include "platform/video/MjpegAvi.h"
#include "platform/video/VideoPlayer.h"
#include "platform/video/VideoTranscoder.h"
#include "scanner/acquisition/compute/msrFrameBitmap.h"

namespace {

namespace fs = std::filesystem;

// A frame with detail a camera picture has (gradients, a moving pattern, grain), so the JPEG
// frames are of a realistic size.
scanner::FrameBitmap DetailedFrame(int width, int height, int number)
{
    scanner::FrameBitmap frame = scanner::MakeFrame(width, height);
    uint32_t grain = 12345u + static_cast<uint32_t>(number);
    for (int y = 0; y < height; ++y) {
        uint8_t* pixel = frame.Row(y);
        for (int x = 0; x < width; ++x, pixel += 3) {
            grain = grain * 1664525u + 1013904223u;
            const int stripe = ((x + 4 * number) / 16 + y / 16) % 2 == 0 ? 40 : 0;
            const int noise = static_cast<int>(grain >> 28);
            pixel[0] = static_cast<uint8_t>(std::min(255, x * 255 / width / 2 + stripe + noise));
            pixel[1] = static_cast<uint8_t>(std::min(255, y * 255 / height / 2 + stripe + noise));
            pixel[2] = static_cast<uint8_t>(std::min(255, 90 + stripe + noise));
        }
    }
    return frame;
}

void WriteFrame(const fs::path& folder, int width, int height, int number)
{
    std::ofstream out(platform::SeriesFramePath(folder, number, ".bmp"), std::ios::binary);
    out << scanner::EncodeBmp(DetailedFrame(width, height, number));
}

// The writer reads the series up to its first gap; each frame's bitmap is made when the one
// before it was written and removed after, so only two are ever on disk.
bool WriteClip(const fs::path& folder, const fs::path& clip, int width, int height, int frames,
               int quality)
{
    WriteFrame(folder, width, height, 0);
    platform::MjpegAviSettings settings;
    settings.frameRate = 30;
    settings.quality = quality;
    const common::Result<int> written =
        platform::WriteMjpegAvi(folder, ".bmp", clip, settings, [&](int number) {
            std::error_code ec;
            fs::remove(platform::SeriesFramePath(folder, number, ".bmp"), ec);
            if (number + 1 < frames)
                WriteFrame(folder, width, height, number + 1);
            return number + 1 < frames;
        });
    if (!written.status.ok)
        std::fprintf(stderr, "%s\n", written.status.message.c_str());
    return written.status.ok && written.value == frames;
}

// Mean and slowest milliseconds of `grabs` grabs at random frame numbers; false on a failed grab.
bool TimeGrabs(const fs::path& clip, int grabs, double& mean, double& slowest)
{
    platform::VideoPlayer player;
    if (const common::Status status = player.Open(clip); !status.ok) {
        std::fprintf(stderr, "%s\n", status.message.c_str());
        return false;
    }
    const int64_t frames = player.Info().frameCount;
    std::mt19937 random(2024);
    std::uniform_int_distribution<int64_t> pick(0, frames - 1);
    (void)player.GrabFrame(pick(random)); // the first grab sets up the decoder and converter
    double total = 0;
    slowest = 0;
    for (int i = 0; i < grabs; ++i) {
        const int64_t number = pick(random);
        const auto start = std::chrono::steady_clock::now();
        const common::Result<platform::VideoFrame> frame = player.GrabFrame(number);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        if (!frame.status.ok || frame.value.number != number) {
            std::fprintf(stderr, "grab of frame %lld failed: %s\n", static_cast<long long>(number),
                         frame.status.message.c_str());
            return false;
        }
        total += ms;
        slowest = std::max(slowest, ms);
    }
    mean = total / grabs;
    return true;
}

// The clip re-encoded as the transcoder does; false when that fails.
bool Transcode(const fs::path& clip, const fs::path& wmv)
{
    std::promise<common::Status> done;
    platform::TranscodeCallbacks callbacks;
    callbacks.completed = [&](common::Status status) { done.set_value(status); };
    platform::VideoTranscoder transcoder;
    common::Status status = transcoder.Start({clip, wmv, 0, -1}, callbacks);
    if (status.ok)
        status = done.get_future().get();
    if (!status.ok)
        std::fprintf(stderr, "%s\n", status.message.c_str());
    return status.ok;
}

int Measure(const fs::path& clip, int grabs, bool wmv)
{
    double mean = 0, slowest = 0, wmvMean = 0, wmvSlowest = 0;
    if (!TimeGrabs(clip, grabs, mean, slowest))
        return Fail("cannot grab frames of the clip");
    if (wmv) {
        const fs::path wmvClip = fs::path(clip).replace_extension(".wmv");
        if (!Transcode(clip, wmvClip) || !TimeGrabs(wmvClip, grabs, wmvMean, wmvSlowest))
            return Fail("cannot grab frames of the transcoded clip");
        std::printf("seek_wmv_ms_max\t%.3f\n", wmvSlowest);
        std::printf("seek_wmv_ms\t%.3f\n", wmvMean);
    }
    std::printf("file_mb\t%.1f\n", static_cast<double>(fs::file_size(clip)) / 1e6);
    std::printf("seek_ms_max\t%.3f\n", slowest);
    std::printf("seek_ms\t%.3f\n", mean);
    return 0;
}

} // namespace

int RunVideoBenchSeek(int argc, char** argv)
{
    BenchArguments args;
    std::string error;
    if (!ParseBenchArguments(argc, argv, "", args, error))
        return Fail(error);
    int32_t width = 1280, height = 960, frames = 300, grabs = 200, quality = 85;
    if (!ReadIntOption(args, "width", 16, 16384, width, error) ||
        !ReadIntOption(args, "height", 16, 16384, height, error) ||
        !ReadIntOption(args, "frames", 1, 100000, frames, error) ||
        !ReadIntOption(args, "grabs", 1, 1000000, grabs, error) ||
        !ReadIntOption(args, "quality", 25, 100, quality, error))
        return Fail(error + "\nusage: videobench seek [--width W] [--height H] [--frames N] "
                            "[--grabs G] [--quality Q] [--wmv yes]");
    std::string pattern = (fs::temp_directory_path() / "videobench-seek-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        return Fail("cannot make a temporary folder");
    const fs::path folder = pattern;
    int result = 0;
    if (!WriteClip(folder, folder / "clip.avi", width, height, frames, quality))
        result = Fail("cannot write the clip");
    else
        result = Measure(folder / "clip.avi", grabs, args.Option("wmv") != nullptr);
    std::error_code ec;
    fs::remove_all(folder, ec);
    return result;
}
