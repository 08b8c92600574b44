// Measures the scanner's 3D preview on this machine's OpenGL: building a raw scan's preview,
// compiling it into the view's display list, and repainting it while it turns.
//
//   previewbench FILE.rsd [FRAMES]
//   previewbench idle FILE.rsd
//
// Run under xvfb-run for software OpenGL. Prints one line per measure, "<name>\t<value>":
// the road's time, the display list's compile time, then the repaint times (median and
// slowest) over FRAMES paints (10 without the argument), each finished with glFinish, after the
// first paint, which is printed apart.
//
// "idle" shows the preview in the view driven by its running repaint timer, as the main window
// drives it, on a panel the size of builderbench's, lets it settle with auto-rotate off and
// measures the process's CPU time while nothing changes (idle_cpu_cores, with the paints in that
// time), then the frames a second while the model turns (turning_fps).
#include <GL/gl.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include "bench/BenchArguments.h"
#include "common/MessageSink.h"
#include "scanner/app/msrPreviewView.h"
#include "scanner/preview/msrPreviewBuild.h"
#include "shared/gtSurfaceFormatPM.h"

using namespace common;
using namespace scanner;

namespace {

class StderrMessages : public MessageSink {
public:
    void ShowMessage(const std::string& text, MessageIcon) override
    {
        std::fprintf(stderr, "box: %s\n", text.c_str());
    }
    MessageAnswer AskYesNo(const std::string&) override { return MessageAnswer::No; }
    MessageAnswer AskYesNoCancel(const std::string&) override { return MessageAnswer::Cancel; }
};

class BenchHost : public PreviewHost {
public:
    BenchHost()
    {
        colors.Line = {0, 0, 0, 1, 0, 0};
        colors.Background = {0.2, 0.2, 0.4, 1, 0, 0};
        colors.Surface = {0.8, 0.7, 0.5, 1, 0.2, 0};
        colors.Guides = {1, 1, 0, 1, 0, 1};
    }
    void ShowStatus(int, const QString&) override {}
    void HandleAppException(const std::string& text) override
    {
        std::fprintf(stderr, "exception: %s\n", text.c_str());
    }
    const common::ColorSettingsRecord& ColorSettings() const override { return colors; }
    bool BackgroundGradientRemoved() const override { return colors.Background.Option != 0.0; }

    common::ColorSettingsRecord colors;
};

using Clock = std::chrono::steady_clock;

// The most paints FRAMES may ask for: far more than a stable median needs.
constexpr int32_t kMaxFrames = 100000;

double Milliseconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Counts the paints the panel receives.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int64_t paints = 0;
};

// Runs the event loop for `ms` milliseconds of wall time, asleep while nothing happens.
void RunEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct SpanMeasure {
    double cpuCores = 0;
    double paintsPerSecond = 0;
};

SpanMeasure MeasureSpan(const PaintCounter& counter, int ms)
{
    const int64_t paintsBefore = counter.paints;
    const double cpuBefore = ProcessCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    RunEvents(ms);
    const double seconds = static_cast<double>(wall.nsecsElapsed()) * 1e-9;
    return {(ProcessCpuSeconds() - cpuBefore) / seconds,
            static_cast<double>(counter.paints - paintsBefore) / seconds};
}

