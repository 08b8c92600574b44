#include "scanner/app/msrScannerWindows.h"

#include <QDialog>
#include <QRadioButton>

#include "common/qt/WindowFlags.h"
#include "scanner/acquisition/msrScannerCore.h"
#include "scanner/acquisition/windows/clsClippingAreaSetFormPM.h"
#include "scanner/acquisition/windows/clsCompilerSettingsFormPM.h"
#include "scanner/acquisition/windows/clsProcessSettingsFormPM.h"
#include "scanner/acquisition/windows/dcSetDevicesFormPM.h"
#include "scanner/acquisition/windows/dcVideoCapturePanelFormPM.h"
#include "scanner/acquisition/windows/msrScanSessionPanelFormPM.h"
#include "scanner/acquisition/windows/msrSetDeviceFormPM.h"
#include "scanner/acquisition/windows/msrVideoEnhancementsFormPM.h"
#include "scanner/acquisition/windows/msrVideoPlayerPanelFormPM.h"
#include "scanner/acquisition/windows/pciPCControlSettingsFormPM.h"
#include "scanner/acquisition/windows/vtrTranscodeVideoFormPM.h"
#include "scanner/app/msrMainReview.h"
#include "scanner/app/msrMainScreen.h"
#include "scanner/app/ppbProcessProgressBarFormPM.h"
#include "shared/DesktopServices.h"
#include "shared/msrAboutFormPM.h"

