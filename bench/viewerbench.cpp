// viewerbench: measures the frame orbit viewer on generated frames.
//
//   viewerbench [--frames N] [--width W] [--height H] [--orbit-width W] [--orbit-height H]
//
// Writes N JPEG frames of W × H (default 400 of 1280 × 960, quality 90, every frame different)
// into a fresh temporary folder and prints one line per measure, "<name>\t<value>":
//   read_ms          counting and reading every frame file (what a load does per frame)
//   decode_ms        decoding one frame, the mean over all frames
//   window_load_ms   Open Scan Frames in the real main window, with its progress window and
//                    its two fixed 250 ms pauses
//   window_load_work_ms  the same without the pauses
// then loads 36 frames of the orbit size (default 1920 × 1080), zooms in three wheel steps and
// runs the auto-rotate tick with an immediate repaint:
//   tick_decode_ms, tick_zoom_ms, tick_paint_ms   the three parts of a tick, each by itself
//   tick_mean_ms, tick_max_ms   per whole tick, ticks paced 16 ms apart as by the timer
//   ticks_over_interval        how many ticks took longer than the interval
// Windows need a display; without DISPLAY the Qt "offscreen" platform stands in.
// The temporary folder is removed at the end. Bad arguments exit with status 2.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <QApplication>
#include <QTimer>

#include "bench/BenchArguments.h"
#include "common/MessageSink.h"
#include "common/qt/QtConvert.h"
#include "common/qt/StretchedImage.h"
#include "viewer/docDocumentsFormPM.h"
#include "viewer/kstFrameFolder.h"
#include "viewer/kstJpegCodec.h"
#include "viewer/kstMainFormPM.h"
#include "viewer/kstViewerServices.h"
#include "viewer/msrAboutFormPM.h"
#include "viewer/ppbProcessProgressBarFormPM.h"

using namespace common;

using namespace viewer;

namespace {

constexpr int kOrbitFrames = 36;
constexpr int kOrbitTicks = 200;

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A frame with texture everywhere (so the JPEG has real work to do) that differs per frame.
viewer::FrameBytes MakeFrame(int width, int height, int index)
{
    viewer::Bitmap24 picture = viewer::MakeBitmap24(width, height);
    uint32_t noise = 2463534242u + static_cast<uint32_t>(index) * 7919u;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = picture.pixels.data() + y * picture.stride;
        for (int x = 0; x < width; ++x) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            const int dx = x - width / 2 - index * 3;
            const int dy = y - height / 2;
            const bool object = dx * dx + dy * dy < (height / 3) * (height / 3);
            row[x * 3] = static_cast<uint8_t>((object ? 180 : 40) + (noise & 31));
            row[x * 3 + 1] = static_cast<uint8_t>((object ? 120 : 40) + ((noise >> 8) & 31));
            row[x * 3 + 2] = static_cast<uint8_t>((x + y + index) & 0xFF);
        }
    }
    Result<viewer::FrameBytes> jpeg = viewer::EncodeJpeg(viewer::RowsOf(picture), 90);
    return jpeg.value;
}

bool WriteFrames(const std::filesystem::path& folder, int count, int width, int height)
{
    std::filesystem::create_directories(folder);
    for (int i = 0; i < count; ++i)
        if (!viewer::WriteWholeFile(folder / viewer::FrameFileName(i, ".jpg"),
                                    MakeFrame(width, height, i))
                 .ok)
            return false;
    return true;
}

class SilentMessages : public MessageSink {
public:
    void ShowMessage(const std::string& text, MessageIcon) override
    {
        std::fprintf(stderr, "message: %s\n", text.c_str());
    }
    MessageAnswer AskYesNo(const std::string&) override { return MessageAnswer::No; }
    MessageAnswer AskYesNoCancel(const std::string&) override { return MessageAnswer::Cancel; }
};

class FolderAnswer : public ViewerDialogs {
public:
    std::optional<QString> ChooseFolder(QWidget*, const QString&, const QString&) override
    {
        return folder;
    }
    std::optional<SaveChoice> ChooseSaveFile(QWidget*, const SaveDialogSetup&) override
    {
        return std::nullopt;
    }
    QString folder;
};

// Really pauses, and counts the time spent pausing.
class CountingSleeper : public Sleeper {
public:
    void Sleep(int milliseconds) override
    {
        pausedMs += milliseconds;
        inner.Sleep(milliseconds);
    }
    ThreadSleeper inner;
    int pausedMs = 0;
};

class NoBrowser : public UrlOpener {
public:
    Status Open(const std::string&) override { return Status::Ok(); }
};

} // namespace

