#include "builder/app/gtMainFormPM.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScrollArea>
#include <QStatusBar>
#include <QSurfaceFormat>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "builder/app/afAdjustmentsFormPM.h"
#include "builder/app/dmDistanceMeasurementFormPM.h"
#include "builder/app/dpDisplayPreferencesFormPM.h"
#include "builder/app/dsDeleteSurfacesFormPM.h"
#include "builder/app/gtBuilderStartUp.h"
#include "builder/app/gtDesktopCommands.h"
#include "builder/app/gtGraphicsCaptureFormPM.h"
#include "builder/app/gtModelFileDialogs.h"
#include "builder/app/gtOpenGLFunctionsPM.h"
#include "builder/app/msrSystemOverviewFormPM.h"
#include "builder/app/smsSoftenModelSurfacesFormPM.h"
#include "builder/app/ssfSplashScreenFormPM.h"
#include "builder/app/stsSmoothTriangleSurfaceFormPM.h"
#include "builder/app/taTextureAdjustmentFormPM.h"
#include "common/DataRoot.h"
#include "common/MessageSink.h"
#include "common/RunGuarded.h"
#include "common/qt/ErrorBoxes.h"
#include "common/qt/QtConvert.h"
#include "common/qt/QtDataRoot.h"
#include "platform/system/StaleTemporaries.h"

using namespace common;

