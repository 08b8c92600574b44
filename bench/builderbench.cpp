// Measures the builder's view on this machine's OpenGL: opening a raw scan to a model on screen
// (the command-line road, up to the first painted frame) and turning a model of about a million
// triangles in the buffer-object mode.
//
//   builderbench open FILE.rsd      time from the window's show to the first frame of the model
//   builderbench rotate FILE.rsd    frames per second while the model turns (buffer objects)
//
// Run under xvfb-run for software OpenGL. Prints one line per measure. With BUILDERBENCH_STEPS
// set in the environment, every status text of the road and every paint is also printed to
// stderr with the time it came, so the open can be split into its steps.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTimer>

#include "builder/app/dpDisplayPreferencesFormPM.h"
#include "builder/app/gtMainFormPM.h"
#include "builder/core/ppbProcessProgressBarFormPM.h"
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

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: builderbench open|rotate FILE.rsd\n");
        return 2;
    }
    const std::string what = argv[1];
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

    TgtMainForm form(services, QString::fromLocal8Bit(argv[2]));
    TdpDisplayPreferencesForm dp;
    TppbProcessProgressBarForm progress;
    BuilderWindows windows;
    windows.displayPreferences = &dp;
    windows.progress = &progress;
    form.SetCompanionWindows(windows);
    // Buffer objects whatever the settings file says.
    dp.ComboBox1->setCurrentIndex(0);
    dp.LastRenderItem = 0;
    {
        const QSignalBlocker quiet(dp.ComboBox1);
        dp.ComboBox1->setCurrentIndex(3);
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
    while (!form.GLReady() || !form.state.ModelLoaded)
        QApplication::processEvents();
    QApplication::processEvents();
    form.Panel1->grabFramebuffer(); // the first frame of the model, draw data built
    const double openMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (what == "open") {
        std::printf("open %s: %.0f ms to the first frame, %d triangles\n", argv[2], openMs,
                    CountTriangles(form.state.store));
        return form.state.ModelLoaded ? 0 : 1;
    }

    form.gtForceRepaint->stop();
    form.gtAutoRotateSparker->stop();
    constexpr int kFrames = 60;
    clock.restart();
    for (int i = 0; i < kFrames; ++i) {
        form.View().AutoRotateAngle = i * 6.0;
        form.Panel1->grabFramebuffer();
    }
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    std::printf("rotate %s: %d triangles, %.1f frames per second (buffer objects: %s)\n", argv[2],
                CountTriangles(form.state.store), kFrames / seconds,
                form.state.gl.VbosCreated ? "yes" : "no");
    return 0;
}
