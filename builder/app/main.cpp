// Vantorel, the model builder: builds a triangle model from a raw scan file and shows it in an
// OpenGL view.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <cfenv>
#include <exception>
#include <utility>

#include "builder/app/afAdjustmentsFormPM.h"
#include "builder/app/ctvCutTroughViewFormPM.h"
#include "builder/app/dmDistanceMeasurementFormPM.h"
#include "builder/app/dpDisplayPreferencesFormPM.h"
#include "builder/app/dsDeleteSurfacesFormPM.h"
#include "builder/app/eoExportOptionsFormPM.h"
#include "builder/app/gtAutoRotateSettingFormPM.h"
#include "builder/app/gtBuilderServicesPM.h"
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
#include "common/DataRoot.h"
#include "common/UpdaterSettings.h"
#include "common/qt/QtConvert.h"
#include "common/qt/QtMessageSink.h"
#include "common/qt/TerminationSignals.h"
#include "shared/msrAboutFormPM.h"

using namespace builder;

using namespace common;

namespace {

// The update notice fetches from the server the update checker's settings name.
UpdateNoticeSetup UpdateNoticeSetupFor(TgtMainForm& form, MessageSink& messages,
                                       DesktopServices& desktop)
{
    UpdaterSettings settings;
    // Only the server is wanted, so the key is left unread; a bad file keeps the default server.
    (void)LoadUpdaterSettings(form.Core().State().DataRoot, settings, nullptr);
    UpdateNoticeSetup setup;
    setup.dataRoot = form.Core().State().DataRoot;
    setup.serverUrl = settings.serverUrl;
    setup.messages = &messages;
    setup.openUrl = [&desktop](const std::string& url) { return desktop.OpenUrl(url); };
    setup.closeProgram = [&form] { form.close(); };
    return setup;
}

} // namespace

