#include "scanner/app/msrMainFormPM.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QScrollArea>
#include <QShowEvent>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "common/DataRoot.h"
#include "common/MakerInfo.h"
#include "common/MessageSink.h"
#include "common/NumberFormat.h"
#include "common/RunGuarded.h"
#include "common/Version.h"
#include "common/qt/ErrorBoxes.h"
#include "common/qt/QtConvert.h"
#include "common/qt/QtDataRoot.h"
#include "common/qt/ShowPainted.h"
#include "common/qt/StretchedImage.h"
#include "platform/desktop/ScreenSaverInhibitor.h"
#include "platform/system/StaleTemporaries.h"
#include "platform/video/MjpegAvi.h"
#include "scanner/acquisition/shell/msrDataFolders.h"
#include "scanner/acquisition/shell/msrScannerShutdown.h"
#include "scanner/acquisition/shell/msrSystemCommands.h"
#include "scanner/acquisition/video/msrLivePicture.h"
#include "scanner/acquisition/video/msrVideoRecording.h"
#include "scanner/app/msrMainFiles.h"
#include "scanner/app/msrMainReview.h"
#include "scanner/app/msrMainSession.h"
#include "scanner/app/msrMainVideo.h"
#include "shared/ViewClock.h"
#include "shared/ssfSplashScreenFormPM.h"

using namespace common;
using shared::ProcessPriority;