namespace scanner {

namespace {

// A window with its caption and nothing else, standing in for one that is not there yet.
std::unique_ptr<QWidget> StandIn(QWidget* parent, const char* objectName, const char* caption,
                                 int width, int height)
{
    // A fixed tool-window dialog that carries only its object name, caption and size, returned as
    // a plain QWidget owner so it fits the maker signature.
    auto window = std::make_unique<QDialog>(parent, common::kFixedToolWindowFlags);
    window->setObjectName(objectName);
    window->setWindowTitle(caption);
    window->resize(width, height);
    return window;
}

} // namespace

SharedWindowMakers PlaceholderSharedWindows(const ScannerWindowSetup& setup)
{
    SharedWindowMakers makers;
    makers.systemOverview = [](QWidget* parent) {
        return StandIn(parent, "msrSystemOverviewForm", "System Overview", 400, 300);
    };
    // The setup fields are copied into locals so the About maker captures values and does not
    // depend on `setup` staying alive after this returns.
    common::MessageSink* messages = setup.messages;
    shared::DesktopServices* desktop = setup.desktop;
    const std::string programFolder = setup.programFolder;
    makers.about = [messages, desktop, programFolder](QWidget* parent) -> std::unique_ptr<QWidget> {
        // The About window opens links through the desktop services captured here; `messages` and
        // `desktop` are dereferenced only when the window is made or a link is opened.
        return std::make_unique<shared::TmsrAboutForm>(
            "Pelmora 3D Scanner", false, programFolder, *messages,
            [desktop](const std::string& url) { return desktop->OpenUrl(url); }, parent);
    };
    makers.colorSettings = [](QWidget* parent) {
        return StandIn(parent, "gtColorSettingsForm", "Color Settings", 300, 300);
    };
    makers.renovex = [](QWidget* parent) {
        return StandIn(parent, "prvPelmoraRenovexForm", "Pelmora Update ", 300, 200);
    };
    return makers;
}

// m_owned grows in creation order, and both InCreationOrder and the destructor rely on that order.
QWidget* ScannerWindowSet::Keep(std::unique_ptr<QWidget> window)
{
    QWidget* kept = window.get();
    m_owned.push_back(std::move(window));
    return kept;
}

ScannerWindowSet::ScannerWindowSet(ScannerMainScreen& mainForm, const ScannerWindowSetup& setup)
    : m_mainForm(mainForm)
{
    QWidget* parent = mainForm.Window();
    const std::string& dataRoot = mainForm.Core().State().folders.DataRoot;
    const SharedWindowMakers& shared = setup.sharedWindows;
    // An empty maker yields null and keeps nothing, so that window is simply absent; the checks
    // near the end of the constructor test for that null.
    auto makeShared = [this, parent](const auto& maker) -> QWidget* {
        return maker ? Keep(maker(parent)) : nullptr;
    };
    ScannerWindows& w = m_windows;

    // The program's order: each window's create handler may rely on those before it.
    w.systemOverview = makeShared(shared.systemOverview);
    // The typed pointer is taken before the move, because the unique_ptr is empty afterwards; the
    // same pattern follows for each window whose concrete type the wiring needs.
    auto playerPanel = std::make_unique<TmsrVideoPlayerPanelForm>(parent);
    w.video.playerPanel = playerPanel.get();
    w.videoPlayerPanel = Keep(std::move(playerPanel));
    auto sessionPanel = std::make_unique<TmsrScanSessionPanelForm>(parent);
    ScannerMainScreen* form = &mainForm;
    // Each action calls the main form through the captured pointer, which works because these
    // windows are freed before the main window.
    sessionPanel->SetActions(
        {[form] { form->Process1Click(); }, [form] { form->SetForRecompile(); },
         [form] { form->InitializeSession(); }, [form] { form->StartSession(); },
         [form] { form->StopSession(); }, [form] { form->CompileSession(); },
         [form] { form->CancelSession(); }});
    w.scanSessionPanel = Keep(std::move(sessionPanel));
    auto setDevice = std::make_unique<TmsrSetDeviceForm>(parent);
    w.video.setDevice = setDevice.get();
    w.setDevice = Keep(std::move(setDevice));
    w.about = makeShared(shared.about);
    auto setDevices = std::make_unique<TdcSetDevicesForm>(parent);
    w.video.setDevices = setDevices.get();
    w.setDevices = Keep(std::move(setDevices));
    auto capturePanel = std::make_unique<TdcVideoCapturePanelForm>(parent);
    w.video.capturePanel = capturePanel.get();
    w.videoCapturePanel = Keep(std::move(capturePanel));
    auto enhancements = std::make_unique<TmsrVideoEnhancementsForm>(parent);
    w.video.enhancements = enhancements.get();
    w.videoEnhancements = Keep(std::move(enhancements));
    w.colorSettings = makeShared(shared.colorSettings);

    ProcessSettingsServices processServices;
    processServices.messages = setup.messages;
    processServices.memory = setup.memory;
    processServices.dataRoot = dataRoot;
    processServices.showStatus = [form](int panel, const std::string& text) {
        form->ShowStatus(panel, QString::fromStdString(text));
    };
    processServices.withdrawStatus = [form](int panel, const std::string& text) {
        form->WithdrawStatus(panel, QString::fromStdString(text));
    };
    processServices.loadFailed = [form](const std::string& reason) {
        form->ShowSettingsFailure(reason);
    };
    // Load and save failures of the process settings both go to the same failure display.
    processServices.saveFailed = processServices.loadFailed;
    // Output switches requested by the Process Settings window pass through the scan session,
    // which returns whether the hold took effect.
    processServices.holdOutputSwitch = [form](RigOutput output, bool on) {
        return form->Core().Session().HoldOutputSwitch(output, on);
    };
    ScannerSettings& settings = mainForm.Core().Settings();
    auto process = std::make_unique<TclsProcessSettingsForm>(settings.process, settings.device.Rig,
                                                             processServices, nullptr, parent);
    TclsProcessSettingsForm* processForm = process.get();
    w.processSettings = Keep(std::move(process));
    CompilerSettingsServices compileServices;
    compileServices.messages = setup.messages;
    compileServices.dataRoot = dataRoot;
    ScannerState& state = mainForm.Core().State();
    TmsrMainReview& review = mainForm.Review();
    auto compile = std::make_unique<TclsCompilerSettingsForm>(
        state.CompileWindow, review.CompileHost(), compileServices, parent);
    w.review.compileSettings = compile.get();
    w.compilerSettings = Keep(std::move(compile));
    auto aoi = std::make_unique<TclsClippingAreaSetForm>(state.AoiWindow, review.AoiHost(),
                                                         *setup.messages, parent);
    w.review.areaOfInterest = aoi.get();
    w.clippingAreaSet = Keep(std::move(aoi));

    DeviceInterfaceServices deviceServices;
    deviceServices.messages = setup.messages;
    deviceServices.board = setup.board;
    deviceServices.port = setup.port;
    deviceServices.clock = setup.clock;
    deviceServices.dataRoot = dataRoot;
    deviceServices.loadFailed = [form](const std::string& reason) {
        form->ShowSettingsFailure(reason);
    };
    // As with the process settings, one handler serves both load and save failures.
    deviceServices.saveFailed = deviceServices.loadFailed;
    // Device commands ask the session whether a running scan refuses them, keyed by the command's
    // name.
    deviceServices.refuseWhileScanning = [form](const std::string& command) {
        return form->Core().Session().RefuseWhileRunning(command);
    };
    auto device =
        std::make_unique<TpciPCControlSettingsForm>(settings.device, deviceServices, parent);
    TpciPCControlSettingsForm* deviceForm = device.get();
    w.deviceSettings = Keep(std::move(device));
    // The scan session steps the turntable and switches the outputs on the window's rig.
    mainForm.Core().AttachRig(deviceForm->Services());
    // The process and device forms are wired to each other only here, once both exist: the process
    // form reaches the device form, and the device form reports each switched output back to it.
    processForm->SetDeviceForm(deviceForm);
    deviceForm->SetOutputSwitched(
        [processForm](RigOutput output, bool on) { processForm->ShowOutput(output, on); });

    auto transcode = std::make_unique<TvtrTranscodeVideoForm>(parent);
    w.video.transcode = transcode.get();
    w.transcodeVideo = Keep(std::move(transcode));
    w.renovex = makeShared(shared.renovex);
    auto progress = std::make_unique<TppbProcessProgressBarForm>(parent);
    TppbProcessProgressBarForm* progressForm = progress.get();
    w.progress = Keep(std::move(progress));

    // allChecksPassed is filled only when both the maker's check and the overview window exist;
    // otherwise it stays empty, which ScannerWindows reads as passed.
    if (shared.allChecksPassed && w.systemOverview != nullptr) {
        QWidget* overview = w.systemOverview;
        w.allChecksPassed = [check = shared.allChecksPassed, overview] { return check(overview); };
    }
    if (shared.colorWindowOpen && w.colorSettings != nullptr) {
        QWidget* colors = w.colorSettings;
        // `mark` returns a reference to the colour window's own flag; setting it before showing
        // lets closeColorFromGraphics close only a window opened from the Graphics menu.
        w.showColorFromGraphics = [mark = shared.colorWindowOpen, colors] {
            mark(colors) = true;
            colors->show();
            colors->raise();
        };
        w.closeColorFromGraphics = [mark = shared.colorWindowOpen, colors] {
            // Reads the flag at close time, so a colour window opened another way, or already
            // closed and cleared, is left alone.
            if (mark(colors))
                colors->close();
        };
    }
    w.setProgress = [progressForm](const QString& caption, const QString& status, int percent) {
        progressForm->SetProgress(caption, status, percent);
    };
    // Returns the device form's status for the USB stop command unchanged.
    w.sendUsbStop = [deviceForm] { return deviceForm->SendUsbStop(); };
    // Makes the Process Settings "Contour" choice visible by reaching its radio button directly.
    w.showContourChoice = [processForm] { processForm->RadioButton5->setVisible(true); };
}

ScannerWindowSet::~ScannerWindowSet()
{
    // The main form drops its companion-window pointers first, so nothing it does during teardown
    // reaches a freed window.
    m_mainForm.ForgetCompanionWindows();
    // The last made goes first, as the program made them.
    while (!m_owned.empty())
        m_owned.pop_back();
}

// Returns non-owning pointers in m_owned order; a shared window whose maker was empty was never
// kept and so does not appear.
std::vector<QWidget*> ScannerWindowSet::InCreationOrder() const
{
    std::vector<QWidget*> windows;
    for (const std::unique_ptr<QWidget>& window : m_owned)
        windows.push_back(window.get());
    return windows;
}

} // namespace scanner
