// The title bars of the scanner's windows, made as the program makes them (the shared windows
// too): the main window has every button; the settings windows are fixed, stay above it and
// offer the window menu and the close box only; the tool panels have a slim title bar without
// buttons, but the player panel's minimise; the progress window, which its job closes, has no
// button at all.
#include <memory>
#include <string>

#include <QApplication>
#include <gtest/gtest.h>

#include "scanner/app/gtResourceManagerPM.h"
#include "scanner/app/msrSharedWindows.h"
#include "scanner/app/msrSystemOverviewFormPM.h"
#include "scanner/app/ssfSplashScreenFormPM.h"
#include "tests/scanner/app/ScannerHarness.h"
#include "tests/support/WindowFrame.h"

using namespace scanner;

namespace {

struct FrameCase {
    const char* window;
    QWidget* ScannerWindows::*find;
    WindowFrame frame;
    bool shown = true; // false: no command shows it, so it is measured as made
};

const FrameCase kFrames[] = {
    {"System Overview", &ScannerWindows::systemOverview, frames::kFixedToolWindow},
    {"Video Player Panel", &ScannerWindows::videoPlayerPanel, frames::kMinimisableToolPanel},
    {"Scan Session Panel", &ScannerWindows::scanSessionPanel, frames::kToolPanel},
    {"Set Video Device", &ScannerWindows::setDevice, frames::kFixedToolWindow},
    {"About", &ScannerWindows::about, frames::kBorderlessOnTop},
    {"Set Video Devices", &ScannerWindows::setDevices, frames::kFixedToolWindow},
    {"Video Capture Panel", &ScannerWindows::videoCapturePanel, frames::kToolPanel},
    {"Video Enhancements", &ScannerWindows::videoEnhancements, frames::kToolPanel},
    {"Color Settings", &ScannerWindows::colorSettings, frames::kFixedToolWindow},
    {"Process Settings", &ScannerWindows::processSettings, frames::kFixedToolWindow},
    {"Scan Compile Settings", &ScannerWindows::compilerSettings, frames::kFixedToolWindow},
    {"Set Area Of Interest", &ScannerWindows::clippingAreaSet, frames::kFixedToolWindow},
    {"Device Interface Settings", &ScannerWindows::deviceSettings, frames::kFixedToolWindow},
    {"Video Transcoding", &ScannerWindows::transcodeVideo, frames::kFixedToolWindow},
    {"Update Notice", &ScannerWindows::renovex, frames::kFixedToolWindow, false},
    {"Progress", &ScannerWindows::progress, frames::kCaptionOnly},
};

class ScannerWindowFrames : public ::testing::Test {
protected:
    void SetUp() override
    {
        colors.DataRoot = h.DataRoot();
        h.makeSharedWindows = [this](const ScannerWindowSetup& setup) {
            SharedWindowMakers makers = ScannerSharedWindows(setup, *h.form, colors, h.sleeper);
            // The program's System Overview, whose OpenGL row answers without a context: this
            // test program draws nothing with OpenGL.
            makers.systemOverview = [](QWidget* parent) -> std::unique_ptr<QWidget> {
                SystemOverviewSetup overview;
                overview.directXOk = [] { return true; };
                overview.pause = [](int) {};
                shared::SystemProbes probes = ScannerSystemProbes(overview);
                probes.openGL = [](std::string& vendor, std::string& renderer,
                                   std::string& version) {
                    vendor = "Mesa";
                    renderer = "llvmpipe";
                    version = "4.5";
                };
                return std::make_unique<TmsrSystemOverviewForm>(probes, parent);
            };
            return makers;
        };
        h.Create();
    }

    ColorResources colors;
    ScannerHarness h;
};

TEST_F(ScannerWindowFrames, EachWindowHasTheTitleBarOfItsKind)
{
    for (const FrameCase& c : kFrames) {
        SCOPED_TRACE(c.window);
        QWidget* window = h.windows->Windows().*c.find;
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(Describe(FrameAsShown(*window, c.shown)), Describe(c.frame));
    }
}

TEST_F(ScannerWindowFrames, TheMainWindowAndTheSplashKeepTheirFrames)
{
    EXPECT_EQ(Describe(FrameOf(*h.form)), Describe(frames::kMainWindow));
    TssfSplashScreenForm splash(h.ProgramFolder(), h.sleeper);
    EXPECT_EQ(Describe(FrameOf(splash)), Describe(frames::kBorderlessOnTop));
}

} // namespace