namespace scanner {

namespace {

// The window system does not deliver timer ticks faster than a frame; asking for the design's
// 1 ms only costs processor time. The preview sets its own interval once it paints.
constexpr int kRepaintInterval = 25; // ms

// The preview's nominal size: its ratio fixes the panel's aspect.
constexpr int kViewWidth = 800;
constexpr int kViewHeight = 600;

constexpr const char* kRealTimeQuestion = "Setting Application to Real Time may Suppress Event "
                                          "Handling of other Applications. Continue?";

QString StartingVersionText()
{
    std::string major, minor, build;
    GetOwnVersionPart(1, major);
    GetOwnVersionPart(2, minor);
    GetOwnVersionPart(4, build);
    return ToQString("Starting Pelmora 3D Circumference Scanner Version " + major + "." + minor +
                     "  Build " + build);
}

// Runs `step` when there is one; a failing step is shown and the next step still runs, so a rig
// that fails to stop does not keep the view's context or the program alive.
std::function<void()> GuardedStep(std::function<void()> step,
                                  std::function<void(const std::string&)> onError)
{
    if (!step)
        return {};
    return [step = std::move(step), onError = std::move(onError)] { RunGuarded(step, onError); };
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Life cycle

TmsrMainForm::TmsrMainForm(const ScannerServices& services, QWidget* parent)
    : QMainWindow(parent), m_services(services)
{
    setObjectName("msrMainForm");
    setMinimumSize(200, 200);
    auto* client = new QWidget(this);
    setCentralWidget(client);
    ScrollBox1 = new QScrollArea(client);
    ScrollBox1->setObjectName("ScrollBox1");
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setWidgetResizable(false);
    auto* canvas = new QWidget;
    ScrollBox1->setWidget(canvas);
    // The scroll box would take the wheel for itself; beside the view it zooms the view.
    ScrollBox1->viewport()->installEventFilter(this);
    Panel1 = new QWidget(canvas);
    Panel1->setObjectName("Panel1");
    Panel1->setAutoFillBackground(true);
    // The preview's view fills the panel.
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    // Outside the layout: the video image has its own place on the panel.
    Image1 = new common::StretchedImage(Panel1);
    Image1->setObjectName("Image1");
    Image1->hide();

    const int widths[3] = {160, 400, 50};
    for (std::size_t i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(this);
        StatusPanels[i]->setObjectName("StatusPanel" + QString::number(i));
        StatusPanels[i]->setMinimumWidth(widths[i]);
        statusBar()->addWidget(StatusPanels[i], i == 2 ? 1 : 0);
    }

    gtForceRepaint = new QTimer(this);
    gtForceRepaint->setObjectName("gtForceRepaint");
    gtForceRepaint->setInterval(kRepaintInterval);
    m_errorBoxes = std::make_unique<ErrorBoxes>(*m_services.messages, *gtForceRepaint);
    m_files = std::make_unique<TmsrMainFiles>(*this, m_services, m_windows);
    m_core.AttachFiles(*m_files, *m_services.messages);
    // The preview paints and, while AutoRotateOn, turns its scene on the ticks.
    connect(gtForceRepaint, &QTimer::timeout, this,
            [this] { Guarded([this] { m_preview->RepaintTick(); }); });

    m_review = std::make_unique<TmsrMainReview>(*this);
    CreateMenus();
    Guarded([this] { FormCreate(); });
}

TmsrMainForm::~TmsrMainForm()
{
    m_session.reset();
    m_core.DetachVideo();
    m_video.reset();
    m_core.DetachFiles();
    // A splash still up when the window goes (start-up failed) goes with it.
    delete m_services.splash;
}

shared::ViewClock& TmsrMainForm::ViewClock() const
{
    return m_services.viewClock != nullptr ? *m_services.viewClock : shared::SteadyViewClock();
}

void TmsrMainForm::SetCompanionWindows(const ScannerWindows& windows)
{
    m_windows = windows;
    m_session.reset();
    m_session = std::make_unique<TmsrMainSession>(*this, m_services, m_windows);
    ReviewSessionSteps steps;
    steps.reloadAndProcessFrame = [this] { m_core.Session().ReloadReviewFrame(); };
    steps.compiling = [this] { return m_state.session.Compiling; };
    steps.setForRecompile = [this] { SetForRecompile(); };
    m_review->SetSessionSteps(steps);
    m_review->SetWindows(windows.review.compileSettings, windows.review.areaOfInterest);
}

void TmsrMainForm::ForgetCompanionWindows()
{
    // The video drives the video windows: it goes first.
    SetVideoComponents(nullptr, nullptr);
    m_review->SetWindows(nullptr, nullptr);
    // The rig's display is the Device Interface Settings window.
    m_core.AttachRig({});
}

void TmsrMainForm::SetPreview(ScannerPreview* preview)
{
    m_preview = preview != nullptr ? preview : &m_noPreview;
    if (!m_preview->Available())
        return;
    // The view's part of the create handler, which could not run before the view was there. The
    // view names its context " OpenGL Context Created" once it is made.
    Guarded([this] {
        const Status made =
            m_preview->CreateView([this](const QString& text) { SplashStatus(text); });
        m_viewFailed = !made.ok;
        if (!made.ok)
            HandleAppException(made.message);
    });
}

void TmsrMainForm::SetVideoComponents(VideoComponent* camera1, VideoComponent* camera2)
{
    if (m_video) {
        // The video goes before the screen it shows on.
        m_core.DetachVideo();
        m_video.reset();
        m_review->SetLiveMarkerPainter(nullptr);
    }
    if (camera1 == nullptr || camera2 == nullptr || m_windows.video.setDevice == nullptr)
        return;
    m_video = std::make_unique<TmsrMainVideo>(*this, m_services, m_windows);
    m_core.AttachVideo(*camera1, *camera2, *m_video, *m_services.messages);
    ScannerVideo* video = m_core.Video();
    m_video->SetVideo(*video);
    m_review->SetLiveMarkerPainter(
        [video](int32_t column) { video->Live().DrawCenterMarker(column); });
}

void TmsrMainForm::TranscodeVideoCommand()
{
    RunVideoCommand([this](ScannerVideo&) { m_video->TranscodeVideoCommand(); });
}

void TmsrMainForm::RunVideoCommand(const std::function<void(ScannerVideo&)>& command)
{
    if (ScannerVideo* video = m_core.Video()) {
        command(*video);
        // A refused command leaves the marks the menu moved where the state says.
        m_video->ShowVideoMarks();
        return;
    }
    ShowStatus(2, " Video Not Available");
    for (QAction* item : {FoldVideo1, CW1, CCW1, Horizontal1, Vertical1, ShowVideoCapturePanel1,
                          ShowVideoPlayerPanel1, ShowScanSessionPanel1})
        item->setChecked(false);
    NoRotation1->setChecked(true);
}

// ---------------------------------------------------------------------------------------------
// Scan session

void TmsrMainForm::RunSessionCommand(const std::function<void()>& command)
{
    Guarded(command);
}

void TmsrMainForm::InitializeSession()
{
    if (m_session && !m_state.session.SessionInitialized) {
        Guarded([this] { m_core.Session().InitializeSession(); });
        // Initialize clears the compile window's markers; the window shows that at once.
        m_review->ShowWindowsState();
    }
}

void TmsrMainForm::StartSession()
{
    if (m_session)
        Guarded([this] { m_core.Session().StartSession(); });
}

void TmsrMainForm::StopSession()
{
    if (m_session)
        Guarded([this] { m_core.Session().StopSession(); });
}

void TmsrMainForm::CompileSession()
{
    if (m_session)
        Guarded([this] { m_core.Session().CompileSession(); });
}

void TmsrMainForm::CancelSession()
{
    if (m_session)
        Guarded([this] { m_core.Session().CancelSession(); });
}

void TmsrMainForm::SetForRecompile()
{
    if (m_session)
        Guarded([this] { m_core.Session().SetForRecompile(); });
}

void TmsrMainForm::Process1Click()
{
    ShowCompanion(m_windows.processSettings);
}

void TmsrMainForm::DeviceInterface1Click()
{
    ShowCompanion(m_windows.deviceSettings);
}

void TmsrMainForm::SetAOI1Click()
{
    m_review->ShowAoiForm();
}

void TmsrMainForm::Compiler1Click()
{
    m_review->Compiler1Click();
}

void TmsrMainForm::FormCreate()
{
    // The data root: the documents folder when the suite is set up there, else beside the
    // program. Tests choose their own.
    m_state.folders.ProgramFolder =
        m_services.programFolder.empty() ? GetProgramFolder() : m_services.programFolder;
    m_state.folders.DataRoot =
        m_services.dataRoot.empty() ? ChooseDataRootForThisProgram() : m_services.dataRoot;

    // What a program killed in the middle of a write left, in any folder, goes; this program's
    // own temporary names are recorded from now on.
    m_unrecordedWrites = platform::UnrecordedWritesNotice(
        platform::TakeOverUnfinishedWrites(m_services.unfinishedWritesFolder));
    // Without the lock the update checker cannot see the scanner and might install under it; the
    // scanner itself runs on, but the user is told.
    if (const common::Status held = platform::HoldPresence(m_presence, m_services.presenceFolder,
                                                           platform::kScannerPresence);
        !held.ok)
        m_services.messages->ShowMessage(platform::PresenceFailureText(held), MessageIcon::Warning);

    SplashStatus("Initializing");
    SplashStatus("Inspecting DirectX Version");
    m_directXOk = m_services.videoLayerAvailable ? m_services.videoLayerAvailable()
                                                 : platform::VideoLayerAvailable();
    SplashStatus("Starting OpenGL Context Creation");
    ShowStatus(1, " Starting OpenGL Context Creation");
    SplashStatus("Initializing Form Size");
    LayoutGraphicsPanel();

    m_state.view.RenderWire = false;
    m_state.view.AutoRotateOn = true;
    m_state.session.SessionInitialized = false;
    m_state.video.VideoSourceName = "Unknown Video Device";
    ShowGraphicsMarks();
    RemoveFolderMarkers();
}

void TmsrMainForm::RemoveFolderMarkers()
{
    scanner::RemoveFolderMarkers(m_state.folders.DataRoot);
}

void TmsrMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (event->spontaneous())
        return;
    Guarded([this] { FormShow(); });
}

void TmsrMainForm::FormShow()
{
    QPalette palette = Panel1->palette();
    palette.setColor(QPalette::Window, QColor(28, 28, 28));
    Panel1->setPalette(palette);
    SplashStatus("Initializing Application Variables");
    m_state.session.Capturing = false;
    m_state.session.Reviewing = false;
    // A view whose context could not be made shows nothing: the window starts in video mode,
    // and a command that needs the view tries graphics mode again (and says when it fails).
    m_state.view.GraphicsMode = !m_viewFailed;
    m_state.video.FrameWidth = 640;
    m_state.video.FrameHeight = 480;
    SetPriority(ProcessPriority::Normal);
    setWindowTitle(kScannerCaption);
    m_state.video.LiveVideoOn = m_state.video.SecondCameraOn = m_state.video.PlayerOpen = false;
    m_state.video.PlayerPaused = m_state.video.Recording = m_state.video.FoldVideoOn = false;
    m_state.video.DualCameraMode = m_state.video.EnhancementsShown = false;
    SplashStatus("Setting Up Video");
    Panel1->show();
    if (!m_directXOk) {
        ShowStatus(2, " DirectX 8 or Higher Required");
        m_services.messages->ShowMessage("DirectX 8 or Higher Required.", MessageIcon::Warning);
    } else if (m_windows.allChecksPassed && !m_windows.allChecksPassed()) {
        ShowStatus(2, " This Machine Does Not Fully Support This Application ");
    }
    // The priority and the machine's checks take panel 2; a settings file that failed at
    // start-up is one the user can put right, so it is shown after them, and unrecorded writes,
    // which nothing else tells, last.
    if (!m_startSettingsFailure.empty())
        ShowStatus(2, ToQString(" " + m_startSettingsFailure));
    if (!m_unrecordedWrites.empty())
        ShowStatus(2, ToQString(" " + m_unrecordedWrites));
    m_shown = true;
    SplashStatus(StartingVersionText());
    LayoutGraphicsPanel();
    m_state.view.AutoRotateAngle = 0.0;
    gtForceRepaint->start();
    const Status painting = m_preview->StartPainting();
    if (!painting.ok)
        HandleAppException(painting.message);
    ShowGraphicsMarks();
    if (m_services.splash != nullptr) {
        m_services.sleeper->Sleep(1200);
        CloseSplash();
    }
    if (m_windows.showContourChoice)
        m_windows.showContourChoice();
    if (m_video)
        m_video->FormShow();
}

void TmsrMainForm::SplashStatus(const QString& text)
{
    if (m_services.splash != nullptr)
        m_services.splash->SetSplashStatus(text);
}

void TmsrMainForm::CloseSplash()
{
    if (m_services.splash == nullptr)
        return;
    m_services.splash->hide();
    m_services.splash->deleteLater();
    m_services.splash = nullptr;
}

void TmsrMainForm::LayoutGraphicsPanel()
{
    const QWidget* client = centralWidget();
    const int boxHeight = std::max(1, client->height() - 48);
    const int boxWidth = std::max(1, client->width() - 12);
    ScrollBox1->setGeometry(6, 12, boxWidth, boxHeight);
    const double aspect = static_cast<double>(kViewWidth) / kViewHeight;
    const int panelHeight = std::max(1, boxHeight - 24);
    const int panelWidth = RoundHalfUp(boxHeight * aspect);
    const int panelLeft =
        std::max(0, RoundHalfUp((boxWidth - RoundHalfUp(aspect * boxHeight)) / 2.0));
    Panel1->setGeometry(panelLeft, 12, panelWidth, panelHeight);
    ScrollBox1->widget()->resize(std::max(boxWidth, panelLeft + panelWidth),
                                 std::max(boxHeight, 12 + panelHeight));
    ShowStatus(0,
               "Frame Size: " + QString::number(panelWidth) + " x " + QString::number(panelHeight));
    m_preview->PanelResized();
}

void TmsrMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    Guarded([this] { FormResize(); });
}

void TmsrMainForm::FormResize()
{
    if (m_closing)
        return;
    if (m_state.view.GraphicsMode)
        LayoutGraphicsPanel();
    else if (m_state.session.Reviewing)
        m_review->LayoutReviewPanel();
    else if (ScannerVideo* video = m_core.Video())
        video->Live().LayoutVideoPanel();
}

std::vector<std::string> TmsrMainForm::PendingGLErrors()
{
    return DrainErrorCodes([this] { return m_preview->ReadGLError(); },
                           [this](unsigned code) { return m_preview->GLErrorText(code); });
}

void TmsrMainForm::HandleAppException(const std::string& text)
{
    m_errorBoxes->ShowException(text, [this] { return PendingGLErrors(); });
}

void TmsrMainForm::ReportPaintErrors(const std::vector<std::string>& errors)
{
    m_errorBoxes->PaintFinished(errors);
}

// ---------------------------------------------------------------------------------------------
// Closing

bool TmsrMainForm::WMSysCommandClose()
{
    if (!CloseConfirmed())
        return false;
    // The window closes whatever the answer to the clearing: a running session ends first, or
    // its frames would go on arriving into the store (or a compile go on reading them) while it
    // is cleared.
    if (m_session)
        Guarded([this] { m_core.Session().EndSessionForClose(); });
    ClearBufferFramesOnClose();
    return true;
}

bool TmsrMainForm::CloseConfirmed()
{
    switch (AskToCloseScanner(m_state.results, *m_services.messages)) {
    case CloseAnswer::SaveScan:
        Files().SaveScan();
        return false;
    case CloseAnswer::SaveTexture:
        Files().SaveTexture();
        return false;
    case CloseAnswer::Stay:
        return false;
    case CloseAnswer::Close:
        return true;
    }
    return false;
}

FrameClearing TmsrMainForm::ClearBufferFramesOnClose()
{
    // The frames of another scanner's running session are not this scanner's to clear. A store
    // without frame 0 is not offered at all, and then nothing is locked or made.
    if (CountStoredFrames(m_state.folders.DataRoot) > 0 && !m_core.Session().MayClearFrameStore())
        return {};
    FrameClearingProgress progress;
    if (m_windows.progress != nullptr) {
        QWidget* window = m_windows.progress;
        progress.show = [window] { common::ShowPainted(*window); };
    }
    progress.set = [this](const std::string& caption, const std::string& status, int percent) {
        SetProgress(caption, status, percent);
    };
    progress.close = [this] { CloseProgress(); };
    progress.pause = [this](int milliseconds) { m_services.sleeper->Sleep(milliseconds); };
    progress.pumpEvents = m_services.pumpEvents;
    return scanner::ClearBufferFramesOnClose(m_state.folders.DataRoot, *m_services.messages,
                                             progress);
}

void TmsrMainForm::closeEvent(QCloseEvent* event)
{
    bool close = m_shutDown;
    if (!close)
        Guarded([this, &close] { close = WMSysCommandClose(); });
    if (!close) {
        event->ignore();
        return;
    }
    Guarded([this] { FormClose(); });
    event->accept();
}

bool TmsrMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel && m_state.view.GraphicsMode &&
        watched == ScrollBox1->viewport()) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TmsrMainForm::wheelEvent(QWheelEvent* event)
{
    if (!m_state.view.GraphicsMode) {
        event->ignore();
        return;
    }
    const int delta = event->angleDelta().y();
    Guarded([this, delta] { m_preview->FormMouseWheel(delta); });
    event->accept();
}

