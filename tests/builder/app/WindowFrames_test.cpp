// The title bars of the builder's windows, made as the program makes them: the main window has
// every button; the settings and tool windows are fixed, stay above it and offer the window menu
// and the close box only, so that minimising or maximising one cannot take the main window
// along; the progress window, which its job closes, has no button at all.
#include <gtest/gtest.h>

#include "builder/app/gtBuilderWindows.h"
#include "tests/builder/app/BuilderHarness.h"
#include "tests/support/WindowFrame.h"

namespace builder {

namespace {

struct FrameCase {
    const char* window;
    QWidget* (*find)(const BuilderWindows&);
    WindowFrame frame;
    bool shown = true; // false: no command shows it, so it is measured as made
};

template <auto member> QWidget* Find(const BuilderWindows& windows)
{
    return windows.*member;
}

const FrameCase kFrames[] = {
    {"Color Settings", &Find<&BuilderWindows::colorSettings>, frames::kFixedToolWindow},
    {"System Overview", &Find<&BuilderWindows::systemOverview>, frames::kFixedToolWindow},
    {"Auto Rotate Settings", &Find<&BuilderWindows::autoRotateSettings>, frames::kFixedToolWindow},
    {"Graphics Capture", &Find<&BuilderWindows::graphicsCapture>, frames::kFixedToolWindow},
    {"About", &Find<&BuilderWindows::about>, frames::kBorderlessOnTop},
    {"Soften Surfaces", &Find<&BuilderWindows::softenSurfaces>, frames::kFixedToolWindow},
    {"Smooth Surfaces", &Find<&BuilderWindows::smoothSurfaces>, frames::kFixedToolWindow},
    {"Adjustments", &Find<&BuilderWindows::adjustments>, frames::kFixedToolWindow},
    {"Render Settings", &Find<&BuilderWindows::renderSettings>, frames::kFixedToolWindow},
    {"Delete Surfaces", &Find<&BuilderWindows::deleteSurfaces>, frames::kFixedToolWindow},
    {"Model Metrics", &Find<&BuilderWindows::modelMetrics>, frames::kFixedToolWindow},
    {"Rendering Preferences", &Find<&BuilderWindows::displayPreferences>, frames::kFixedToolWindow},
    {"Cut Through View", &Find<&BuilderWindows::cutThroughView>, frames::kFixedToolWindow},
    {"Distance Measurement", &Find<&BuilderWindows::distanceMeasurement>, frames::kFixedToolWindow},
    {"Adjust Texture", &Find<&BuilderWindows::textureAdjustment>, frames::kFixedToolWindow},
    {"Export Options", &Find<&BuilderWindows::exportOptions>, frames::kFixedToolWindow},
    {"Progress", &Find<&BuilderWindows::progress>, frames::kCaptionOnly},
    {"Update Notice", &Find<&BuilderWindows::renovex>, frames::kFixedToolWindow, false},
    {"Rendering Settings", &Find<&BuilderWindows::shaderSettings>, frames::kFixedToolWindow},
};

// The builder with all its windows, each made as the program's start-up makes it, the main
// window their parent (it frees them).
class BuilderWindowFrames : public ::testing::Test {
protected:
    void SetUp() override
    {
        h.Start();
        QWidget* main = h.form.get();
        BuilderState& state = h.form->Core().State();
        windows = h.Windows();
        windows.colorSettings =
            new TgtColorSettingsForm(BuilderColorWindowSetup(
                                         state.store, h.messages, h.SaveReport(), [] {}, [] {}),
                                     main);
        windows.systemOverview =
            new TmsrSystemOverviewForm(LinuxSystemProbes(false, [](int) {}), {}, main);
        windows.autoRotateSettings =
            new TgtAutoRotateSettingForm(state.store, h.messages, h.SaveReport(), main);
        windows.graphicsCapture = new TgtGraphicsCaptureForm(state, *h.form, h.services, main);
        windows.softenSurfaces = new TsmsSoftenModelSurfacesForm(state, *h.form, main);
        windows.smoothSurfaces = new TstsSmoothTriangleSurfaceForm(state, *h.form, main);
        windows.adjustments = new TafAdjustmentsForm(state, *h.form, main);
        windows.renderSettings = new TmrsModelRenderSettingsForm(state, main);
        windows.deleteSurfaces = new TdsDeleteSurfacesForm(state, *h.form, main);
        windows.modelMetrics = new TmmModelMetricsForm(state, *h.form, main);
        windows.cutThroughView = new TctvCutThroughViewForm(state, *h.form, main);
        windows.distanceMeasurement =
            new TdmDistanceMeasurementForm(state, *h.form, h.messages, main);
        windows.exportOptions = new TeoExportOptionsForm(main);
        UpdateNoticeSetup notice;
        notice.dataRoot = state.DataRoot;
        notice.messages = &h.messages;
        windows.renovex = new TprvPelmoraRenovexForm(notice, main);
        h.form->SetCompanionWindows(windows);
    }

    BuilderHarness h;
    BuilderWindows windows;
};

TEST_F(BuilderWindowFrames, EachWindowHasTheTitleBarOfItsKind)
{
    for (const FrameCase& c : kFrames) {
        SCOPED_TRACE(c.window);
        QWidget* window = c.find(windows);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(Describe(FrameAsShown(*window, c.shown)), Describe(c.frame));
    }
}

TEST_F(BuilderWindowFrames, TheMainWindowAndTheSplashKeepTheirFrames)
{
    EXPECT_EQ(Describe(FrameOf(*h.form)), Describe(frames::kMainWindow));
    TssfSplashScreenForm splash(h.services.programFolder, h.sleeper);
    EXPECT_EQ(Describe(FrameOf(splash)), Describe(frames::kBorderlessOnTop));
}

} // namespace

} // namespace builder