namespace builder {

namespace {

constexpr int kDesignRepaintInterval = 25; // ms

} // namespace

// ---------------------------------------------------------------------------------------------
// Life cycle

TgtMainForm::TgtMainForm(const BuilderServices& services, const QString& commandLine,
                         QWidget* parent)
    : QMainWindow(parent), m_services(services), m_commandLine(commandLine)
{
    setObjectName("gtMainForm");
    setMinimumSize(200, 200);
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName("ScrollBox1");
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setBackgroundRole(QPalette::Mid);
    ScrollBox1->setWidgetResizable(false);
    auto* canvas = new QWidget;
    canvas->setAutoFillBackground(true);
    ScrollBox1->setWidget(canvas);
    m_core.Attach(*this);
    m_view = std::make_unique<TgtModelView>(state, static_cast<ModelViewHost&>(*this),
                                            *m_services.messages, canvas);
    if (m_services.viewClock != nullptr)
        m_view->SetClock(*m_services.viewClock);
    m_texture = std::make_unique<TgtModelTexture>(
        state, *m_view, static_cast<ModelTextureHost&>(*this), m_services);
    setCentralWidget(ScrollBox1);

    const int widths[3] = {160, 400, 50};
    for (int i = 0; i < 3; ++i) {
        StatusPanels[static_cast<std::size_t>(i)] = new QLabel(this);
        StatusPanels[static_cast<std::size_t>(i)]->setMinimumWidth(widths[i]);
        statusBar()->addWidget(StatusPanels[static_cast<std::size_t>(i)], i == 2 ? 1 : 0);
    }

    gtForceRepaint = new QTimer(this);
    gtForceRepaint->setObjectName("gtForceRepaint");
    gtForceRepaint->setInterval(kDesignRepaintInterval);
    m_errorBoxes = std::make_unique<ErrorBoxes>(*m_services.messages, *gtForceRepaint);
    connect(gtForceRepaint, &QTimer::timeout, this,
            [this] { Guarded([this] { gtForceRepaintTimer(); }); });
    gtAutoRotateSparker = new QTimer(this);
    gtAutoRotateSparker->setObjectName("gtAutoRotateSparker");
    gtAutoRotateSparker->setInterval(TimerInterval(1));
    connect(gtAutoRotateSparker, &QTimer::timeout, this,
            [this] { Guarded([this] { gtAutoRotateSparkerTimer(); }); });

    CreateMenus();
    Guarded([this] { FormCreate(); });
    // The view's panel, also when the create handler ended before its view step.
    (void)m_view->CreateGLContext(QSurfaceFormat::defaultFormat());
    Panel1 = m_view->Area();
}

TgtMainForm::~TgtMainForm()
{
    // A splash still up when the window goes (start-up failed) goes with it.
    delete m_windows.splash;
    m_core.Detach();
}

void TgtMainForm::SetCompanionWindows(const BuilderWindows& windows)
{
    m_windows = windows;
    LinkCompanionWindows();
    if (m_windows.displayPreferences != nullptr) {
        TdpDisplayPreferencesForm::Hooks hooks;
        hooks.repaintInterval = [this] { return gtForceRepaint->interval(); };
        hooks.setRepaintInterval = [this](int ms) {
            gtForceRepaint->setInterval(TimerInterval(ms));
        };
        hooks.loadRenderMode = [this] {
            ShowSettingsFailure(ShowBox(*m_services.messages, LoadDisplayPreferences(state.store)));
            return std::clamp(state.store.settings.RenderMode, 0, 3);
        };
        // The store keeps the mode the user chose: the one loaded until another is applied.
        // `m_renderMode` is only the mode in force, which stays immediate until a model is
        // shown, or when the user declines the loaded mode for this run.
        // Runs from the window's close, a Qt handler: guarded like the other hooks.
        hooks.saveRenderMode = [this] {
            Guarded([this] { ReportSettingsSave(SaveDisplayPreferences(state.store)); });
        };
        hooks.applyRenderMode = [this] { Guarded([this] { ApplyRenderMode(); }); };
        m_windows.displayPreferences->Attach(hooks);
    }
}

void TgtMainForm::LinkCompanionWindows()
{
    // Only the windows of the last call hear this window's notifications; a window left out
    // stays unlinked.
    for (const QMetaObject::Connection& link : m_windowLinks)
        disconnect(link);
    m_windowLinks.clear();
    auto link = [this](auto signal, auto* receiver, auto slot) {
        m_windowLinks.push_back(connect(this, signal, receiver, slot));
    };
    const BuilderWindows& w = m_windows;
    if (w.graphicsCapture != nullptr)
        link(&TgtMainForm::Painted, w.graphicsCapture, &TgtGraphicsCaptureForm::ViewPainted);
    if (w.smoothSurfaces != nullptr) {
        link(&TgtMainForm::RebuildProgress, w.smoothSurfaces,
             &TstsSmoothTriangleSurfaceForm::ShowRebuildProgress);
        link(&TgtMainForm::ModelReplaced, w.smoothSurfaces,
             &TstsSmoothTriangleSurfaceForm::ForgetUndo);
    }
    if (w.softenSurfaces != nullptr)
        link(&TgtMainForm::ModelReplaced, w.softenSurfaces,
             &TsmsSoftenModelSurfacesForm::ForgetUndo);
    if (w.adjustments != nullptr) {
        link(&TgtMainForm::RebuildProgress, w.adjustments,
             &TafAdjustmentsForm::ShowRebuildProgress);
        link(&TgtMainForm::ModelReplaced, w.adjustments, &TafAdjustmentsForm::ForgetUndo);
    }
    if (w.deleteSurfaces != nullptr) {
        link(&TgtMainForm::BrushProgress, w.deleteSurfaces, &TdsDeleteSurfacesForm::SetProgress);
        link(&TgtMainForm::BrushRecordProgress, w.deleteSurfaces->ProgressBar1,
             &QProgressBar::setValue);
    }
    if (w.distanceMeasurement != nullptr)
        link(&TgtMainForm::DistanceMeasured, w.distanceMeasurement,
             &TdmDistanceMeasurementForm::ShowDistance);
    if (w.displayPreferences != nullptr)
        link(&TgtMainForm::FrameRateChanged, w.displayPreferences->Label1, &QLabel::setText);
    if (w.textureAdjustment != nullptr) {
        link(&TgtMainForm::TextureAngleChosen, w.textureAdjustment,
             &TtaTextureAdjustmentForm::ShowAngle);
        link(&TgtMainForm::ModelFileTextureTaken, w.textureAdjustment,
             &TtaTextureAdjustmentForm::ShowModelFileTexture);
    }
}

void TgtMainForm::FormCreate()
{
    m_splashActive = true;
    // The data root: the documents folder when the suite is set up there, else beside the
    // program. Tests choose their own.
    m_programFolder =
        m_services.programFolder.empty() ? GetProgramFolder() : m_services.programFolder;
    state.DataRoot =
        m_services.dataRoot.empty() ? ChooseDataRootForThisProgram() : m_services.dataRoot;
    state.store.DataRoot = state.DataRoot;

    // What a program killed in the middle of a write left, in any folder, goes; this program's
    // own temporary names are recorded from now on.
    m_unrecordedWrites = platform::UnrecordedWritesNotice(
        platform::TakeOverUnfinishedWrites(m_services.unfinishedWritesFolder));
    // Without the lock the update checker cannot see the builder and might install under it; the
    // builder itself runs on, but the user is told.
    if (const Status held = platform::HoldPresence(m_presence, m_services.presenceFolder,
                                                   platform::kBuilderPresence);
        !held.ok)
        m_services.messages->ShowMessage(platform::PresenceFailureText(held), MessageIcon::Warning);

    const CommandLineFile commandLineKind = ClassifyCommandLine(m_commandLine);
    switch (commandLineKind) {
    case CommandLineFile::None:
        break;
    case CommandLineFile::Scan:
    case CommandLineFile::Model:
        m_commandLineKind = commandLineKind;
        break;
    case CommandLineFile::Unsupported:
        m_services.messages->ShowMessage("File Format " + ToStdString(ExtensionOf(m_commandLine)) +
                                             " Not Supported for Import",
                                         MessageIcon::Warning);
        break;
    }
    SplashStatus("Initializing");
    m_view->StartUp();
    SplashStatus("Setting Up Form");
    // The settings the view reads each frame: colours and auto-rotation. A missing file shows
    // its box and leaves the defaults; the status bar says which file and why.
    ShowSettingsFailure(ShowBox(*m_services.messages, LoadColorSettings(state.store)));
    ShowSettingsFailure(ShowBox(*m_services.messages, LoadAutoRotateSettings(state.store)));
    SplashStatus("Starting OpenGL Context Creation");
    // A display without the view's context ends the create handler here, in the exception
    // handler; the program runs on without its view.
    if (const Status made = m_view->CreateGLContext(QSurfaceFormat::defaultFormat()); !made.ok)
        throw std::runtime_error(made.message);
    state.gl.GlossEnabled = false;
}

void TgtMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (event->spontaneous())
        return;
    Guarded([this] { FormShow(); });
}