void TmsrMainForm::FormClose()
{
    m_closing = true;
    ShutDownScanner();
}

void TmsrMainForm::TerminateScanner()
{
    m_terminating = true;
    ShutDownScanner();
}

void TmsrMainForm::ShutDownScanner()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    m_errorBoxes->KeepTimerStopped();
    gtForceRepaint->stop();
    const auto onError = [this](const std::string& text) {
        // Nobody waits for a box while the system ends the program; the shutdown goes on.
        if (m_terminating)
            std::fprintf(stderr, "%s\n", text.c_str());
        else
            HandleAppException(text);
    };
    const VideoRecording::HaltNotice haltNotice =
        m_terminating ? VideoRecording::HaltNotice::Silent : VideoRecording::HaltNotice::Tell;
    ShutdownSteps steps;
    // Whatever ends the program (File > Exit, the window's close, a termination request) may
    // come while the rig waits in the middle of a turntable step: the session ends there, with
    // the laser and the lamp off, before the board hears its stop.
    steps.endSession = GuardedStep([this] { m_core.Session().EndSessionForClose(); }, onError);
    if (m_windows.sendUsbStop) {
        steps.sendUsbStop = GuardedStep(
            [this] {
                // The board may be gone already; closing goes on either way.
                (void)m_windows.sendUsbStop();
            },
            onError);
    }
    if (ScannerVideo* video = m_core.Video()) {
        // Each with its burst capture off first.
        steps.haltRecording = GuardedStep(
            [video, haltNotice] { video->Recording().HaltRecording(haltNotice); }, onError);
        steps.stopLiveVideo = GuardedStep([video] { video->Live().StopLiveVideo(); }, onError);
        steps.closePlayer = GuardedStep([video] { (void)video->Player().ClosePlayer(); }, onError);
        steps.stopSecondCamera =
            GuardedStep([video] { video->Live().StopSecondCamera(); }, onError);
    }
    steps.shutdownGL = GuardedStep([this] { m_preview->ShutdownGL(); }, onError);
    steps.terminate = [this] {
        // What the window holds of the desktop goes with it: the presence lock and the screen
        // saver hold of a session that was still capturing.
        m_presence.Release();
        if (m_services.screenSaver != nullptr)
            m_services.screenSaver->Release();
        if (m_services.terminate)
            m_services.terminate();
    };
    scanner::ShutDownScanner(m_state.video, m_state.view, steps);
}

