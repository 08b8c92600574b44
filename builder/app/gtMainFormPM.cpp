#include "builder/app/gtMainFormPM.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStatusBar>
#include <QTimer>
#include <QWheelEvent>

#include <malloc.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "builder/app/afAdjustmentsFormPM.h"
#include "builder/app/ctvCutTroughViewFormPM.h"
#include "builder/app/dmDistanceMeasurementFormPM.h"
#include "builder/app/dpDisplayPreferencesFormPM.h"
#include "builder/app/dsDeleteSurfacesFormPM.h"
#include "builder/app/eoExportOptionsFormPM.h"
#include "builder/app/gtAutoRotateSettingFormPM.h"
#include "builder/app/gtColorSettingsFormPM.h"
#include "builder/app/gtGraphicsCaptureFormPM.h"
#include "builder/app/mmModelMetricsFormPM.h"
#include "builder/app/mrsModelRenderSettingsFormPM.h"
#include "builder/app/msrSystemOverviewFormPM.h"
#include "builder/app/prvPelmoraRenovexFormPM.h"
#include "builder/app/smsSoftenModelSurfacesFormPM.h"
#include "builder/app/ssShaderSettingsFormPM.h"
#include "builder/app/ssfSplashScreenFormPM.h"
#include "builder/app/stsSmoothTriangleSurfaceFormPM.h"
#include "builder/app/taTextureAdjustmentFormPM.h"
#include "builder/core/clsExportDispatcherPM.h"
#include "builder/core/ModelFileRoad.h"
#include "builder/core/ioFilePakagingPM.h"
#include "builder/core/msrScanBuildRoadPM.h"
#include "builder/core/msrTriangulationPM.h"
#include "builder/core/gtSurfaceNormalsPM.h"
#include "builder/core/ppbProcessProgressBarFormPM.h"
#include "builder/core/stnSmoothTriangleNormalsPM.h"
#include "common/DataRoot.h"
#include "common/MakerInfo.h"
#include "common/MessageSink.h"
#include "common/Version.h"
#include "common/qt/QtConvert.h"
#include "common/qt/QtDataRoot.h"
#include "common/qt/RunGuarded.h"
#include "shared/msrAboutFormPM.h"

using namespace common;

using shared::ShowSystemError;