void TgtMainForm::FormShow()
{
    SplashStatus("Setting Up Form");
    setWindowTitle(kNoModelCaption);
    LayOutView();
    // The view box follows the panel as laid out now; later resizes change only the viewport.
    state.gl.box = PanelViewBox(Panel1->width(), Panel1->height());
    m_view->TakePanelViewport();
    state.RepaintEnabled = true;
    RunRepaintTimer();
    // The video layer stands where DirectX stood: without it no clip can be made, and the
    // other checks are skipped.
    SplashStatus("Inspecting DirectX Version");
    if (!TgtGraphicsCaptureForm::HasDirectShow())
        m_services.messages->ShowMessage("DirectX 8 or Higher Required.", MessageIcon::Warning);
    else if (m_windows.systemOverview != nullptr && !m_windows.systemOverview->AllChecksPassed())
        SetPanel(2, " This Machine Does Not Fully Support Pelmora ");
    SplashStatus("Setting Application Priority");
    SetPriority(ProcessPriority::Normal);
    // The priority text takes panel 2; a settings file that failed at start-up matters more,
    // and unrecorded writes, which nothing else tells, most.
    if (!m_startSettingsFailure.empty())
        SetPanel(2, ToQString(" " + m_startSettingsFailure));
    if (!m_unrecordedWrites.empty())
        SetPanel(2, ToQString(" " + m_unrecordedWrites));
    SplashStatus(StartingVersionText());
    const bool fileToOpen = m_commandLineKind != CommandLineFile::None;
    if (!fileToOpen && m_windows.splash != nullptr) {
        m_services.sleeper->Sleep(800);
        CloseSplash();
    }
    m_view->RestartTurn();
    gtAutoRotateSparker->start();
    m_autoRotateOn = true;
    AutoRotateModel1->setChecked(true);
    AutoRotate1->setChecked(true);
    ShowViewChoiceMarks();
    state.LogoMode = true;
    m_view->FrameRateCounter = 0;
    m_view->FrameRateValue = 0;
    if (fileToOpen) {
        // Its questions and boxes belong over the window they are about: the file opens once
        // the window is on screen and the event loop runs, so they paint.
        m_openWhenExposed = true;
        windowHandle()->installEventFilter(this);
        return;
    }
    m_splashActive = false;
}

