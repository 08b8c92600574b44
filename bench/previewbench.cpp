// Measures the scanner's 3D preview on this machine's OpenGL: building a raw scan's preview,
// compiling it into the view's display list, and repainting it while it turns.
//
//   previewbench FILE.rsd [FRAMES]
//
// Run under xvfb-run for software OpenGL. Prints one line per measure, "<name>\t<value>":
// the road's time, the display list's compile time, then the repaint times (median and
// slowest) over FRAMES paints (10 without the argument), each finished with glFinish, after the
// first paint, which is printed apart.
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QApplication>
#include <QWidget>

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

double Milliseconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: previewbench FILE.rsd [FRAMES]\n");
        return 2;
    }
    const int frames = argc == 3 ? std::max(std::atoi(argv[2]), 1) : 10;
    shared::SetDefaultSurfaceFormat();
    QApplication app(argc, argv);
    StderrMessages messages;
    BenchHost host;
    PreviewState state;
    ScannerState scene;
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
    const Status built = BuildFromScan(store, argv[1], messages, {}, state.measures);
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