namespace builder {

namespace {

// Timers below this interval run at it: the window system does not deliver ticks faster than
// a frame, and asking for them only costs processor time.
constexpr int kShortestTimerInterval = 16;

constexpr int kDesignRepaintInterval = 25;  // ms

// Gives the memory a rebuild freed back to the system and lets the events that waited during it
// run.
void TrimWorkingSet()
{
    malloc_trim(0);
    QCoreApplication::processEvents();
}

int TimerInterval(int milliseconds)
{
    return std::max(milliseconds, kShortestTimerInterval);
}

QString FileNameOnly(const QString& path)
{
    return QFileInfo(path).fileName();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Life cycle

template <class Work>
void TgtMainForm::Guarded(Work&& work)
{
    RunGuarded(std::forward<Work>(work), [this](const std::string& text) { HandleAppException(text); });
}

TgtMainForm::TgtMainForm(const BuilderServices& services, const QString& commandLine, QWidget* parent)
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
    ModelViewHost& viewHost = *this;
    m_view = std::make_unique<TgtModelView>(state, viewHost, *m_services.messages, canvas);
    Panel1 = m_view->Panel();
    ModelTextureHost& textureHost = *this;
    m_texture = std::make_unique<TgtModelTexture>(state, *m_view, textureHost, m_services);
    setCentralWidget(ScrollBox1);

    const int widths[3] = {160, 400, 50};
    for (int i = 0; i < 3; ++i) {
        StatusPanels[static_cast<std::size_t>(i)] = new QLabel(this);
        StatusPanels[static_cast<std::size_t>(i)]->setMinimumWidth(widths[i]);
        statusBar()->addWidget(StatusPanels[static_cast<std::size_t>(i)], i == 2 ? 1 : 0);
    }

    gtForceRepaint = new QTimer(this);
    gtForceRepaint->setInterval(kDesignRepaintInterval);
    connect(gtForceRepaint, &QTimer::timeout, this, [this] { Guarded([this] { gtForceRepaintTimer(); }); });
    gtAutoRotateSparker = new QTimer(this);
    gtAutoRotateSparker->setInterval(TimerInterval(1));
    connect(gtAutoRotateSparker, &QTimer::timeout, this, [this] { Guarded([this] { gtAutoRotateSparkerTimer(); }); });

    CreateMenus();
    Guarded([this] { FormCreate(); });
}

TgtMainForm::~TgtMainForm()
{
    // A splash still up when the window goes (start-up failed) goes with it.
    delete m_windows.splash;
}

void TgtMainForm::SetCompanionWindows(const BuilderWindows& windows)
{
    m_windows = windows;
    LinkCompanionWindows();
    if (m_windows.displayPreferences != nullptr) {
        TdpDisplayPreferencesForm::Hooks hooks;
        hooks.repaintInterval = [this] { return gtForceRepaint->interval(); };
        hooks.setRepaintInterval = [this](int ms) { gtForceRepaint->setInterval(TimerInterval(ms)); };
        hooks.loadRenderMode = [this] {
            LoadDisplayPreferences(state.store, *m_services.messages);
            return std::clamp(state.store.settings.RenderMode, 0, 3);
        };
        hooks.saveRenderMode = [this] {
            state.store.settings.RenderMode = RenderMode;
            SaveDisplayPreferences(state.store, *m_services.messages);
        };
        hooks.applyRenderMode = [this] { Guarded([this] { ApplyRenderMode(); }); };
        m_windows.displayPreferences->Attach(hooks);
    }
}

void TgtMainForm::LinkCompanionWindows()
{
    // Only the windows of the last call hear this window's notifications.
    for (const QMetaObject::Connection& link : m_windowLinks)
        disconnect(link);
    m_windowLinks = LinkBuilderWindows(*this, m_windows);
}

void TgtMainForm::FormCreate()
{
    SplashActive = true;
    // The data root: the documents folder when the suite is set up there, else beside the
    // program. Tests choose their own.
    ProgramFolder = m_services.programFolder.empty() ? GetProgramFolder() : m_services.programFolder;
    state.DataRoot =
        m_services.dataRoot.empty() ? ChooseDataRootForThisProgram() : m_services.dataRoot;
    state.store.DataRoot = state.DataRoot;

    std::filesystem::path lockFolder = m_services.presenceFolder;
    if (lockFolder.empty()) {
        const Result<std::filesystem::path> folder = platform::PresenceLockFolder(true);
        if (folder.status.ok)
            lockFolder = folder.value;
    }
    // Without the lock the update checker cannot see the builder; the builder itself runs on.
    if (!lockFolder.empty())
        (void)m_presence.Acquire(lockFolder, "TgtMainForm");

    if (!m_commandLine.isEmpty()) {
        const QString extension = ExtensionOf(m_commandLine);
        if (extension == ".rsd" || extension == ".RSD") {
            CommandLineScan = true;
            ScanFileName = m_commandLine;
        } else if (extension == ".kmf" || extension == ".KMF") {
            CommandLineModel = true;
            ModelFileName = m_commandLine;
        } else {
            m_services.messages->ShowMessage(
                "File Format " + ToStdString(extension) + " Not Supported for Import", MessageIcon::Warning);
        }
    }
    SplashStatus("Initializing");
    m_view->StartUp();
    SplashStatus("Setting Up Form");
    // The settings the view reads each frame: colours and auto-rotation. A missing file shows
    // its box and leaves the defaults.
    LoadColorSettings(state.store, *m_services.messages);
    LoadAutoRotateSettings(state.store, *m_services.messages);
    SplashStatus("Starting OpenGL Context Creation");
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
    setWindowTitle("Harbelt Pelmora 3D Builder");
    LayOutView();
    // The view box follows the panel as laid out now; later resizes change only the viewport.
    state.gl.box = PanelViewBox(Panel1->width(), Panel1->height());
    m_view->TakePanelViewport();
    gtForceRepaint->start();
    state.RepaintEnabled = true;
    // The video layer stands where DirectX stood: without it no clip can be made, and the
    // other checks are skipped.
    SplashStatus("Inspecting DirectX Version");
    if (!TgtGraphicsCaptureForm::HasDirectShow())
        m_services.messages->ShowMessage("DirectX 8 or Higher Required.", MessageIcon::Warning);
    else if (m_windows.systemOverview != nullptr && !m_windows.systemOverview->AllChecksPassed())
        SetPanel(2, " This Machine Does Not Fully Support Pelmora ");
    SplashStatus("Setting Application Priority");
    SetPriority(ProcessPriority::Normal);
    {
        std::string major, minor, build;
        GetOwnVersionPart(1, major);
        GetOwnVersionPart(2, minor);
        GetOwnVersionPart(4, build);
        SplashStatus(ToQString("Starting Pelmora 3D Builder Version " + major + "." + minor + "  Build " + build));
    }
    if (!CommandLineScan && !CommandLineModel && m_windows.splash != nullptr) {
        m_services.sleeper->Sleep(800);
        CloseSplash();
    }
    gtAutoRotateSparker->start();
    AutoRotateOn = true;
    AutoRotateModel1->setChecked(true);
    AutoRotate1->setChecked(true);
    Surface2->setChecked(true);
    state.LogoMode = true;
    m_view->FrameRateCounter = 0;
    m_view->FrameRateValue = 0;
    if (CommandLineScan || CommandLineModel)
        OpenCommandLineFile();
    SplashActive = false;
}

void TgtMainForm::OpenCommandLineFile()
{
    if (CommandLineScan) {
        try {
            SplashStatus("Building RSD File " + FileNameOnly(ScanFileName));
            FreeNormalGrid(state.store);
            state.ModelLoaded = false;
            BuildFromScan();
            setWindowTitle("Harbelt Pelmora 3D Builder  " + FileNameOnly(ScanFileName));
            CommandLineScan = false;
            SplashStatus("Building RSD File Completed");
        } catch (const std::exception& e) {
            ShowFailure("Opening RSD File Failed", e.what());
            CommandLineScan = false;
        }
    }
    if (CommandLineModel) {
        try {
            SplashStatus("Opening KMF File " + FileNameOnly(ModelFileName));
            state.ModelLoaded = false;
            OpenModelFile();
            setWindowTitle("Harbelt Pelmora 3D Builder  " + FileNameOnly(ModelFileName));
            CommandLineModel = false;
            SplashStatus("Opening KMF File Completed");
        } catch (const std::exception& e) {
            ShowFailure("Loading KMF File Failed", e.what());
            CommandLineModel = false;
        }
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
    if (SplashActive && m_windows.splash != nullptr)
        m_windows.splash->SetSplashStatus(text);
}

void TgtMainForm::HandleAppException(const std::string& text)
{
    ShowErrorBoxes([this, &text] {
        m_services.messages->ShowMessage(text, MessageIcon::None);
        for (const std::string& error : m_view->PendingGLErrors())
            m_services.messages->ShowMessage(error, MessageIcon::None);
    });
}

void TgtMainForm::ShowErrorBoxes(const std::function<void()>& show)
{
    // One set of boxes at a time; the repaint timer waits while they are up, so a failing paint
    // does not stack boxes tick after tick.
    if (m_handlingException)
        return;
    m_handlingException = true;
    const bool repainting = gtForceRepaint->isActive();
    gtForceRepaint->stop();
    show();
    if (repainting && !m_shutDown)
        gtForceRepaint->start();
    m_handlingException = false;
}

bool TgtMainForm::WMSysCommandClose()
{
    try {
        if (state.ModelLoaded && !state.ModelSaved) {
            switch (m_services.messages->AskYesNoCancel("Save Model?")) {
            case MessageAnswer::Yes:
                SaveModel();
                return false;
            case MessageAnswer::No:
                return true;
            case MessageAnswer::Cancel:
                return false;
            }
        }
        return m_services.messages->AskYesNo(" Close Harbelt Pelmora 3D Builder?") == MessageAnswer::Yes;
    } catch (const std::exception&) {
        m_services.messages->ShowMessage("Closing Application Generated Runtime Errors", MessageIcon::Error);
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

void TgtMainForm::FormClose()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    gtAutoRotateSparker->stop();
    gtForceRepaint->stop();
    state.RepaintEnabled = false;
    FreeModelData();
    m_view->ReleaseGL();
    m_presence.Release();
    if (m_services.terminate)
        m_services.terminate();
}

// ---------------------------------------------------------------------------------------------
// Menus

void TgtMainForm::CreateMenus()
{
    auto item = [this](QMenu* menu, QAction*& action, const char* name, const QString& text, auto handler,
                       bool checkable = false, bool checked = false) {
        action = menu->addAction(text);
        action->setObjectName(name);
        action->setCheckable(checkable);
        action->setChecked(checked);
        connect(action, &QAction::triggered, this, [this, handler] { Guarded([this, handler] { handler(); }); });
    };
    auto show = [this](auto getter) { return [this, getter] { ShowWindow(getter()); }; };

    QMenu* file = menuBar()->addMenu("File");
    item(file, OpenScan1, "OpenScan1", "Open Scan", [this] { OpenScanDialog(); });
    item(file, OpenModel1, "OpenModel1", "Open Model", [this] { OpenModelDialog(); });
    file->addSeparator();
    item(file, SaveModel1, "SaveModel1", "Save Model", [this] {
        if (state.ModelLoaded)
            SaveModel();
        else
            SetPanel(2, "Nothing To Save");
    });
    item(file, ExportModel1, "ExportModel1", "Export Model", [this] { ExportModel1Click(); });
    item(file, ExportOptions1, "ExportOptions1", "Export Options", [this] {
        if (state.ModelLoaded && m_windows.exportOptions != nullptr)
            m_windows.exportOptions->exec();
    });
    ExportOptions1->setVisible(false);
    file->addSeparator();
    item(file, GraphicsCapture1, "GraphicsCapture1", "Graphics Capture", [this] {
        if (state.ModelLoaded)
            ShowWindow(static_cast<QWidget*>(m_windows.graphicsCapture));
    });
    QMenu* priority = file->addMenu("Application Priority");
    item(priority, Normal1, "Normal1", "Normal", [this] { SetPriority(ProcessPriority::Normal); }, true, true);
    item(priority, High1, "High1", "High", [this] { SetPriority(ProcessPriority::High); }, true);
    item(priority, RealTime1, "RealTime1", "Real Time", [this] { SetPriority(ProcessPriority::RealTime); }, true);
    file->addSeparator();
    item(file, CloseModel1, "CloseModel1", "Close Model", [this] { CloseModel(); });
    item(file, Exit1, "Exit1", "Exit", [this] { Exit1Click(); });

    QMenu* edit = menuBar()->addMenu("Edit");
    item(edit, PreSmooth1, "PreSmooth1", "Pre Smooth", [] {}, true, true);
    PreSmooth1->setVisible(false);
    item(edit, Adjustments1, "Adjustments1", "Adjustments", [this] {
        if (!state.ModelLoaded || state.DeleteToolOpen || state.ModelFromKmf)
            return;
        OpenTool(state.AdjustToolOpen, m_windows.adjustments);
    });
    item(edit, SmoothSurfaces1, "SmoothSurfaces1", "Smooth Surfaces", [this] {
        if (!state.ModelLoaded || state.DeleteToolOpen || state.ModelFromKmf)
            return;
        OpenTool(state.SmoothToolOpen, m_windows.smoothSurfaces);
    });
    item(edit, DeleteSurfaces1, "DeleteSurfaces1", "Delete Surfaces", [this] {
        if (!state.ModelLoaded || state.AdjustToolOpen || state.DistanceMode ||
            state.SoftenToolOpen || state.SmoothToolOpen)
            return;
        SetPanel(1, " Press Ctrl and Left Mouse Drag over surface to Delete");
        emit BrushProgress(0);
        OpenTool(state.DeleteToolOpen, m_windows.deleteSurfaces);
    });

    QMenu* view = menuBar()->addMenu("View");
    QMenu* render = view->addMenu("Render");
    item(render, Surface1, "Surface1", "Surface", [this] { ToggleRenderItem(Surface1); }, true, true);
    item(render, Wire1, "Wire1", "Wire", [this] { ToggleRenderItem(Wire1); }, true);
    item(render, Points1, "Points1", "Points", [this] { ToggleRenderItem(Points1); }, true);
    item(render, Quads1, "Quads1", "Quads", [this] { ToggleRenderItem(Quads1); }, true);
    item(render, Settings2, "Settings2", "Settings",
         show([this] { return static_cast<QWidget*>(m_windows.renderSettings); }));
    item(view, RenderingPreferences1, "RenderingPreferences1", "Rendering Preferences", [this] {
        if (!state.LogoMode)
            ShowWindow(static_cast<QWidget*>(m_windows.displayPreferences));
    });
    item(view, RenderingSettings1, "RenderingSettings1", "Rendering Settings",
         show([this] { return static_cast<QWidget*>(m_windows.shaderSettings); }));
    RenderingSettings1->setVisible(false);
    item(view, Reset1, "Reset1", "Reset View", [this] { ResetView(); });
    item(view, AutoRotateModel1, "AutoRotateModel1", "Auto Rotate Model", [this] { ToggleAutoRotate(); }, true);
    item(view, AutoRotateSettings1, "AutoRotateSettings1", "Settings",
         show([this] { return static_cast<QWidget*>(m_windows.autoRotateSettings); }));
    item(view, ModelMetrics1, "ModelMetrics1", "Model Metrics", [this] {
        if (state.ModelLoaded)
            ShowWindow(static_cast<QWidget*>(m_windows.modelMetrics));
    });
    item(view, Distance1, "Distance1", "Distance", [this] {
        if (!state.ModelLoaded || state.DeleteToolOpen)
            return;
        SetPanel(1, " Press cntrl and Left Mouse to Select First Point");
        OpenTool(state.DistanceMode, m_windows.distanceMeasurement);
    });
    item(view, CutThroughView1, "CutThroughView1", "Cut Through View", [this] {
        if (state.ModelLoaded)
            ShowWindow(static_cast<QWidget*>(m_windows.cutThroughView));
    });
    item(view, HideRotateGuide1, "HideRotateGuide1", "Hide Rotate Guide", [this] { ToggleRotateGuide(); }, true);

    QMenu* appearance = menuBar()->addMenu("Appearence");
    item(appearance, Gloss1, "Gloss1", "Add Gloss", [this] { ToggleGloss(); }, true);
    item(appearance, Soften1, "Soften1", "Soften Surface", [this] {
        if (!state.ModelLoaded || state.DeleteToolOpen)
            return;
        FreeNormalGrid(state.store);
        AllocNormalGrid(state.store);
        InitNormalGrid(state.store);
        NormalsToGrid(state.store);
        if (state.gl.GlossEnabled)
            ToggleGloss();
        OpenTool(state.SoftenToolOpen, m_windows.softenSurfaces);
    });
    item(appearance, Color1, "Color1", "Color",
         show([this] { return static_cast<QWidget*>(m_windows.colorSettings); }));
    QMenu* texture = appearance->addMenu("Texture");
    item(texture, NoTexture1, "NoTexture1", "Hide Texture", [this] { HideTexture1->setChecked(NoTexture1->isChecked()); },
         true, true);
    item(texture, Decal1, "Decal1", "Decal", [this] {
        ShowTextureChecks(true);
        state.store.texture.TextureMode = 1;
    }, true);
    item(texture, Modulate1, "Modulate1", "Modulate", [this] {
        ShowTextureChecks(false);
        state.store.texture.TextureMode = 2;
    }, true);
    item(texture, Settings1, "Settings1", "Settings", [this] {
        if (!state.ModelLoaded || !ModelTextureLoaded)
            return;
        OpenTool(state.TextureToolOpen, m_windows.textureAdjustment);
    });
    item(appearance, LoadTexture1, "LoadTexture1", "Load Texture", [this] { LoadTexture1Click(); });

    QMenu* info = menuBar()->addMenu("Info");
    item(info, SystemOverview1, "SystemOverview1", "System Overview",
         show([this] { return static_cast<QWidget*>(m_windows.systemOverview); }));
    QMenu* documents = info->addMenu("Documents");
    item(documents, Disclaimer1, "Disclaimer1", "Disclaimer",
         [this] { OpenDocument("Disclaimer.pdf", "Disclaimer.txt", "Disclaimer File Could Not Be Opened"); });
    item(documents, License1, "License1", "License",
         [this] { OpenDocument("License.pdf", "License.txt", "License File Could Not Be Opened"); });
    item(documents, ReadMe1, "ReadMe1", "Read Me", [this] { OpenDocument(nullptr, "readme.txt", nullptr); });
    item(info, OnlineInformation1, "OnlineInformation1", "Online Information",
         [this] { OpenWebPage(std::string(kMakerHomePage) + "download.html"); });
    item(info, JoinForum1, "JoinForum1", "Join Forum", [this] { OpenWebPage(std::string(kMakerHomePage) + "forum/"); });
    JoinForum1->setVisible(false);
    item(info, CheckforUpdates1, "CheckforUpdates1", "Check for Updates", [this] { StartRenovex(); });
    item(info, HarbeltHome1, "HarbeltHome1", "Harbelt Home", [this] { OpenWebPage(kMakerHomePage); });
    item(info, About1, "About1", "About", show([this] { return static_cast<QWidget*>(m_windows.about); }));

    PopupMenu1 = new QMenu(this);
    item(PopupMenu1, ResetView1, "ResetView1", "Reset View", [this] { ResetView(); });
    item(PopupMenu1, AutoRotate1, "AutoRotate1", "Auto Rotate", [this] { ToggleAutoRotate(); }, true);
    item(PopupMenu1, Surface2, "Surface2", "Surface", [this] {
        Surface1->setChecked(Surface2->isChecked());
    }, true, true);
    item(PopupMenu1, Wire2, "Wire2", "Wire", [this] { Wire1->setChecked(Wire2->isChecked()); }, true);
    item(PopupMenu1, HideRotateGuide2, "HideRotateGuide2", "Hide Rotate Guide", [this] { ToggleRotateGuide(); }, true);
    item(PopupMenu1, AddGloss1, "AddGloss1", "Add Gloss", [this] { ToggleGloss(); }, true);
    item(PopupMenu1, Color2, "Color2", "Color",
         show([this] { return static_cast<QWidget*>(m_windows.colorSettings); }));
    item(PopupMenu1, HideTexture1, "HideTexture1", "Hide Texture", [this] { NoTexture1->setChecked(HideTexture1->isChecked()); },
         true, true);
    item(PopupMenu1, TextureSettings1, "TextureSettings1", "Texture Settings", [this] { Settings1->trigger(); });
}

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

void TgtMainForm::ToggleRenderItem(QAction* item)
{
    // Qt has already toggled the item's mark; the pop-up mirrors Surface and Wire.
    if (item == Surface1)
        Surface2->setChecked(Surface1->isChecked());
    if (item == Wire1)
        Wire2->setChecked(Wire1->isChecked());
}

void TgtMainForm::ToggleAutoRotate()
{
    AutoRotateOn = !AutoRotateOn;
    if (AutoRotateOn)
        gtAutoRotateSparker->start();
    else
        gtAutoRotateSparker->stop();
    AutoRotateModel1->setChecked(AutoRotateOn);
    AutoRotate1->setChecked(AutoRotateOn);
}

void TgtMainForm::ToggleRotateGuide()
{
    RotateGuideShown = !RotateGuideShown;
    HideRotateGuide1->setChecked(!RotateGuideShown);
    HideRotateGuide2->setChecked(!RotateGuideShown);
    SetPanel(1, RotateGuideShown ? " Rotate Guide Set to Show" : " Rotate Guide Set to Hide ");
}

void TgtMainForm::ToggleGloss()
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
    ColorSettingsRecord& colors = state.store.settings.ColorSettings;
    if (!m_view->WithContext([this, &colors] { GlossOff(state.gl, colors); }))
        colors.Surface.Level = 0.2;
}

void TgtMainForm::SetRepaintTimer(bool on)
{
    if (on)
        gtForceRepaint->start();
    else
        gtForceRepaint->stop();
}

void TgtMainForm::ShowPriorityChecks(ProcessPriority priority)
{
    Normal1->setChecked(priority == ProcessPriority::Normal);
    High1->setChecked(priority == ProcessPriority::High);
    RealTime1->setChecked(priority == ProcessPriority::RealTime);
}

void TgtMainForm::SetPriority(ProcessPriority priority)
{
    if (priority == ProcessPriority::RealTime &&
        m_services.messages->AskYesNo("Setting Application to Real Time may Influence Responsivness of other "
                                      "Applications. Continue?") != MessageAnswer::Yes) {
        // The menu has already moved the mark; put it back.
        ShowPriorityChecks(m_priority);
        return;
    }
    const Status set = m_services.desktop->SetPriority(priority);
    if (!set.ok) {
        // Linux lets ordinary users only lower their priority: say so and keep the marks of
        // the priority that stays.
        PriorityRefusal = ToQString(set.message);
        ShowPriorityChecks(m_priority);
        SetPanel(2, " Application Priority Not Changed: " + PriorityRefusal);
        return;
    }
    PriorityRefusal.clear();
    m_priority = priority;
    ShowPriorityChecks(priority);
    const char* texts[3] = {" Application Priority Set to Normal Processing",
                            " Application Priority Set to High Processing",
                            " Application Priority Set to Real Time Processing"};
    SetPanel(2, texts[static_cast<int>(priority)]);
}

void TgtMainForm::OpenDocument(const char* pdfName, const char* textName, const char* failureText)
{
    try {
        const std::filesystem::path folder = state.DataRoot + "documents/";
        Status opened = Status::Fail("");
        if (pdfName != nullptr)
            opened = m_services.desktop->OpenDocument(folder / pdfName);
        if (!opened.ok)
            opened = m_services.desktop->OpenDocument(folder / textName);
        if (!opened.ok)
            ShowSystemError(*m_services.messages, opened.message);
    } catch (const std::exception& e) {
        if (failureText == nullptr)
            throw;
        ShowFailure(failureText, e.what());
    }
}

void TgtMainForm::OpenWebPage(const std::string& url)
{
    if (Status opened = m_services.desktop->OpenUrl(url); !opened.ok)
        ShowSystemError(*m_services.messages, opened.message);
}

void TgtMainForm::StartRenovex()
{
    try {
        if (Status started = m_services.desktop->StartProgram(ProgramFolder + "Renovex"); !started.ok)
            ShowSystemError(*m_services.messages, started.message);
    } catch (const std::exception& e) {
        ShowFailure("Renovex Could Not Be Started", e.what());
    }
}

void TgtMainForm::Exit1Click()
{
    if (!WMSysCommandClose())
        return;
    m_closeConfirmed = true;
    close();
}

// ---------------------------------------------------------------------------------------------
// Roads

void TgtMainForm::SetPanel(int panel, const QString& text)
{
    QLabel* label = StatusPanels[static_cast<std::size_t>(panel)];
    label->setText(text);
    label->repaint();
    emit PanelTextChanged(panel, text);
}

void TgtMainForm::ShowFailure(const char* boxText, const std::string& reason)
{
    SetPanel(2, ToQString(" " + reason));
    m_services.messages->ShowMessage(boxText, MessageIcon::Error);
}

QString TgtMainForm::PanelText(int panel) const
{
    return StatusPanels[static_cast<std::size_t>(panel)]->text();
}

void TgtMainForm::RoadStatus(const char* splashText, const char* statusText)
{
    SplashStatus(splashText);
    SetPanel(1, statusText);
}

void TgtMainForm::FreeModelData()
{
    FreeIndexList(state.store);
    FreeNormalGrid(state.store);
    FreePointGrid(state.store);
    FreeModel(state.store);
}

void TgtMainForm::ClearEditUndoState()
{
    // Undo of the delete brush and of the surface tools belongs to the model it was made on.
    FreeIndexList(state.store);
    state.FirstPointPicked = false;
    state.SecondPointPicked = false;
    emit ModelReplaced();
}

void TgtMainForm::OpenScanDialog()
{
    FileDialogSetup setup;
    setup.title = "Open Scan";
    setup.filter = "Raw Scan Data (*.rsd)";
    setup.initialFolder = ToQString(state.DataRoot + "scan/");
    const std::optional<QString> chosen = m_services.dialogs->ChooseOpenFile(this, setup);
    if (!chosen)
        return;
    if (ExtensionOf(*chosen) != ".rsd") {
        m_services.messages->ShowMessage("File Not recognized as RSD File", MessageIcon::Warning);
        return;
    }
    try {
        ScanFileName = *chosen;
        FreeNormalGrid(state.store);
        state.ModelLoaded = false;
        BuildFromScan();
        setWindowTitle("Harbelt Pelmora 3D Builder  " + FileNameOnly(ScanFileName));
    } catch (const std::exception& e) {
        ShowFailure("Opening RSD File Failed", e.what());
    }
}

void TgtMainForm::OpenModelDialog()
{
    FileDialogSetup setup;
    setup.title = "Open Model";
    setup.filter = "Pelmora (*.kmf)";
    setup.initialFolder = ToQString(state.DataRoot + "models/");
    const std::optional<QString> chosen = m_services.dialogs->ChooseOpenFile(this, setup);
    if (!chosen)
        return;
    if (ExtensionOf(*chosen) != ".kmf") {
        m_services.messages->ShowMessage("File Not recognized as KMF File", MessageIcon::Warning);
        return;
    }
    try {
        ModelFileName = *chosen;
        state.ModelLoaded = false;
        OpenModelFile();
        setWindowTitle("Harbelt Pelmora 3D Builder  " + FileNameOnly(ModelFileName));
    } catch (const std::exception& e) {
        ShowFailure("Loading KMF File Failed", e.what());
    }
}

void TgtMainForm::BuildFromScan()
{
    gtForceRepaint->stop();
    state.ModelFromKmf = false;
    ModelTextureLoaded = false;
    CloseToolDialogs();
    state.store.header.RawBackupPending = true;
    state.LogoMode = false;
    ResetView();
    ClearEditUndoState();
    ClearSoftenHistory(state.store);
    state.store.SoftenHistoryLength = 0;
    auto failed = [this](const std::string& reason) {
        ShowFailure(kScanBuildFailedText, reason);
        state.LogoMode = true;
        state.ModelLoaded = false;
    };
    try {
        const Status built = BuildModelFromScanFile(
            state.store, ToPath(ScanFileName), *m_services.messages, state.measures,
            [this](int, const BuildStepTexts& texts) { RoadStatus(texts.splashText, texts.statusText); });
        if (!built.ok) {
            failed(built.message);
            return;
        }
        RoadStatus("Preparing to Display 3D Model", " Preparing to Display 3D Model ");
        PrepareDisplayData();
        RoadStatus("Build Completed", " Build Completed ");
    } catch (const std::exception& e) {
        failed(e.what());
        return;
    }
    state.ModelLoaded = true;
    state.ModelSaved = false;
    state.LogoMode = false;
    RoadStatus("Implementing Render Preferences...", "Implementing Render Preferences...");
    ApplyRenderMode();
    RoadStatus("Build Completed", " Build Completed ");
    Panel1->repaint();
    gtForceRepaint->start();
}

void TgtMainForm::OpenModelFile()
{
    gtForceRepaint->stop();
    ModelTextureLoaded = false;
    CloseToolDialogs();
    state.LogoMode = true;
    ResetView();
    ClearEditUndoState();
    try {
        const ModelFileLoad loaded = BuildModelFromModelFile(
            state.store, ToPath(ModelFileName), *m_services.messages, state.measures,
            [this](int step, const BuildStepTexts& texts) {
                // The surface settings come with the model, so they are known once it is read.
                if (step == kModelFileFirstBuildStep)
                    m_view->WithContext(
                        [this] { ApplySpecular(state.gl, state.store.settings.ColorSettings); });
                if (texts.splashText == nullptr)
                    SetPanel(1, texts.statusText);
                else
                    RoadStatus(texts.splashText, texts.statusText);
            });
        if (loaded != ModelFileLoad::LoadedGrid) {
            // Nothing to show: the file was refused, or holds a kind of scan the builder does not
            // build (only full scans). The logo scene stays.
            gtForceRepaint->start();
            return;
        }
        if (state.store.texture.TexturePresent == 1) {
            RoadStatus("Applying Texture", " Applying Texture ");
            const Result<bool> applied = m_texture->ApplyModelTexture();
            FreeColorMap(state.store);
            if (!applied.status.ok) {
                ModelFileBuildFailed(applied.status.message);
                return;
            }
            ModelTextureLoaded = applied.value;
        }
        RoadStatus("Preparing to Display 3D Model", " Preparing to Display 3D Model ");
        PrepareDisplayData();
        RoadStatus("Build Completed", " Build Completed ");
        state.ModelLoaded = true;
        state.ModelSaved = false;
        state.ModelFromKmf = true;
        state.LogoMode = false;
        state.store.header.RawBackupPending = false;
        RoadStatus("Implementing Render Preferences...", "Implementing Render Preferences...");
        ApplyRenderMode();
        RoadStatus("Build Completed", " Build Completed ");
        Panel1->repaint();
    } catch (const std::exception& e) {
        ModelFileBuildFailed(e.what());
        return;
    }
    gtForceRepaint->start();
}

void TgtMainForm::ModelFileBuildFailed(const std::string& reason)
{
    ShowFailure("3D Model Building of KMF File Failed", reason);
    state.LogoMode = true;
    state.ModelLoaded = false;
}

void TgtMainForm::RebuildAfterSmoothing()
{
    if (const Status rebuilt = StatusOf([this] { return RebuildSmoothedModel(); }); !rebuilt.ok)
        ShowFailure("Smoothing Model Data Failed", rebuilt.message);
}

Status TgtMainForm::RebuildSmoothedModel()
{
    m_view->ReleaseDrawData();
    const Status rebuilt = RebuildModelAfterSmoothing(
        state.store, state.measures, [this](int, const char* text) { SetPanel(1, text); });
    if (!rebuilt.ok)
        return rebuilt;
    SetPanel(1, " Preparing to Display 3D Model ");
    // Also while the texture is hidden, so that it fits the new shape when shown again.
    if (ModelTextureLoaded)
        ComputeCylindricalTexCoords(state.store, state.measures);
    PrepareDisplayData();
    SetPanel(1, " Build Completed ");
    emit RebuildProgress(100);
    TrimWorkingSet();
    return Status::Ok();
}

void TgtMainForm::RebuildAfterAdjustments()
{
    if (const Status rebuilt = StatusOf([this] { return RebuildAdjustedModel(); }); !rebuilt.ok)
        ShowFailure("Model Data Adjustments Failed", rebuilt.message);
}

Status TgtMainForm::RebuildAdjustedModel()
{
    m_view->ReleaseDrawData();
    emit RebuildProgress(0);
    // Each step's start means the one before it is done: ten percent a step.
    const auto stepStarted = [this](int step, const char* text) {
        if (step > 0)
            emit RebuildProgress(10 * step);
        SetPanel(1, text);
    };
    const Status rebuilt = RebuildModelAfterAdjustments(state.store, state.AdjustPatchData,
                                                        state.measures, stepStarted);
    if (!rebuilt.ok)
        return rebuilt;
    emit RebuildProgress(60);
    SetPanel(1, " Preparing to Display 3D Model ");
    // Also while the texture is hidden, so that it fits the new shape when shown again.
    if (ModelTextureLoaded)
        ComputeCylindricalTexCoords(state.store, state.measures);
    PrepareDisplayData();
    emit RebuildProgress(70);
    SetPanel(1, " Build Completed ");
    emit RebuildProgress(100);
    return Status::Ok();
}

void TgtMainForm::PrepareDisplayData()
{
    if (state.store.header.ScanType != 2)
        return;
    FitViewBox(state.measures, state.gl.box);
    ResetIsolationLimits();
    RefreshDrawData();
}

void TgtMainForm::ResetIsolationLimits()
{
    state.isolation = DefaultIsolationLimits(state.measures);
}

void TgtMainForm::SetDepthRange(int32_t nearPlane, int32_t farPlane)
{
    SetDepthRangeBox(state.gl.box, nearPlane, farPlane);
    Panel1->update();
}

void TgtMainForm::ShowStatus(int panel, const QString& text)
{
    SetPanel(panel, text);
}

void TgtMainForm::RefreshDrawData()
{
    m_view->RefreshDrawData();
}

void TgtMainForm::CloseModel()
{
    if (state.LogoMode)
        return;
    CloseToolDialogs();
    state.LogoMode = true;
    ResetView();
    state.ModelFromKmf = false;
    ClearEditUndoState();
    FreeModelData();
    state.ModelLoaded = false;
    // The draw data would point at the freed model; the next road builds it again.
    RefreshDrawData();
}

void TgtMainForm::CloseToolDialogs()
{
    SetPanel(1, " Closing All Open Dialogs  ");
    CloseToolWindows(m_windows, state);
}

void TgtMainForm::ApplyRenderMode()
{
    if (m_windows.displayPreferences == nullptr)
        return;
    TdpDisplayPreferencesForm& dp = *m_windows.displayPreferences;
    const int i = dp.ChosenRenderItem();
    if (i == dp.LastRenderItem || i < 0)
        return;
    if (!GLReady()) {
        // Whether the driver offers buffer objects is known once the context exists.
        m_pendingRenderItem = i;
        return;
    }
    switch (m_view->SwitchRenderMode(i)) {
    case RenderModeSwitch::Switched:
        RenderMode = i;
        dp.RenderItemApplied(i);
        break;
    case RenderModeSwitch::Declined:
        dp.ShowLastRenderItem();
        break;
    case RenderModeSwitch::NotSupported:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Textures

void TgtMainForm::ShowTextureChecks(bool decal)
{
    ShowTextureUnhidden();
    Decal1->setChecked(decal);
    Modulate1->setChecked(!decal);
}

bool TgtMainForm::ChooseAndLoadTexture(QWidget* dialogParent, int slot,
                                       const QString& initialFolder,
                                       const std::function<bool()>& mayLoad)
{
    return m_texture->ChooseAndLoadTexture(dialogParent, slot, initialFolder, mayLoad);
}

void TgtMainForm::AdjustTexture()
{
    m_texture->AdjustTexture();
}

void TgtMainForm::LoadTexture1Click()
{
    if (!state.ModelLoaded)
        return;
    // Only a full scan has the cylinder the texture is wrapped round.
    if (ChooseAndLoadTexture(this, kModelTextureSlot, ToQString(state.DataRoot + "scan/"),
                             [this] { return state.store.header.ScanType == 2; })) {
        ModelTextureLoaded = true;
        SetPanel(1, " Texture Loaded");
    }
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
    FileDialogSetup setup;
    setup.title = "Save Model";
    setup.filter = "Pelmora (*.kmf)";
    setup.defaultSuffix = "kmf";
    setup.initialFolder = ToQString(state.DataRoot + "models/");
    const std::optional<QString> chosen = m_services.dialogs->ChooseSaveFile(this, setup);
    if (!chosen)
        return;
    Panel1->repaint();
    try {
        const bool withTexture = ModelTextureLoaded && !NoTexture1->isChecked();
        if (withTexture)
            state.store.texture.TextureMode = Decal1->isChecked() ? 1 : 2;
        if (m_windows.progress == nullptr) {
            ExportFailed("The progress window is missing.");
            return;
        }
        const Status saved =
            m_windows.progress->ExportFile(ToPath(*chosen), withTexture, state.store,
                                           m_texture->ModelTexture(), *m_services.messages);
        state.ModelSaved = saved.ok;
        if (!saved.ok)
            SetPanel(1, ToQString(" " + saved.message));
    } catch (const std::exception& e) {
        ExportFailed(e.what());
    }
}

void TgtMainForm::ExportFailed(const std::string& reason)
{
    state.ModelSaved = false;
    ShowFailure("Export Failed", reason);
}

void TgtMainForm::ExportModel1Click()
{
    if (!state.ModelLoaded) {
        SetPanel(2, "Nothing To Export");
        return;
    }
    FileDialogSetup setup;
    setup.title = "Export Model";
    QStringList types;
    for (const ExportFormat& format : ExportDialogFormats())
        types << ToQString(ExportFilterLabel(format));
    setup.filter = types.join(";;");
    setup.defaultSuffix = "raw";
    setup.initialFolder = ToQString(state.DataRoot + "models/");
    setup.onTypeChange = [this](int index, const QString& name) { return SaveDialog1TypeChange(index, name); };
    const std::optional<QString> chosen = m_services.dialogs->ChooseSaveFile(this, setup);
    if (!chosen)
        return;
    Panel1->repaint();
    try {
        if (m_windows.progress == nullptr) {
            ExportFailed("The progress window is missing.");
            return;
        }
        // OBJ, VRML and COLLADA name a picture of the texture, written first beside them.
        bool withTexture = false;
        if (ModelTextureLoaded && !NoTexture1->isChecked() &&
            ExportWritesTexturePicture(ExtensionOf(*chosen).toStdString())) {
            if (const Status written = m_texture->ExportTextureJpeg(*chosen); !written.ok) {
                ExportFailed(written.message);
                return;
            }
            withTexture = true;
        }
        const Status exported =
            m_windows.progress->ExportFile(ToPath(*chosen), withTexture, state.store,
                                           m_texture->ModelTexture(), *m_services.messages);
        state.ModelSaved = exported.ok;
        if (!exported.ok)
            SetPanel(1, ToQString(" " + exported.message));
    } catch (const std::exception& e) {
        ExportFailed(e.what());
    }
}

QString TgtMainForm::SaveDialog1TypeChange(int typeIndex, const QString& currentName) const
{
    // The dialog's types count from 0 here; the nine export types are 0 .. 8.
    const auto formats = ExportDialogFormats();
    if (typeIndex < 0 || typeIndex >= static_cast<int>(formats.size()))
        return currentName;
    const QString extension = ToQString(std::string(formats[typeIndex].extension));
    const auto dot = currentName.lastIndexOf('.');
    return (dot < 0 ? currentName : currentName.left(dot)) + extension;
}

// ---------------------------------------------------------------------------------------------
// View

void TgtMainForm::LayOutView()
{
    m_view->LayOut(ScrollBox1->viewport()->size());
}

void TgtMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    Guarded([this] { LayOutView(); });
}

void TgtMainForm::ReportPaintError(const std::vector<std::string>& errors)
{
    // A paint that fails fails again on the next tick: one report until a paint succeeds.
    if (m_paintErrorShown)
        return;
    m_paintErrorShown = true;
    // No box inside the paint: the box's own event loop would paint again.
    QTimer::singleShot(0, this, [this, errors] {
        ShowErrorBoxes([this, &errors] {
            for (const std::string& text : errors)
                m_services.messages->ShowMessage(text, MessageIcon::None);
        });
    });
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
// What the view asks of this window

ViewMenuChoices TgtMainForm::MenuChoices() const
{
    ViewMenuChoices choices;
    choices.surface = Surface1->isChecked();
    choices.wire = Wire1->isChecked();
    choices.quads = Quads1->isChecked();
    choices.points = Points1->isChecked();
    choices.textureShown = ModelTextureLoaded && !NoTexture1->isChecked();
    choices.decal = Decal1->isChecked();
    choices.rotateGuideShown = RotateGuideShown;
    return choices;
}

const std::vector<uint8_t>& TgtMainForm::ModelTextureBuffer() const
{
    return m_texture->TextureBuffer4;
}

void TgtMainForm::ViewContextReady()
{
    // A render mode chosen before the context existed waits for it: whether the driver offers
    // buffer objects is known only now.
    if (m_pendingRenderItem >= 0) {
        m_pendingRenderItem = -1;
        ApplyRenderMode();
    }
}

void TgtMainForm::ViewPainted(const std::vector<std::string>& errors)
{
    if (!errors.empty())
        ReportPaintError(errors);
    else
        m_paintErrorShown = false;
    emit Painted();
}

void TgtMainForm::PickProgress(int percent)
{
    emit BrushRecordProgress(percent);
}

void TgtMainForm::PickDone()
{
    emit BrushProgress(100);
    emit Painted();
}

void TgtMainForm::ShowDistance(double distance)
{
    emit DistanceMeasured(distance);
}

void TgtMainForm::ShowFrameRate(const QString& text)
{
    emit FrameRateChanged(text);
}

void TgtMainForm::ShowViewPopup()
{
    PopupMenu1->popup(QCursor::pos());
}

// ---------------------------------------------------------------------------------------------
// What the model texture asks of this window

void TgtMainForm::ShowTextureUnhidden()
{
    NoTexture1->setChecked(false);
    HideTexture1->setChecked(false);
}

void TgtMainForm::ReportTextureAngle(int angle)
{
    emit TextureAngleChosen(angle);
}

void TgtMainForm::ReportModelFileTexture(int32_t textureHeight, int32_t offset)
{
    emit ModelFileTextureTaken(textureHeight, offset);
}

// ---------------------------------------------------------------------------------------------
// Input

void TgtMainForm::wheelEvent(QWheelEvent* event)
{
    if (!m_view->ShiftUp) {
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

}  // namespace builder