// ---------------------------------------------------------------------------------------------
// Commands

void TmsrMainForm::Exit1Click()
{
    // The close questions, unsaved results first; the frame store stays on disc for a later
    // look (only the window's own close offers to clear it).
    if (CloseConfirmed())
        ShutDownScanner();
}

void TmsrMainForm::OpenScan1Click()
{
    // Its build takes the view panel from the session's camera.
    if (m_core.Session().RefuseWhileRunning("Open Scan"))
        return;
    if (!m_preview->Available()) {
        ShowStatus(2, " 3D Preview Not Available");
        return;
    }
    Files().OpenScan1Click();
}

void TmsrMainForm::OpenTexture1Click()
{
    // The texture takes the video panel: the session's camera would stop.
    if (m_core.Session().RefuseWhileRunning("Open Texture"))
        return;
    Files().OpenTexture1Click();
}

void TmsrMainForm::ToggleViewMode()
{
    if (!m_preview->Available()) {
        m_state.view.GraphicsMode = false;
        ShowGraphicsMarks();
        return;
    }
    const bool videoRuns = m_state.video.LiveVideoOn || m_state.video.PlayerOpen;
    const bool wasGraphicsMode = m_state.view.GraphicsMode;
    m_preview->ToggleGraphicsMode();
    // Graphics mode left without video running (the menu, Video On, a player start, Open
    // Texture) takes the colour window the Graphics menu opened with it.
    if (wasGraphicsMode && !m_state.view.GraphicsMode && !videoRuns &&
        m_windows.closeColorFromGraphics)
        m_windows.closeColorFromGraphics();
    ShowGraphicsMarks();
}