bool TgtMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (m_openWhenExposed && watched == windowHandle() && event->type() == QEvent::Expose &&
        windowHandle()->isExposed()) {
        m_openWhenExposed = false;
        windowHandle()->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] {
            Guarded([this] { OpenCommandLineFile(); });
            m_splashActive = false;
        });
    }
    return QMainWindow::eventFilter(watched, event);
}

void TgtMainForm::OpenCommandLineFile()
{
    const CommandLineFile kind = m_commandLineKind;
    m_commandLineKind = CommandLineFile::None;
    OpenCommandLineFile(kind, m_commandLine);
}

void TgtMainForm::OpenCommandLineFile(CommandLineFile kind, const QString& file)
{
    // The file would replace the model on screen: a declined question leaves both as they are.
    const bool opens = kind == CommandLineFile::Scan || kind == CommandLineFile::Model;
    if (opens && m_core.MayLetModelGo()) {
        if (kind == CommandLineFile::Scan)
            OpenScanRoad(file, "Building RSD File " + FileNameOnly(file),
                         "Building RSD File Completed");
        else
            OpenModelRoad(file, "Opening KMF File " + FileNameOnly(file),
                          "Opening KMF File Completed");
    }
    CloseSplash();
}

void TgtMainForm::CloseSplash()
{
    if (m_windows.splash == nullptr)
        return;
    m_windows.splash->hide();
    m_windows.splash->deleteLater();
    m_windows.splash = nullptr;
}

void TgtMainForm::SplashStatus(const QString& text)
{
    if (m_splashActive && m_windows.splash != nullptr)
        m_windows.splash->SetSplashStatus(text);
}

void TgtMainForm::HandleAppException(const std::string& text)
{
    m_errorBoxes->ShowException(text, [this] { return m_view->PendingGLErrors(); });
}

bool TgtMainForm::WMSysCommandClose()
{
    try {
        switch (AskToClose(*m_services.messages, m_core.UnsavedModel())) {
        case CloseDecision::SaveFirst:
            SaveModel();
            return false;
        case CloseDecision::Close:
            return true;
        case CloseDecision::Stay:
            return false;
        }
        return false;
    } catch (const std::exception&) {
        m_services.messages->ShowMessage("Closing Application Generated Runtime Errors",
                                         MessageIcon::Error);
        return false;
    }
}

void TgtMainForm::closeEvent(QCloseEvent* event)
{
    bool close = m_closeConfirmed || m_shutDown;
    if (!close)
        Guarded([this, &close] { close = WMSysCommandClose(); });
    if (!close) {
        event->ignore();
        return;
    }
    m_closeConfirmed = false;
    Guarded([this] { FormClose(); });
    event->accept();
}

void TgtMainForm::TerminateBuilder()
{
    Guarded([this] { FormClose(); });
}

void TgtMainForm::FormClose()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    CloseWindowsReportingSavesOnce([this] { CloseSettingsWindows(m_windows); });
    m_errorBoxes->KeepTimerStopped();
    gtAutoRotateSparker->stop();
    gtForceRepaint->stop();
    state.RepaintEnabled = false;
    m_core.FreeModelData();
    m_view->ReleaseGL();
    m_presence.Release();
    if (m_services.terminate)
        m_services.terminate();
}

// ---------------------------------------------------------------------------------------------
// Menu commands

void TgtMainForm::ShowWindow(QWidget* window)
{
    if (window == nullptr)
        return;
    window->show();
    window->raise();
}

void TgtMainForm::OpenTool(bool& toolFlag, QWidget* window)
{
    state.gl.ToolActive = true;
    toolFlag = true;
    ShowWindow(window);
}

bool TgtMainForm::ViewCommandAllowed()
{
    if (m_view->Panel() != nullptr)
        return true;
    SetPanel(2, ToQString(" " + std::string(kViewUnavailableText)));
    return false;
}

void TgtMainForm::ToggleAutoRotate()
{
    m_autoRotateOn = !m_autoRotateOn;
    if (m_autoRotateOn) {
        m_view->RestartTurn();
        gtAutoRotateSparker->start();
    } else
        gtAutoRotateSparker->stop();
    AutoRotateModel1->setChecked(m_autoRotateOn);
    AutoRotate1->setChecked(m_autoRotateOn);
}

void TgtMainForm::ToggleViewChoice(bool ViewChoices::*choice)
{
    state.view.*choice = !(state.view.*choice);
    ShowViewChoiceMarks();
}