int main(int argc, char** argv)
{
    // A request of the system to end the builder is caught from the start and answered once
    // the windows exist.
    (void)TerminationSignals::CatchEarly();
    SetDefaultSurfaceFormat();
    QApplication app(argc, argv);
    TerminationSignals termination;
    QApplication::setApplicationName("Pelmora 3D Builder");

    const std::string programFolder = GetProgramFolder();
    ThreadSleeper sleeper;
    // The splash comes first, so the user sees the program start while the windows are made.
    auto* splash = new TssfSplashScreenForm(programFolder, sleeper);
    splash->show();
    splash->PrepareSplash();
    splash->repaint();
    QApplication::processEvents();

    QtMessageSink messages;
    QtBuilderDialogs dialogs;
    LinuxDesktopServices desktop;
    BuilderServices services;
    services.messages = &messages;
    services.dialogs = &dialogs;
    services.sleeper = &sleeper;
    services.desktop = &desktop;
    services.programFolder = programFolder;
    services.terminate = [] { QCoreApplication::quit(); };

    const QString commandLine = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();

    try {
        // The windows are created once, in this order, and live until the program ends.
        TgtMainForm gtMainForm(services, commandLine);
        // The settings windows tell the main window what writing their files came to.
        const SettingsSaveReport reportSave = [&gtMainForm](BoxStatus saved) {
            gtMainForm.ReportSettingsSave(std::move(saved));
        };
        TgtColorSettingsForm gtColorSettingsForm(
            BuilderColorWindowSetup(
                gtMainForm.Core().State().store, messages, reportSave,
                [&gtMainForm] {
                    // The material lives in the view's context.
                    BuilderState& shared = gtMainForm.Core().State();
                    gtMainForm.View().WithContext([&shared] {
                        ApplySpecular(shared.gl, shared.store.settings.ColorSettings);
                    });
                },
                // The model file keeps the Surface colour.
                [&gtMainForm] { gtMainForm.MarkModelEdited(); }),
            &gtMainForm);
        TmsrSystemOverviewForm msrSystemOverviewForm(
            LinuxSystemProbes(false, [&sleeper](int milliseconds) { sleeper.Sleep(milliseconds); }),
            {}, &gtMainForm);
        TgtAutoRotateSettingForm gtAutoRotateSettingForm(gtMainForm.Core().State().store, messages,
                                                         reportSave, &gtMainForm);
        BuilderState& state = gtMainForm.Core().State();
        TgtGraphicsCaptureForm gtGraphicsCaptureForm(state, gtMainForm, services, &gtMainForm);
        shared::TmsrAboutForm msrAboutForm(
            "Pelmora 3D Builder", true, programFolder, messages,
            [&desktop](const std::string& url) { return desktop.OpenUrl(url); }, &gtMainForm);
        TsmsSoftenModelSurfacesForm smsSoftenModelSurfacesForm(state, gtMainForm, &gtMainForm);
        TstsSmoothTriangleSurfaceForm stsSmoothTriangleSurfaceForm(state, gtMainForm, &gtMainForm);
        TafAdjustmentsForm afAdjustmentsForm(state, gtMainForm, &gtMainForm);
        TmrsModelRenderSettingsForm mrsModelRenderSettingsForm(state, &gtMainForm);
        TdsDeleteSurfacesForm dsDeleteSurfacesForm(state, gtMainForm, &gtMainForm);
        TmmModelMetricsForm mmModelMetricsForm(state, gtMainForm, &gtMainForm);
        TdpDisplayPreferencesForm dpDisplayPreferencesForm(&gtMainForm);
        TctvCutThroughViewForm ctvCutThroughViewForm(state, gtMainForm, &gtMainForm);
        TdmDistanceMeasurementForm dmDistanceMeasurementForm(state, gtMainForm, messages,
                                                             &gtMainForm);
        TtaTextureAdjustmentForm taTextureAdjustmentForm(state, gtMainForm, &gtMainForm);
        TeoExportOptionsForm eoExportOptionsForm(&gtMainForm);
        TppbProcessProgressBarForm ppbProcessProgressBarForm(&gtMainForm);
        TprvPelmoraRenovexForm prvPelmoraRenovexForm(
            UpdateNoticeSetupFor(gtMainForm, messages, desktop), &gtMainForm);
        TssShaderSettingsForm ssShaderSettingsForm(state, gtMainForm, &gtMainForm);

        BuilderWindows windows;
        windows.splash = splash;
        windows.colorSettings = &gtColorSettingsForm;
        windows.systemOverview = &msrSystemOverviewForm;
        windows.autoRotateSettings = &gtAutoRotateSettingForm;
        windows.graphicsCapture = &gtGraphicsCaptureForm;
        windows.about = &msrAboutForm;
        windows.softenSurfaces = &smsSoftenModelSurfacesForm;
        windows.smoothSurfaces = &stsSmoothTriangleSurfaceForm;
        windows.adjustments = &afAdjustmentsForm;
        windows.renderSettings = &mrsModelRenderSettingsForm;
        windows.deleteSurfaces = &dsDeleteSurfacesForm;
        windows.modelMetrics = &mmModelMetricsForm;
        windows.displayPreferences = &dpDisplayPreferencesForm;
        windows.cutThroughView = &ctvCutThroughViewForm;
        windows.distanceMeasurement = &dmDistanceMeasurementForm;
        windows.textureAdjustment = &taTextureAdjustmentForm;
        windows.exportOptions = &eoExportOptionsForm;
        windows.progress = &ppbProcessProgressBarForm;
        windows.renovex = &prvPelmoraRenovexForm;
        windows.shaderSettings = &ssShaderSettingsForm;
        gtMainForm.SetCompanionWindows(windows);

        // The window starts as large as the screen allows, so the view box it takes from the
        // panel at show is the one the user sees.
        if (QScreen* screen = QGuiApplication::primaryScreen())
            gtMainForm.setGeometry(screen->availableGeometry());
        gtMainForm.showMaximized();
        // The builder ends without questions when the system asks it to, once the message loop
        // idles: a save or export in progress completes first (its progress painting does not
        // let the answer in), and a dialog or box open for one is closed as cancelled.
        termination.Answer([&gtMainForm] { gtMainForm.TerminateBuilder(); });
        const int result = QApplication::exec();
        // The window goes before the watcher: a late request finds nothing to answer.
        termination.Answer(nullptr);
        return result;
    } catch (const std::exception& e) {
        messages.ShowMessage(e.what(), MessageIcon::Error);
        return 1;
    }
}
