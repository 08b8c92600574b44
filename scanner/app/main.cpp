// Quillane, the scanner: drives the turntable, laser and lamp, captures camera frames and shows
// the preview of a scan.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "common/DataRoot.h"
#include "common/Status.h"
#include "common/Version.h"
#include "common/qt/QtMessageSink.h"
#include "common/qt/TerminationSignals.h"
#include "platform/desktop/DBusScreenSaverInhibitor.h"
#include "platform/ioboard/IoBoardChoice.h"
#include "platform/parport/ParallelPort.h"
#include "scanner/acquisition/windows/pciRigClock.h"
#include "scanner/app/gtResourceManagerPM.h"
#include "scanner/app/msrCameraControlsDialog.h"
#include "scanner/app/msrFileDialogs.h"
#include "scanner/app/msrMainFormPM.h"
#include "scanner/app/msrPreviewAdapter.h"
#include "scanner/app/msrSharedWindows.h"
#include "scanner/app/msrVideoGrabber.h"
#include "scanner/app/msrVideoSources.h"
#include "scanner/app/ssfSplashScreenFormPM.h"
#include "shared/DesktopServices.h"
#include "shared/gtSurfaceFormatPM.h"

using namespace scanner;

namespace {

void PrintVersion()
{
    std::string major, minor, release, build;
    common::GetOwnVersionPart(1, major);
    common::GetOwnVersionPart(2, minor);
    common::GetOwnVersionPart(3, release);
    common::GetOwnVersionPart(4, build);
    std::printf("Quillane %s.%s.%s.%s\n", major.c_str(), minor.c_str(), release.c_str(),
                build.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (!arguments.empty() && arguments.front() == "--version") {
        PrintVersion();
        return 0;
    }
    // A request of the system to end the scanner is caught from the start, before anything
    // exists that must be stopped; it is answered once the windows exist.
    (void)common::TerminationSignals::CatchEarly();
    // The preview's OpenGL panel takes the suite's surface format, which must be set first.
    shared::SetDefaultSurfaceFormat();
    QApplication app(argc, argv);
    common::TerminationSignals termination;

    const std::string programFolder = common::GetProgramFolder();
    shared::ThreadSleeper sleeper;
    // The splash comes first, so the user sees the program start while the windows are made.
    auto* splash = new TssfSplashScreenForm(programFolder, sleeper);
    splash->show();
    splash->PrepareSplash();
    splash->repaint();
    QApplication::processEvents();
    QApplication::setApplicationName(kScannerTitle);

    common::QtMessageSink messages;
    shared::LinuxDesktopServices desktop;
    // The desktop's screen saver, held off while a scan session captures; it outlives the window.
    platform::DBusScreenSaverInhibitor screenSaver(kScannerTitle);
    // The rig: the real USB board and parallel port, or their simulations without hardware.
    const bool simulated =
        platform::SimulatedRigRequested(arguments, std::getenv(platform::kSimulatedRigVariable));
    common::Warnings rigWarnings;
    const std::unique_ptr<platform::IoBoard> board =
        platform::CreateIoBoard(simulated, std::getenv(platform::kBoardIdVariable), &rigWarnings);
    const std::unique_ptr<platform::ParallelPort> port = platform::CreateParallelPort(simulated);
    SteadyRigClock rigClock;

    ScannerServices services;
    services.messages = &messages;
    services.sleeper = &sleeper;
    services.desktop = &desktop;
    services.screenSaver = &screenSaver;
    services.splash = splash;
    services.programFolder = programFolder;
    services.chooseFile = ChooseFile;
    services.chooseFolder = ChooseFolder;
    services.chooseRecordingFile = ChooseRecordingFile;
    services.chooseVideoFile = ChooseVideoFile;
    services.chooseSnapshotFile = ChooseSnapshotFile;
    services.pumpEvents = [] { QApplication::processEvents(); };
    // The scanner may be ended before the message loop runs (a termination request answered in
    // a start-up box): the loop then never starts.
    bool ended = false;
    services.terminate = [&ended] {
        ended = true;
        QCoreApplication::quit();
    };

    try {
        // The windows are created once, in this order, and live until the program ends. The
        // main window comes first: the others rely on its data root.
        TmsrMainForm msrMainForm(services);
        // The colour record the colour window edits (it reads the file when it is made) and the
        // preview draws with.
        ColorResources colors;
        colors.DataRoot = msrMainForm.State().folders.DataRoot;
        TmsrPreviewAdapter preview(msrMainForm, colors, messages);
        msrMainForm.SetPreview(&preview);
        for (const std::string& warning : rigWarnings)
            messages.ShowMessage(warning, common::MessageIcon::Warning);
        ScannerWindowSetup setup;
        setup.messages = &messages;
        setup.desktop = &desktop;
        setup.board = board.get();
        setup.port = port.get();
        setup.clock = &rigClock;
        setup.dataRoot = msrMainForm.State().folders.DataRoot;
        setup.programFolder = programFolder;
        setup.sharedWindows = ScannerSharedWindows(setup, msrMainForm, colors, sleeper);
        // The cameras: camera 1 also plays, records and re-encodes files. They outlive the
        // window set, which lets go of them first.
        const VideoSources sources = CreateVideoSources(simulated, board.get());
        VideoGrabberParts files;
        files.files = true;
        VideoGrabber camera1(*sources.camera1, PictureAdjuster(), files);
        VideoGrabber camera2(*sources.camera2, PictureAdjuster());
        for (VideoGrabber* camera : {&camera1, &camera2})
            camera->SetDeviceDialog([camera, &messages, &msrMainForm](DeviceDialogKind kind) {
                ShowDeviceDialog(kind, camera->Camera(), messages, &msrMainForm);
            });
        if (!simulated)
            (void)camera1.WatchDevices("/dev");
        ScannerWindowSet windows(msrMainForm, setup);
        msrMainForm.SetCompanionWindows(windows.Windows());
        msrMainForm.SetVideoComponents(&camera1, &camera2);

        // The window starts as large as the screen allows, so the panel it lays out at show is
        // the one the user sees.
        if (QScreen* screen = QGuiApplication::primaryScreen())
            msrMainForm.setGeometry(screen->availableGeometry());
        msrMainForm.showMaximized();
        // A request of the system to end the scanner stops the rig and the view and ends it
        // without questions, as a logout must not wait for an answer. It is answered from the
        // message loop, also when it came during start-up, so start-up never stops half-way.
        termination.Answer([&msrMainForm] { msrMainForm.TerminateScanner(); });
        const int result = ended ? 0 : QApplication::exec();
        // The window goes before the watcher: a late request finds nothing to answer.
        termination.Answer(nullptr);
        return result;
    } catch (const std::exception& e) {
        messages.ShowMessage(e.what(), common::MessageIcon::Error);
        return 1;
    }
}