ScannerViewArea TmsrMainForm::ViewArea()
{
    return {centralWidget(), ScrollBox1, Panel1, Image1};
}

ScannerVideoActions TmsrMainForm::VideoActions()
{
    ScannerVideoActions a;
    a.FoldVideo1 = FoldVideo1;
    a.NoRotation1 = NoRotation1;
    a.CW1 = CW1;
    a.CCW1 = CCW1;
    a.Horizontal1 = Horizontal1;
    a.Vertical1 = Vertical1;
    a.Play1 = Play1;
    a.RecordVideo1 = RecordVideo1;
    a.ShowVideoCapturePanel1 = ShowVideoCapturePanel1;
    a.ShowVideoPlayerPanel1 = ShowVideoPlayerPanel1;
    a.ShowScanSessionPanel1 = ShowScanSessionPanel1;
    return a;
}

void TmsrMainForm::CloseVideoMode()
{
    if (ScannerVideo* video = m_core.Video())
        video->CloseVideoMode();
}

void TmsrMainForm::SetProgress(const std::string& caption, const std::string& status, int percent)
{
    if (m_windows.progress != nullptr && !m_windows.progress->isVisible())
        common::ShowPainted(*m_windows.progress);
    if (m_windows.setProgress)
        m_windows.setProgress(ToQString(caption), ToQString(status), percent);
}

