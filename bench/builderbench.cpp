// Measures the builder's view on this machine's OpenGL: opening a raw scan to a model on screen
// (the command-line road, up to the first painted frame), turning a model, and what the shown
// model costs while nothing changes.
//
//   builderbench open FILE.rsd      time from the window's show to the first frame of the model
//   builderbench rotate FILE.rsd    frames per second while the model turns
//   builderbench idle FILE.rsd      processor cores the window takes with the model still
//                                   (idle_cpu_cores), then the frames per second its own timers
//                                   paint with auto-rotation on, each showing the model turned
//                                   further (autorotate_fps)
//
// The model is drawn with buffer objects unless "--mode N" (after the file) chooses render mode
// N of Rendering Preferences (0 immediate, 1 vertex arrays, 2 display list, 3 buffer objects).
// Run under xvfb-run for software OpenGL. Prints one line per measure. With BUILDERBENCH_STEPS
// set in the environment, every status text of the road and every paint is also printed to
// stderr with the time it came, so the open can be split into its steps.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QOpenGLWidget>
#include <QTimer>

#include <ctime>

#include "bench/BenchArguments.h"
#include "builder/app/dpDisplayPreferencesFormPM.h"
#include "builder/app/gtMainFormPM.h"
#include "builder/core_ui/ppbProcessProgressBarFormPM.h"
#include "common/DataRoot.h"

using namespace builder;

using namespace common;

