#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QOpenGLWidget>
#include <QTimer>

#include "builder/app/afAdjustmentsFormPM.h"
#include "builder/app/ctvCutTroughViewFormPM.h"
#include "builder/app/dmDistanceMeasurementFormPM.h"
#include "builder/app/dpDisplayPreferencesFormPM.h"
#include "builder/app/dsDeleteSurfacesFormPM.h"
#include "builder/app/eoExportOptionsFormPM.h"
#include "builder/app/gtAutoRotateSettingFormPM.h"
#include "builder/app/gtColorSettingsFormPM.h"
#include "builder/app/gtGraphicsCaptureFormPM.h"
#include "builder/app/gtMainFormPM.h"
#include "builder/app/mmModelMetricsFormPM.h"
#include "builder/app/mrsModelRenderSettingsFormPM.h"
#include "builder/app/msrSystemOverviewFormPM.h"
#include "builder/app/prvPelmoraRenovexFormPM.h"
#include "builder/app/smsSoftenModelSurfacesFormPM.h"
#include "builder/app/ssShaderSettingsFormPM.h"
#include "builder/app/ssfSplashScreenFormPM.h"
#include "builder/app/stsSmoothTriangleSurfaceFormPM.h"
#include "builder/app/taTextureAdjustmentFormPM.h"
#include "builder/core_ui/ppbProcessProgressBarFormPM.h"
#include "shared/msrAboutFormPM.h"
#include "tests/builder/app/BuilderFakes.h"
#include "tests/support/NamedChild.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/TempDir.h"

namespace builder {

// The main window's controls are found by their object names, as the user finds them.

// The skeleton data root of the repository: settings and logo pictures.
inline std::filesystem::path SkeletonDataRoot()
{
    return std::filesystem::path(TEST_DATA_DIR) / ".." / ".." / "dataroot" / "Pelmora3DScanner";
}

// The sample scan that the run script opens.
inline std::filesystem::path SampleScan()
{
    return SkeletonDataRoot() / "scan" / "sample.rsd";
}

// A builder with every window, over a copy of the data root in its own folder. The view panel
// is small so that software rendering stays quick.
class BuilderHarness {
public:
    BuilderHarness()
    {
        std::filesystem::copy(SkeletonDataRoot(), temp.Path() / "Pelmora3DScanner",
                              std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(temp.Path() / "locks");
        // Buffer objects: the quickest mode, and one that asks nothing when it is applied.
        WriteFileBytes(temp.Path() / "Pelmora3DScanner" / "settings" / "dp", "3\r\n");
        services.messages = &messages;
        services.dialogs = &dialogs;
        services.sleeper = &sleeper;
        services.desktop = &desktop;
        services.dataRoot = (temp.Path() / "Pelmora3DScanner").string() + "/";
        services.programFolder = temp.Path().string() + "/";
        services.presenceFolder = temp.Path() / "locks";
        services.unfinishedWritesFolder = temp.Path() / "unfinished";
        dp = std::make_unique<TdpDisplayPreferencesForm>();
        progress =
            std::make_unique<TppbProcessProgressBarForm>(nullptr, [](std::chrono::milliseconds) {});
        about = std::make_unique<shared::TmsrAboutForm>(
            "Pelmora 3D Builder", true, services.programFolder, messages, shared::OpenWebPage{});
    }

    // Creates the main window with `commandLine` as the program's argument; with `withSplash`
    // the start-up runs with a splash window.
    void Start(const QString& commandLine = {}, bool withSplash = false)
    {
        if (withSplash)
            splash = new TssfSplashScreenForm(services.programFolder, sleeper);
        form = std::make_unique<TgtMainForm>(services, commandLine);
        // Children of the main window, which frees them.
        texture = new TtaTextureAdjustmentForm(form->Core().State(), *form, form.get());
        shader = new TssShaderSettingsForm(form->Core().State(), *form, form.get());
        BuilderWindows windows = Windows();
        windows.splash = splash;
        form->SetCompanionWindows(windows);
        QObject::connect(form.get(), &TgtMainForm::PanelTextChanged, form.get(),
                         [this](int panel, const QString& text) {
                             if (panel == 1)
                                 panel1Texts.push_back(text.toStdString());
                         });
    }

    // The companion windows the harness made, but the splash (the main window frees it once
    // start-up ends); a test adds its own and passes them to SetCompanionWindows.
    BuilderWindows Windows() const
    {
        BuilderWindows windows;
        windows.displayPreferences = dp.get();
        windows.progress = progress.get();
        windows.about = about.get();
        windows.textureAdjustment = texture;
        windows.shaderSettings = shader;
        return windows;
    }

    // How the program hands the settings windows' saves to the main window.
    common::SettingsSaveReport SaveReport()
    {
        return [this](common::BoxStatus saved) { form->ReportSettingsSave(std::move(saved)); };
    }

    // A copy of the sample scan in the test's folder, under `name`.
    QString CopyOfSampleScan(const std::string& name = "cup.rsd")
    {
        const std::filesystem::path copy = temp.Path() / name;
        std::filesystem::copy_file(SampleScan(), copy);
        return QString::fromStdString(copy.string());
    }

    // File > Open Scan on a copy of the sample scan; true once its model is shown.
    bool OpenSampleScan(const std::string& name = "cup.rsd")
    {
        dialogs.answers.push_back(CopyOfSampleScan(name));
        Child<QAction>(*form, "OpenScan1")->trigger();
        return form->Core().State().ModelLoaded;
    }

    ~BuilderHarness()
    {
        if (form) {
            form->FormClose();
            form.reset();
        }
    }

    // Shows the window at a fixed size and waits until the view has its context.
    bool Show(int width = 360, int height = 330)
    {
        form->resize(width, height);
        form->show();
        // Start-up ends with the command-line file, which opens once the window is on screen.
        return WaitFor([this] { return form->GLReady() && !form->SplashActive(); });
    }

    template <class Condition> static bool WaitFor(Condition&& condition)
    {
        QElapsedTimer clock;
        clock.start();
        while (!condition()) {
            if (clock.elapsed() > 10000)
                return false;
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    // Stops the timers, fixes the rotation and renders one frame.
    QImage Frame()
    {
        Child<QTimer>(*form, "gtAutoRotateSparker")->stop();
        Child<QTimer>(*form, "gtForceRepaint")->stop();
        form->View().AutoRotateAngle = 0;
        return Child<QOpenGLWidget>(*form, "Panel1")
            ->grabFramebuffer()
            .convertToFormat(QImage::Format_RGB888);
    }

    // Saves `image` in the test's folder and returns the path, for failure messages.
    std::string Keep(const QImage& image, const std::string& name)
    {
        const std::filesystem::path path = temp.Path() / (name + ".png");
        image.save(QString::fromStdString(path.string()));
        return path.string();
    }

    TempDir temp;
    RecordingMessageSink messages;
    FakeBuilderDialogs dialogs;
    FakeSleeper sleeper;
    FakeDesktop desktop;
    BuilderServices services;
    TssfSplashScreenForm* splash = nullptr; // freed by the main window
    std::unique_ptr<TgtMainForm> form;
    std::unique_ptr<TdpDisplayPreferencesForm> dp;
    std::unique_ptr<TppbProcessProgressBarForm> progress;
    std::unique_ptr<shared::TmsrAboutForm> about;
    TtaTextureAdjustmentForm* texture = nullptr; // freed by the main window
    TssShaderSettingsForm* shader = nullptr;     // freed by the main window
    std::vector<std::string> panel1Texts;
};

} // namespace builder