void TmsrMainForm::CloseProgress()
{
    if (m_windows.progress != nullptr)
        m_windows.progress->close();
}

void TmsrMainForm::ShowFrameImage(const FrameBitmap& frame)
{
    DisplayPicture picture;
    PictureFromFrame(frame, picture);
    Image1->CopyPicture(picture.pixels.data(), picture.width, picture.height);
    Image1->update();
}

void TmsrMainForm::ApplyVideoImageLayout(int frameWidth, int frameHeight)
{
    m_review->LayoutPanelForPicture(frameWidth, frameHeight);
}

void TmsrMainForm::SetPriority(ProcessPriority priority)
{
    const shared::PriorityChange change = shared::ChangePriority(
        *m_services.messages, *m_services.desktop, kRealTimeQuestion, m_priority, priority);
    if (change.tried)
        m_priorityRefusal = change.refusal;
    m_priority = change.inForce;
    // The menu has already moved the mark; it shows the priority in force.
    ShowPriorityMarks(m_priority);
    if (!change.statusText.isEmpty())
        ShowStatus(2, change.statusText);
}

void TmsrMainForm::OpenDocument(const char* pdfName, const char* textName, const char* failureText)
{
    shared::OpenDocumentOrText(
        *m_services.desktop, *m_services.messages, m_state.folders.DataRoot + "documents/", pdfName,
        textName, failureText,
        [this](const char* box, const std::string& why) { ShowFailure(box, why); });
}

