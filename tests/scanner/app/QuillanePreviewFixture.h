#pragma once

// Quillane's main window with its real preview and shared windows, under an X display, as the
// program makes them: the fixture of the preview's tests, and what they measure in its frames.
#include <QAction>
#include <QImage>
#include <QOpenGLWidget>
#include <QPointer>
#include <QSurfaceFormat>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scanner/app/gtColorSettingsFormPM.h"
#include "scanner/app/msrPreviewAdapter.h"
#include "scanner/app/msrSharedWindows.h"
#include "tests/scanner/app/ScannerHarness.h"
#include "tests/support/FakeViewClock.h"
#include "tests/support/NamedChild.h"

namespace scanner {

inline std::filesystem::path BundledRoot()
{
    return std::filesystem::path(PROGRAM_DIR) / "Pelmora3DScanner";
}

inline std::filesystem::path SampleScan()
{
    return BundledRoot() / "scan" / "sample.rsd";
}

// Pixels that stand out from the background. The background is a gradient from top to bottom,
// the same across a row, so each pixel is compared with the row's first pixel inside the border.
inline int ForegroundPixels(const QImage& frame)
{
    int count = 0;
    for (int y = 2; y < frame.height() - 2; ++y) {
        const QRgb background = frame.pixel(2, y);
        for (int x = 2; x < frame.width() - 2; ++x) {
            const QRgb p = frame.pixel(x, y);
            count += std::abs(qRed(p) - qRed(background)) +
                         std::abs(qGreen(p) - qGreen(background)) +
                         std::abs(qBlue(p) - qBlue(background)) >
                     24;
        }
    }
    return count;
}

// Pixels whose green stands clearly above red and blue: the shipped Surface colour (48, 168, 48).
inline int SurfaceGreenPixels(const QImage& frame)
{
    int count = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb c = frame.pixel(x, y);
            count += qGreen(c) > qRed(c) + 40 && qGreen(c) > qBlue(c) + 40 ? 1 : 0;
        }
    return count;
}

inline int DifferentPixels(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

// Surface formats for which the test machine's OpenGL makes no usable context: an OpenVG surface,
// for which Qt creates no OpenGL context at all, and OpenGL 99 with the fixed-function pipeline.
inline QSurfaceFormat OpenVGFormat()
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setRenderableType(QSurfaceFormat::OpenVG);
    return format;
}

inline QSurfaceFormat FutureOpenGLFormat()
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setVersion(99, 0);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    return format;
}

class QuillanePreview : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each status line stays on the splash for a short pause.
        h.sleeper.during = [this] {
            if (splash != nullptr && h.sleeper.pauses.back() == 10)
                splashLines.push_back(splash->Label1->text().toStdString());
        };
        h.makeSharedWindows = [this](const ScannerWindowSetup& setup) {
            return ScannerSharedWindows(setup, *h.form, colors, h.sleeper);
        };
        h.services.viewClock = &viewClock;
        colors.DataRoot = h.DataRoot();
        // The logo pictures the view loads.
        for (const char* logo : {"ltxbw", "ltxc", "lbs"})
            std::filesystem::copy_file(BundledRoot() / "data" / logo,
                                       std::filesystem::path(h.DataRoot()) / "data" / logo);
        h.Create([this](TmsrMainForm& form) {
            preview = std::make_unique<TmsrPreviewAdapter>(form, colors, h.messages);
            if (startFormat)
                preview->View().SetPanelFormat(*startFormat);
            form.SetPreview(preview.get());
        });
        // Connected after the view's own handler: each tick runs before the clock moves on.
        QObject::connect(Child<QTimer>(*h.form, "gtForceRepaint"), &QTimer::timeout, h.form.get(),
                         [this] { viewClock.now += clockStepPerTick; });
        h.form->resize(1000, 800);
        h.form->show();
        if (startFormat)
            return;
        ASSERT_TRUE(WaitFor([this] { return preview->View().GLReady(); }));
        h.messages.entries.clear();
    }

    void TearDown() override
    {
        // The windows first, then the preview, then the main window, as the program ends.
        h.windows.reset();
        preview.reset();
    }

    // The frame the view draws now, at the rotation `angle`.
    QImage Frame(double angle)
    {
        h.form->State().view.AutoRotateAngle = angle;
        return preview->View().Panel()->grabFramebuffer().convertToFormat(QImage::Format_RGB888);
    }

    void Open(const std::filesystem::path& scan)
    {
        h.chosenFile = QString::fromStdString(scan.string());
        Child<QAction>(*h.form, "OpenScan1")->trigger();
    }

    // The surface format the view asks for at start-up; none: the program's default.
    std::optional<QSurfaceFormat> startFormat;
    // The view paints and turns by `viewClock` instead of the machine's steady clock, so what a
    // repaint tick does never depends on how busy the machine is. The clock moves on by
    // `clockStepPerTick` seconds at each tick of the repaint timer: by default longer than a
    // display refresh, so the pacing holds back no tick that finds the picture changed; 0 leaves
    // the clock to the test.
    double clockStepPerTick = 0.025;
    FakeViewClock viewClock;
    ScannerHarness h{true};
    QPointer<TssfSplashScreenForm> splash = h.splash;
    std::vector<std::string> splashLines;
    ColorResources colors;
    std::unique_ptr<TmsrPreviewAdapter> preview;
};

} // namespace scanner