void TgtMainForm::ToggleRotateGuide()
{
    bool& shown = state.view.rotateGuideShown;
    shown = !shown;
    ShowViewChoiceMarks();
    SetPanel(1, shown ? " Rotate Guide Set to Show" : " Rotate Guide Set to Hide ");
}

void TgtMainForm::ChangeSurface(const std::function<void()>& change)
{
    const SurfaceColourFields before = SurfaceFieldsOf(state.store.settings.ColorSettings.Surface);
    change();
    if (SurfaceFieldsOf(state.store.settings.ColorSettings.Surface) != before)
        m_core.MarkModelEdited();
}

void TgtMainForm::ToggleGloss()
{
    // The model file keeps the surface's specular level, which the gloss sets.
    ChangeSurface([this] { ToggleGlossLevel(); });
}

void TgtMainForm::ToggleGlossLevel()
{
    state.gl.GlossEnabled = !state.gl.GlossEnabled;
    Gloss1->setChecked(state.gl.GlossEnabled);
    AddGloss1->setChecked(state.gl.GlossEnabled);
    ColorSettingsRecord& colors = state.store.settings.ColorSettings;
    const bool sent = m_view->WithContext([this, &colors] {
        if (state.gl.GlossEnabled)
            GlossOn(state.gl, colors);
        else
            GlossOff(state.gl, colors);
    });
    // Without a context only the level is kept; the view sends it when it gets one.
    if (!sent)
        colors.Surface.Level = state.gl.GlossEnabled ? 0.7 : 0.2;
}

void TgtMainForm::ApplyGlossOff()
{
    // Gloss off sets the specular level, which the model file keeps.
    ChangeSurface([this] {
        ColorSettingsRecord& colors = state.store.settings.ColorSettings;
        if (!m_view->WithContext([this, &colors] { GlossOff(state.gl, colors); }))
            colors.Surface.Level = 0.2;
    });
}

Status TgtMainForm::SaveNormalMap(const QString& file)
{
    return m_view->SaveNormalMap(file);
}

void TgtMainForm::SetRepaintTimer(bool on)
{
    m_windowStoppedRepaints = !on;
    RunRepaintTimer();
}

void TgtMainForm::HoldRepaints(bool held)
{
    m_roadHoldsRepaints = held;
    RunRepaintTimer();
}

void TgtMainForm::RunRepaintTimer()
{
    const bool run = !m_shutDown && !m_roadHoldsRepaints && !m_windowStoppedRepaints;
    if (!run)
        gtForceRepaint->stop();
    else if (!gtForceRepaint->isActive())
        gtForceRepaint->start();
}

void TgtMainForm::SetPriority(ProcessPriority priority)
{
    const PriorityChange change = ChangePriority(m_services, m_priority, priority);
    m_priority = change.inForce;
    // The menu has already moved the mark; it shows the priority in force.
    ShowPriorityMarks(m_priority);
    if (!change.statusText.isEmpty())
        SetPanel(2, change.statusText);
}

void TgtMainForm::OpenDocument(const char* pdfName, const char* textName, const char* failureText)
{
    OpenBuilderDocument(m_services, state.DataRoot, pdfName, textName, failureText,
                        [this](const char* box, const std::string& why) { ShowFailure(box, why); });
}

void TgtMainForm::OpenWebPage(const std::string& url)
{
    OpenBuilderWebPage(m_services, url);
}

void TgtMainForm::StartRenovex()
{
    StartRenovexProgram(m_services, m_programFolder,
                        [this](const char* box, const std::string& why) { ShowFailure(box, why); });
}

void TgtMainForm::Exit1Click()
{
    if (!WMSysCommandClose())
        return;
    m_closeConfirmed = true;
    close();
}

// ---------------------------------------------------------------------------------------------
// Textures

bool TgtMainForm::ChooseAndLoadTexture(QWidget* dialogParent, int slot,
                                       const QString& initialFolder,
                                       const std::function<bool()>& mayLoad)
{
    return m_texture->ChooseAndLoadTexture(dialogParent, slot, initialFolder, mayLoad);
}

void TgtMainForm::AdjustTexture()
{
    m_texture->AdjustTexture();
    // The turned, flipped or moved texture is what the next save writes.
    if (state.ModelTextureLoaded)
        m_core.MarkModelEdited();
}