namespace {

class AnswerYes : public MessageSink {
public:
    void ShowMessage(const std::string& text, MessageIcon) override
    {
        std::fprintf(stderr, "box: %s\n", text.c_str());
    }
    MessageAnswer AskYesNo(const std::string&) override { return MessageAnswer::Yes; }
    MessageAnswer AskYesNoCancel(const std::string&) override { return MessageAnswer::Yes; }
};

class NoPause : public Sleeper {
public:
    void Sleep(int) override {}
};

double ProcessSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// What the window did while the event loop ran on its own for a while.
struct LoopUse {
    double cores = 0; // processor time over wall time
    double paintsPerSecond = 0;
    double turnsPerSecond = 0; // paints that showed the model turned further than the one before
};

LoopUse RunLoopFor(TgtMainForm& form, int milliseconds)
{
    int paints = 0;
    int turns = 0;
    double lastAngle = form.View().AutoRotateAngle;
    const QMetaObject::Connection counting = QObject::connect(&form, &TgtMainForm::Painted, [&] {
        ++paints;
        if (form.View().AutoRotateAngle != lastAngle)
            ++turns;
        lastAngle = form.View().AutoRotateAngle;
    });
    QElapsedTimer wall;
    wall.start();
    const double processStart = ProcessSeconds();
    // The loop sleeps between events, as the program's own loop does.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    const double seconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    QObject::disconnect(counting);
    return {(ProcessSeconds() - processStart) / seconds, paints / seconds, turns / seconds};
}

void SetAutoRotate(TgtMainForm& form, bool on)
{
    if (form.AutoRotateOn() != on)
        form.findChild<QAction*>("AutoRotateModel1")->trigger();
}

// The shown model costs almost nothing while nothing changes; turning it, the timers paint as
// often as before.
int MeasureIdle(TgtMainForm& form, const char* file)
{
    SetAutoRotate(form, false);
    RunLoopFor(form, 1000); // the last frames of the turn and of the open
    const LoopUse still = RunLoopFor(form, 4000);
    SetAutoRotate(form, true);
    RunLoopFor(form, 500);
    const LoopUse turning = RunLoopFor(form, 4000);
    const QWidget* panel = form.findChild<QOpenGLWidget*>("Panel1");
    std::printf("idle %s: %d triangles, render mode %d, panel %d x %d\n", file,
                CountTriangles(form.Core().State().store), form.RenderMode(), panel->width(),
                panel->height());
    std::printf("idle_cpu_cores %.3f\n", still.cores);
    std::printf("idle_paints_per_second %.2f\n", still.paintsPerSecond);
    // Frames that show the model turned: a paint of the same angle again adds nothing.
    std::printf("autorotate_fps %.1f\n", turning.turnsPerSecond);
    std::printf("autorotate_paints_per_second %.1f\n", turning.paintsPerSecond);
    std::printf("autorotate_cpu_cores %.2f\n", turning.cores);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string usage = "usage: builderbench open|rotate|idle FILE.rsd [--mode 0..3]";
    BenchArguments args;
    std::string error;
    if (!ParseBenchArguments(argc, argv, usage, args, error))
        return Fail(error);
    const std::string& what = args.command;
    if ((what != "open" && what != "rotate" && what != "idle") || args.positional.size() != 1)
        return Fail(usage);
    int32_t renderMode = 3;
    if (!CheckKnownOptions(args, {"mode"}, error) ||
        !ReadIntOption(args, "mode", 0, 3, renderMode, error))
        return Fail(error + "\n" + usage);
    const char* file = args.positional.front().c_str();
    SetDefaultSurfaceFormat();
    QApplication app(argc, argv);
    AnswerYes messages;
    QtBuilderDialogs dialogs;
    NoPause sleeper;
    LinuxDesktopServices desktop;
    BuilderServices services;
    services.messages = &messages;
    services.dialogs = &dialogs;
    services.sleeper = &sleeper;
    services.desktop = &desktop;
    services.dataRoot = GetProgramFolder() + "Pelmora3DScanner/";
    services.presenceFolder = std::filesystem::temp_directory_path();

    TgtMainForm form(services, QString::fromLocal8Bit(file));
    TdpDisplayPreferencesForm dp;
    TppbProcessProgressBarForm progress;
    BuilderWindows windows;
    windows.displayPreferences = &dp;
    windows.progress = &progress;
    form.SetCompanionWindows(windows);
    // The chosen mode whatever the settings file says.
    dp.ComboBox1->setCurrentIndex(0);
    dp.LastRenderItem = 0;
    {
        const QSignalBlocker quiet(dp.ComboBox1);
        dp.ComboBox1->setCurrentIndex(renderMode);
    }
    form.resize(1024, 800);

    QElapsedTimer clock;
    clock.start();
    // Where the time goes: every status text of the road with the time it appeared.
    const bool steps = std::getenv("BUILDERBENCH_STEPS") != nullptr;
    QObject::connect(&form, &TgtMainForm::PanelTextChanged, [&](int panel, const QString& text) {
        if (steps && panel == 1)
            std::fprintf(stderr, "%8.1f ms %s\n", static_cast<double>(clock.nsecsElapsed()) / 1e6,
                         qPrintable(text));
    });
    QObject::connect(&form, &TgtMainForm::Painted, [&] {
        if (steps)
            std::fprintf(stderr, "%8.1f ms painted\n",
                         static_cast<double>(clock.nsecsElapsed()) / 1e6);
    });
    form.show(); // the show handler runs the command-line road
    while (!form.GLReady() || !form.Core().State().ModelLoaded)
        QApplication::processEvents();
    QApplication::processEvents();
    form.findChild<QOpenGLWidget*>("Panel1")
        ->grabFramebuffer(); // the first frame of the model, draw data built
    const double openMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (what == "open") {
        std::printf("open %s: %.0f ms to the first frame, %d triangles\n", file, openMs,
                    CountTriangles(form.Core().State().store));
        return form.Core().State().ModelLoaded ? 0 : 1;
    }
    if (what == "idle")
        return MeasureIdle(form, file);

    form.findChild<QTimer*>("gtForceRepaint")->stop();
    form.findChild<QTimer*>("gtAutoRotateSparker")->stop();
    constexpr int kFrames = 60;
    clock.restart();
    for (int i = 0; i < kFrames; ++i) {
        form.View().AutoRotateAngle = i * 6.0;
        form.findChild<QOpenGLWidget*>("Panel1")->grabFramebuffer();
    }
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    std::printf("rotate %s: %d triangles, %.1f frames per second (render mode %d, buffer "
                "objects: %s)\n",
                file, CountTriangles(form.Core().State().store), kFrames / seconds,
                form.RenderMode(), form.Core().State().gl.VbosCreated ? "yes" : "no");
    return 0;
}
