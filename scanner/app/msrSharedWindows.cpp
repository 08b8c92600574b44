/*
 * Builds the scanner's makers for the windows it shares with the builder. It starts from the
 * placeholder set, then swaps in real System Overview, Color Settings and update-notice makers,
 * and adds two accessors that read a made form's check result and its colour-window flag. Each
 * maker is a lambda that runs later with a parent widget. The main window, colours and sleeper are
 * captured by reference, so they must outlive the windows; the setup's pointers and folder strings
 * are copied in.
 */
#include "scanner/app/msrSharedWindows.h"

#include <utility>

#include "scanner/app/gtColorSettingsFormPM.h"
#include "scanner/app/msrMainFormPM.h"
#include "scanner/app/msrSystemOverviewFormPM.h"
#include "scanner/app/prvPelmoraRenovexFormPM.h"
#include "shared/DesktopServices.h"

namespace scanner {

SharedWindowMakers ScannerSharedWindows(const ScannerWindowSetup& setup, TmsrMainForm& mainForm,
                                        ColorResources& colors, shared::Sleeper& sleeper)
{
    // The About window is the suite's own already; the others replace their stand-ins.
    SharedWindowMakers makers = PlaceholderSharedWindows(setup);
    // Each call builds a fresh setup whose lambdas consult the main window and sleeper when the
    // checks run, not when this maker was made.
    makers.systemOverview = [&mainForm, &sleeper](QWidget* parent) -> std::unique_ptr<QWidget> {
        SystemOverviewSetup overview;
        overview.directXOk = [&mainForm] { return mainForm.DirectXOk(); };
        overview.pause = [&sleeper](int milliseconds) { sleeper.Sleep(milliseconds); };
        return std::make_unique<TmsrSystemOverviewForm>(overview, parent);
    };
    // Precondition: the widget must come from the systemOverview maker, since the static_cast does
    // no check.
    makers.allChecksPassed = [](QWidget* overview) {
        return static_cast<TmsrSystemOverviewForm*>(overview)->AllChecksPassed();
    };
    // Copied out so the makers hold the pointer itself and do not depend on setup still existing
    // when they run.
    common::MessageSink* messages = setup.messages;
    makers.colorSettings = [&colors, messages,
                            &mainForm](QWidget* parent) -> std::unique_ptr<QWidget> {
        // What writing the colour file came to goes where the other settings files' failures go.
        return std::make_unique<TgtColorSettingsForm>(
            colors, *messages,
            [&mainForm](common::BoxStatus saved) { mainForm.ReportSettingsSave(std::move(saved)); },
            parent);
    };
    // Returns a reference into the form, so the caller can both read and set its flag; the widget
    // must be a Color Settings form.
    makers.colorWindowOpen = [](QWidget* window) -> bool& {
        return static_cast<TgtColorSettingsForm*>(window)->ColorWindowOpen;
    };
    // Copied for the same reason as messages: the renovex maker captures these by value with [=]
    // and can run after setup is gone.
    shared::DesktopServices* desktop = setup.desktop;
    const std::string dataRoot = setup.dataRoot;
    const std::string programFolder = setup.programFolder;
    // The notice gets its URL opener through the copied desktop pointer and its close through the
    // main window's close.
    makers.renovex = [=, &mainForm](QWidget* parent) -> std::unique_ptr<QWidget> {
        return std::make_unique<TprvPelmoraRenovexForm>(
            ScannerUpdateNoticeSetup(
                dataRoot, programFolder, *messages,
                [desktop](const std::string& url) { return desktop->OpenUrl(url); },
                [&mainForm] { mainForm.close(); }),
            parent);
    };
    return makers;
}

} // namespace scanner