int RunIdle(const char* file)
{
    StderrMessages messages;
    BenchHost host;
    PreviewState state;
    ViewModeState scene;
    // The view sets its interval from the display, as in the main window.
    QTimer repaintTimer;
    ScannerStore store;
    // The client area of builderbench's window: both benches draw the same picture, a panel
    // of 1012 x 735.
    QWidget window;
    window.resize(1024, 807);
    auto* canvas = new QWidget(&window);
    canvas->setGeometry(6, 12, 1012, 759);
    TmsrPreviewView view(state, scene, store, host, messages, canvas, "", repaintTimer);
    QObject::connect(&repaintTimer, &QTimer::timeout, [&view] { view.RepaintTick(); });
    window.show();
    const Status made = view.InitGraphicsMode(window.size());
    if (!made.ok) {
        std::fprintf(stderr, "%s\n", made.message.c_str());
        return 1;
    }
    const Status built = ShowBox(messages, BuildFromScan(store, file, {}, state.measures));
    if (!built.ok) {
        std::fprintf(stderr, "%s\n", built.message.c_str());
        return 1;
    }
    std::printf("triangles\t%d\n", CountPreviewTriangles(store));
    std::printf("panel\t%d x %d\n", view.Panel()->width(), view.Panel()->height());
    view.ShowModel();
    scene.AutoRotateOn = false;
    PaintCounter counter;
    view.Panel()->installEventFilter(&counter);
    RunEvents(1500);

    const SpanMeasure idle = MeasureSpan(counter, 4000);
    std::printf("idle_cpu_cores\t%.3f\n", idle.cpuCores);
    std::printf("idle_paints_per_s\t%.1f\n", idle.paintsPerSecond);
    scene.AutoRotateOn = true;
    RunEvents(500);
    const double angleBefore = scene.AutoRotateAngle;
    const SpanMeasure turning = MeasureSpan(counter, 4000);
    std::printf("turning_fps\t%.1f\n", turning.paintsPerSecond);
    std::printf("turning_cpu_cores\t%.2f\n", turning.cpuCores);
    std::printf("turning_degrees_per_s\t%.1f\n", (scene.AutoRotateAngle - angleBefore) / 4.0);
    view.Panel()->removeEventFilter(&counter);
    view.ShutdownGL();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string usage = "usage: previewbench FILE.rsd [FRAMES]\n"
                              "       previewbench idle FILE.rsd";
    BenchArguments args;
    std::string error;
    if (!ParseBenchArguments(argc, argv, usage, args, error))
        return Fail(error);
    if (!CheckKnownOptions(args, {}, error))
        return Fail(error + "\n" + usage);
    // "idle FILE.rsd", or "FILE.rsd [FRAMES]": the file stands where the command would.
    const bool idleMode = args.command == "idle";
    if (idleMode ? args.positional.size() != 1 : args.positional.size() > 1)
        return Fail(usage);
    const std::string file = idleMode ? args.positional.front() : args.command;
    int32_t frames = 10;
    if (!idleMode && !args.positional.empty() &&
        !ParseInt(args.positional.front(), 1, kMaxFrames, frames))
        return Fail("FRAMES wants a whole number in 1 .. " + std::to_string(kMaxFrames) + "\n" +
                    usage);
    shared::SetDefaultSurfaceFormat();
    QApplication app(argc, argv);
    if (idleMode)
        return RunIdle(file.c_str());
    StderrMessages messages;
    BenchHost host;
    PreviewState state;
    ViewModeState scene;
    QTimer repaintTimer; // never started: the bench paints by hand
    ScannerStore store;
    QWidget window;
    window.resize(1280, 1000);
    auto* canvas = new QWidget(&window);
    canvas->setGeometry(6, 12, 1268, 952);
    TmsrPreviewView view(state, scene, store, host, messages, canvas, "", repaintTimer);
    window.show();
    const Status made = view.InitGraphicsMode(window.size());
    if (!made.ok) {
        std::fprintf(stderr, "%s\n", made.message.c_str());
        return 1;
    }
    view.RepaintTimer().stop();

    const Clock::time_point start = Clock::now();
    const Status built = ShowBox(messages, BuildFromScan(store, file, {}, state.measures));
    const Clock::time_point builtAt = Clock::now();
    if (!built.ok) {
        std::fprintf(stderr, "%s\n", built.message.c_str());
        return 1;
    }
    std::printf("triangles\t%d\n", CountPreviewTriangles(store));
    std::printf("road_ms\t%.1f\n", Milliseconds(start, builtAt));
    view.ShowModel();
    view.WithContext([] { glFinish(); });
    std::printf("compile_list_ms\t%.1f\n", Milliseconds(builtAt, Clock::now()));
    view.RepaintTimer().stop();

    std::vector<double> times;
    for (int k = 0; k < frames; ++k) {
        scene.AutoRotateAngle = k * 7.0;
        const Clock::time_point paintStart = Clock::now();
        view.WithContext([&view] {
            view.FormPaint();
            glFinish();
        });
        times.push_back(Milliseconds(paintStart, Clock::now()));
    }
    std::printf("triangles_drawn\t%lld\n", static_cast<long long>(view.GL().TrianglesDrawn));
    // The first paint also compiles the renderer's shaders for the model's state.
    std::printf("first_repaint_ms\t%.1f\n", times.front());
    times.erase(times.begin());
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        std::printf("repaint_median_ms\t%.1f\n", times[times.size() / 2]);
        std::printf("repaint_max_ms\t%.1f\n", times.back());
    }
    view.ShutdownGL();
    return 0;
}