void TgtMainForm::LoadTexture1Click()
{
    if (!state.ModelLoaded)
        return;
    // Only a full scan has the cylinder the texture is wrapped round.
    if (ChooseAndLoadTexture(this, kModelTextureSlot, ToQString(state.DataRoot + "scan/"),
                             [this] { return state.store.header.ScanType == 2; })) {
        state.ModelTextureLoaded = true;
        m_core.MarkModelEdited(); // the next save carries the texture
        SetPanel(1, " Texture Loaded");
    }
}

void TgtMainForm::HideTextureClick(bool hidden)
{
    state.view.textureHidden = hidden;
    ShowViewChoiceMarks();
    if (state.ModelTextureLoaded)
        m_core.MarkModelEdited();
}

void TgtMainForm::TextureModeClick(bool decal)
{
    const bool wasShown = !state.view.textureHidden;
    const bool wasDecal = state.view.Decal();
    ShowTextureChecks(decal);
    state.store.texture.TextureMode = decal ? 1 : 2;
    if (state.ModelTextureLoaded && (!wasShown || wasDecal != decal))
        m_core.MarkModelEdited();
}

void TgtMainForm::ApplyMaterial()
{
    // Without a context the view sends the material when it gets one.
    m_view->WithContext([this] { SetupMaterial(state.gl); });
}

// ---------------------------------------------------------------------------------------------
// Save and export

void TgtMainForm::SaveModel()
{
    m_core.SaveModel();
}

void TgtMainForm::ExportModel1Click()
{
    m_core.ExportModel();
}

// ---------------------------------------------------------------------------------------------
// View

void TgtMainForm::ShowViewChoiceMarks()
{
    const ViewChoices& view = state.view;
    Surface1->setChecked(view.surface);
    Surface2->setChecked(view.surface);
    Wire1->setChecked(view.wire);
    Wire2->setChecked(view.wire);
    Points1->setChecked(view.points);
    Quads1->setChecked(view.quads);
    NoTexture1->setChecked(view.textureHidden);
    HideTexture1->setChecked(view.textureHidden);
    Decal1->setChecked(view.textureMode == ViewChoices::TextureMode::Decal);
    Modulate1->setChecked(view.textureMode == ViewChoices::TextureMode::Modulate);
    HideRotateGuide1->setChecked(!view.rotateGuideShown);
    HideRotateGuide2->setChecked(!view.rotateGuideShown);
}

void TgtMainForm::LayOutView()
{
    m_view->LayOut(ScrollBox1->viewport()->size());
}

void TgtMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    Guarded([this] { LayOutView(); });
}

void TgtMainForm::ResetView()
{
    m_view->ResetView();
    // A maximised window has room to show the whole model at once.
    if (!state.LogoMode && !state.store.header.RawBackupPending && isMaximized())
        FitViewBox(state.measures, state.gl.box);
}

void TgtMainForm::gtForceRepaintTimer()
{
    m_view->RepaintTick();
}

void TgtMainForm::gtAutoRotateSparkerTimer()
{
    gtAutoRotateSparker->setInterval(TimerInterval(m_view->AutoRotateTick()));
}

bool TgtMainForm::GLReady() const
{
    return m_view->GLReady();
}

// ---------------------------------------------------------------------------------------------
// Input

void TgtMainForm::wheelEvent(QWheelEvent* event)
{
    if (!m_view->WheelWanted(event->modifiers())) {
        QMainWindow::wheelEvent(event);
        return;
    }
    m_view->FormMouseWheel(event->angleDelta().y());
    event->accept();
}

void TgtMainForm::mouseMoveEvent(QMouseEvent* event)
{
    QMainWindow::mouseMoveEvent(event);
    Guarded([this] {
        SetPanel(2, " ");
        m_view->EndRightDrag();
    });
}

void TgtMainForm::mouseReleaseEvent(QMouseEvent* event)
{
    QMainWindow::mouseReleaseEvent(event);
    Guarded([this] { m_view->EndRightDrag(); });
}

void TgtMainForm::keyPressEvent(QKeyEvent* event)
{
    QMainWindow::keyPressEvent(event);
    Guarded([&] { m_view->FormKeyDown(event->key()); });
}

void TgtMainForm::keyReleaseEvent(QKeyEvent* event)
{
    QMainWindow::keyReleaseEvent(event);
    if (event->isAutoRepeat())
        return;
    Guarded([this] {
        m_view->FormKeyUp();
        update();
    });
}

} // namespace builder