int main(int argc, char** argv)
{
    const std::string usage = "usage: viewerbench [--frames N] [--width W] [--height H] "
                              "[--orbit-width W] [--orbit-height H]";
    int32_t frames = 400, width = 1280, height = 960, orbitWidth = 1920, orbitHeight = 1080;
    const std::pair<const char*, int32_t*> options[] = {{"frames", &frames},
                                                        {"width", &width},
                                                        {"height", &height},
                                                        {"orbit-width", &orbitWidth},
                                                        {"orbit-height", &orbitHeight}};
    BenchArguments args;
    std::string error;
    if (!ParseBenchOptions(argc, argv, 1, args, error))
        return Fail(error + "\n" + usage);
    if (!args.positional.empty())
        return Fail(usage);
    std::vector<std::string_view> known;
    for (const auto& [name, value] : options)
        known.push_back(name);
    if (!CheckKnownOptions(args, known, error))
        return Fail(error + "\n" + usage);
    for (const auto& [name, value] : options) {
        if (!ReadIntOption(args, name, 1, 20000, *value, error))
            return Fail(error + "\n" + usage);
    }
    if (std::getenv("DISPLAY") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 0);

    std::string pattern = (std::filesystem::temp_directory_path() / "viewerbench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return 1;
    }
    const std::filesystem::path root = pattern;
    const std::filesystem::path folder = root / "frames";
    const std::filesystem::path orbitFolder = root / "orbit";
    int status = 0;
    if (!WriteFrames(folder, frames, width, height) ||
        !WriteFrames(orbitFolder, kOrbitFrames, orbitWidth, orbitHeight)) {
        std::fprintf(stderr, "cannot write the frames into %s\n", root.c_str());
        status = 1;
    }

    if (status == 0) {
        Clock::time_point start = Clock::now();
        const int count = viewer::CountFrameFiles(folder);
        std::vector<viewer::FrameBytes> bytes;
        for (int i = 0; i < count; ++i)
            bytes.push_back(viewer::ReadFrameFile(folder / viewer::FrameFileName(i, ".jpg")).value);
        std::printf("frames\t%d\nread_ms\t%.1f\n", count, MsSince(start));

        start = Clock::now();
        for (const viewer::FrameBytes& frame : bytes) {
            viewer::Bitmap24 decoded;
            if (!viewer::DecodeJpeg(frame, "frame", decoded).ok || decoded.width != width)
                status = 1;
        }
        std::printf("decode_ms\t%.2f\n", MsSince(start) / std::max(count, 1));

        QApplication app(argc, argv);
        SilentMessages messages;
        FolderAnswer dialogs;
        CountingSleeper sleeper;
        NoBrowser urls;
        ViewerServices services{&messages, &dialogs, &sleeper, &urls};
        TkstMainForm form(services);
        TppbProcessProgressBarForm progress;
        TmsrAboutForm about(messages, urls);
        TdocDocumentsForm documents;
        form.SetCompanionWindows(&progress, &about, &documents);
        form.resize(1920, 1200);
        form.show();
        QApplication::processEvents();

        dialogs.folder = PathToQString(folder);
        start = Clock::now();
        form.OpenScanFrames1Click();
        const double loadMs = MsSince(start);
        if (!form.FramesLoaded || form.LastFrameIndex != frames - 1)
            status = 1;
        std::printf("window_load_ms\t%.1f\nwindow_load_work_ms\t%.1f\n", loadMs,
                    loadMs - sleeper.pausedMs);

        dialogs.folder = PathToQString(orbitFolder);
        form.OpenScanFrames1Click();
        form.Timer1->stop(); // ticks are driven here, one after another
        for (int step = 0; step < 3; ++step)
            form.FormMouseWheel(120);
        form.Timer1->stop();
        // The parts of a tick, each by itself.
        double decodeMs = 0.0, renderMs = 0.0, paintMs = 0.0;
        for (int tick = 0; tick < kOrbitTicks; ++tick) {
            start = Clock::now();
            form.DecodeFrame(tick % kOrbitFrames);
            decodeMs += MsSince(start);
            start = Clock::now();
            form.RenderZoomedFrame();
            renderMs += MsSince(start);
            start = Clock::now();
            form.Image1->repaint();
            paintMs += MsSince(start);
        }
        std::printf("tick_decode_ms\t%.2f\ntick_zoom_ms\t%.2f\ntick_paint_ms\t%.2f\n",
                    decodeMs / kOrbitTicks, renderMs / kOrbitTicks, paintMs / kOrbitTicks);
        // Whole ticks at the timer's pace: each tick starts 16 ms after the one before, and the
        // time between is idle, as in the event loop.
        const auto interval = std::chrono::milliseconds(form.Timer1->interval());
        double total = 0.0, worst = 0.0;
        int late = 0;
        double tickOnlyMs = 0.0;
        Clock::time_point next = Clock::now();
        for (int tick = 0; tick < kOrbitTicks; ++tick) {
            std::this_thread::sleep_until(next);
            start = Clock::now();
            next = start + interval;
            form.Timer1Timer();
            tickOnlyMs += MsSince(start);
            form.Image1->repaint();
            const double ms = MsSince(start);
            total += ms;
            worst = std::max(worst, ms);
            late += ms > static_cast<double>(interval.count());
        }
        if (form.Image1->Picture().width() != orbitWidth)
            status = 1;
        std::printf("orbit_frame\t%dx%d zoom %d\ntick_mean_ms\t%.2f\ntick_max_ms\t%.2f\n"
                    "ticks_over_interval\t%d of %d\ntick_handler_mean_ms\t%.2f\n",
                    orbitWidth, orbitHeight, form.ZoomWidth, total / kOrbitTicks, worst, late,
                    kOrbitTicks, tickOnlyMs / kOrbitTicks);
    }

    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    if (status != 0)
        std::fprintf(stderr, "a measure gave a wrong result\n");
    return status;
}