void TmsrMainForm::OpenWebPage(const std::string& url)
{
    shared::OpenUrlOrReport(*m_services.desktop, *m_services.messages, url);
}

void TmsrMainForm::CheckforUpdates1Click()
{
    shared::StartRenovex(
        *m_services.desktop, *m_services.messages, m_state.folders.ProgramFolder,
        [this](const char* box, const std::string& why) { ShowFailure(box, why); });
}

bool TmsrMainForm::PreviewCommandAllowed()
{
    if (!m_preview->Available()) {
        ShowStatus(2, " 3D Preview Not Available");
        return false;
    }
    return m_state.view.GraphicsMode;
}

void TmsrMainForm::Surface1Click()
{
    if (PreviewCommandAllowed())
        m_state.view.RenderWire = false;
    ShowGraphicsMarks();
}

void TmsrMainForm::Wire1Click()
{
    if (PreviewCommandAllowed())
        m_state.view.RenderWire = true;
    ShowGraphicsMarks();
}

void TmsrMainForm::ResetView1Click()
{
    if (PreviewCommandAllowed())
        m_preview->ResetView();
}

void TmsrMainForm::Color1Click()
{
    if (!PreviewCommandAllowed())
        return;
    if (m_windows.showColorFromGraphics)
        m_windows.showColorFromGraphics();
    else
        ShowCompanion(m_windows.colorSettings);
}

void TmsrMainForm::AutoRotate1Click()
{
    if (PreviewCommandAllowed())
        m_state.view.AutoRotateOn = !m_state.view.AutoRotateOn;
    ShowGraphicsMarks();
}

void TmsrMainForm::SetGraphicsMode1Click()
{
    // Graphics mode stops the camera a running session captures from.
    if (!m_state.video.Recording && !m_core.Session().RefuseWhileRunning("Set Graphics Mode")) {
        if (m_preview->Available()) {
            const bool videoRuns = m_state.video.LiveVideoOn || m_state.video.PlayerOpen;
            ToggleViewMode();
            Image1->setVisible(!m_state.view.GraphicsMode && videoRuns);
        } else {
            ShowStatus(2, " 3D Preview Not Available");
        }
    }
    ShowGraphicsMarks();
}

void TmsrMainForm::ShowGraphicsMarks()
{
    Surface1->setChecked(!m_state.view.RenderWire);
    Wire1->setChecked(m_state.view.RenderWire);
    AutoRotate1->setChecked(m_state.view.AutoRotateOn);
    SetGraphicsMode1->setChecked(m_state.view.GraphicsMode);
}

void TmsrMainForm::ShowCompanion(QWidget* window)
{
    if (window == nullptr)
        return;
    window->show();
    window->raise();
    window->activateWindow();
}

// ---------------------------------------------------------------------------------------------
// Status

void TmsrMainForm::ShowStatus(int panel, const QString& text)
{
    QLabel* label = StatusPanels[static_cast<std::size_t>(panel)];
    label->setText(text);
    label->repaint();
    emit PanelTextChanged(panel, text);
}

void TmsrMainForm::WithdrawStatus(int panel, const QString& text)
{
    if (PanelText(panel) == text)
        ShowStatus(panel, " ");
}

void TmsrMainForm::ShowSettingsFailure(const std::string& reason)
{
    ShowStatus(2, ToQString(" " + reason));
    if (!m_shown && m_startSettingsFailure.empty())
        m_startSettingsFailure = reason;
}

void TmsrMainForm::ReportSettingsSave(BoxStatus saved)
{
    if (saved.ok())
        return;
    // The reason is on show while the box waits for its OK.
    ShowSettingsFailure(saved.status.message);
    m_services.messages->ShowMessage(saved.box, saved.icon);
}

QString TmsrMainForm::PanelText(int panel) const
{
    return StatusPanels[static_cast<std::size_t>(panel)]->text();
}

void TmsrMainForm::ShowFailure(const char* boxText, const std::string& reason)
{
    ShowStatus(2, ToQString(" " + reason));
    m_services.messages->ShowMessage(boxText, MessageIcon::Error);
}

} // namespace scanner
