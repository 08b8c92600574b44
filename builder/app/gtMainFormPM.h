#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QMainWindow>
#include <QString>

#include "builder/app/BuilderHost.h"
#include "builder/app/gtBuilderServicesPM.h"
#include "builder/app/gtBuilderStartUp.h"
#include "builder/app/gtBuilderWindows.h"
#include "builder/app/gtModelTexture.h"
#include "builder/app/gtModelView.h"
#include "builder/commands/BuilderCore.h"
#include "builder/commands/BuilderState.h"
#include "builder/core/gtModelMeasuresPM.h"
#include "builder/core/rmResourceManagerPM.h"
#include "common/RunGuarded.h"
#include "platform/system/PresenceLock.h"

class QAction;
class QLabel;
class QMenu;
class QScrollArea;
class QTimer;
namespace common {
class ErrorBoxes;
}

namespace builder {

// Vantorel's main window: a screen over the builder's core (BuilderCore), which owns the shared
// state and the commands that open, build, rebuild and close the model. The window adds the
// menus, the file dialogs, the OpenGL view (TgtModelView) with its timers and the model texture
// (TgtModelTexture), and answers what the core, the view and the texture ask of it. It holds the
// presence lock "TgtMainForm" for as long as it exists, so the update checker knows the builder
// runs.
class TgtMainForm : public QMainWindow,
                    public BuilderHost,
                    private BuilderScreen,
                    private ModelViewHost,
                    private ModelTextureHost {
    Q_OBJECT
public:
    // `commandLine` is the program's first argument (empty: none). Runs FormCreate.
    TgtMainForm(const BuilderServices& services, const QString& commandLine,
                QWidget* parent = nullptr);
    ~TgtMainForm() override;

    void SetCompanionWindows(const BuilderWindows& windows);

    // Life cycle.
    void FormCreate();
    void FormShow();
    void FormClose();
    // The system asked the builder to end (a termination signal): it closes as the window's
    // close does, without the questions, since a logout must not wait for an answer. An unsaved
    // model is let go; a save or export runs to its end before this is called.
    void TerminateBuilder();
    // Opens the file the program was started with once the window is on screen.
    void OpenCommandLineFile();
    // Opens `file` as a file of kind `kind` given on the command line: the road with the
    // splash's texts, after the question about an unsaved model.
    void OpenCommandLineFile(CommandLineFile kind, const QString& file);
    // A file given on the command line waits to be opened.
    bool CommandLineFilePending() const { return m_commandLineKind != CommandLineFile::None; }
    // The application's exception handler: the text in a plain box, then every pending OpenGL
    // error. The repaint timer pauses while the boxes are up.
    void HandleAppException(const std::string& text) override;
    // The window's close command (also Alt+F4 and the title bar): the close prompts. True when
    // the window may close.
    bool WMSysCommandClose();
    void SplashStatus(const QString& text) override;

    // Roads.
    void OpenScanDialog();
    void OpenModelDialog();
    void CloseModel();
    // The core's rebuilds (BuilderCore::RebuildAfterSmoothing and RebuildAfterAdjustments);
    // they report progress through RebuildProgress and leave the caption as it is.
    void RebuildAfterSmoothing() override;
    void RebuildAfterAdjustments() override;
    // An edit tool changed what a save would write (BuilderCore::MarkModelEdited).
    void MarkModelEdited() override;
    // Rebuilds the active draw path at the next paint (the view's context is current then).
    void RefreshDrawData() override;
    // Applies the render mode chosen in Rendering Preferences.
    void ApplyRenderMode() override;
    // The isolation limits back to their defaults around the current model (the draw data is
    // not rebuilt here).
    void ResetIsolationLimits() override;
    // Moves the near and far planes of the view box; the next paint applies the box.
    void SetDepthRange(int32_t nearPlane, int32_t farPlane) override;
    // Shows `text` in status panel `panel` (0, 1 or 2) at once.
    void ShowStatus(int panel, const QString& text) override;

    // Textures (see TgtModelTexture).
    bool ChooseAndLoadTexture(QWidget* dialogParent, int slot, const QString& initialFolder,
                              const std::function<bool()>& mayLoad) override;
    // Appearence > Load Texture: a BMP or JPEG picture as the model texture of a full scan.
    void LoadTexture1Click();
    // Hide Texture (either menu) now shows `hidden`; Decal (`decal`) or Modulate was chosen. A
    // save writes the texture only when it is shown, in the chosen mode, so each marks a model
    // with a texture unsaved when it changes that.
    void HideTextureClick(bool hidden);
    void TextureModeClick(bool decal);
    void AdjustTexture() override;
    // Sends the material of `gl` to the view (with its context current).
    void ApplyMaterial() override;

    // Commands. Save Model and Export Model are the core's (BuilderCore::SaveModel, ExportModel).
    void SaveModel();
    void ExportModel1Click();
    void Exit1Click();
    void SetPriority(ProcessPriority priority);
    void OpenDocument(const char* pdfName, const char* textName, const char* failureText);
    void OpenWebPage(const std::string& url);
    void StartRenovex();
    void ToggleAutoRotate();
    void ToggleRotateGuide();
    // View > Render's Surface, Wire, Points or Quads (and the pop-up's Surface and Wire): the
    // choice `choice` turns over in the state, the marks show it.
    void ToggleViewChoice(bool ViewChoices::*choice);
    void ToggleGloss() override;
    // The surface colours without gloss into the view (only the level before it has a context).
    void ApplyGlossOff() override;
    // A window's work with the video component stops (off) or gives back (on) the view's
    // repaints; the timer runs only while nothing else holds them (RunRepaintTimer).
    void SetRepaintTimer(bool on) override;
    common::Status SaveNormalMap(const QString& file) override;
    // A settings window wrote its file, or failed to: a failure shows its box and puts the
    // reason (the file and why) in status panel 2. While several windows close together (a
    // road closing the dialogs, the program's end) only the first failure shows its box, and
    // the status bar adds how many more files were not written: one cause, one box.
    void ReportSettingsSave(common::BoxStatus saved) override;
    void ResetView() override;

    // The view's timers.
    void gtForceRepaintTimer();
    void gtAutoRotateSparkerTimer();

    // The view: its scenes, picking, input and read-back.
    TgtModelView& View() { return *m_view; }
    // The builder's core: the shared state and the commands.
    BuilderCore& Core() { return m_core; }
    const BuilderCore& Core() const { return m_core; }
    bool GLReady() const;

    QString PanelText(int panel) const;

    // Start-up.
    const std::string& ProgramFolder() const { return m_programFolder; }
    // The splash shows start-up's texts until the command-line file is open.
    bool SplashActive() const { return m_splashActive; }
    // Commands.
    bool AutoRotateOn() const { return m_autoRotateOn; }
    // The mode the view draws in; the chosen one is kept in the store.
    int RenderMode() const { return m_renderMode; }

signals:
    // A paint or pick finished.
    void Painted();
    // A status panel got a new text (panel 0, 1 or 2).
    void PanelTextChanged(int panel, const QString& text);
    // A rebuild after smoothing or adjustments reached `percent` (0 .. 100) of its work; the
    // window that asked for it moves its progress bar.
    void RebuildProgress(int percent);
    // The model that the tool windows' undo steps were made on is gone (another model was
    // built or opened, or the model was closed).
    void ModelReplaced();
    // The delete brush's pass reached `percent` (0 .. 100); the Delete Surfaces window paints
    // its bar at once.
    void BrushProgress(int percent);
    // The pass went through one more hit record; the bar takes `percent` and is painted with the
    // pass's end.
    void BrushRecordProgress(int percent);
    // The model scene measured `distance` (scaled) between the two picked points.
    void DistanceMeasured(double distance);
    // A new frame rate text ("FPS ...") for the Rendering Preferences window.
    void FrameRateChanged(const QString& text);
    // A loaded picture became the model texture, turned by the scan's camera angle `angle`; the
    // Adjust Texture window shows the angle and keeps it in the state.
    void TextureAngleChosen(int angle);
    // A model file brought its texture (`textureHeight` pixels high, moved by `offset`); the
    // Adjust Texture window shows angle 0, the offset and no flips.
    void ModelFileTextureTaken(int32_t textureHeight, int32_t offset);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The window's first exposure opens the command-line file.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The menu bar and the view's pop-up (gtMainMenus.cpp): every item becomes one of the QAction
    // members, named after it, and triggers the window's command; a command that throws goes to
    // the window's exception handler, nothing leaves the Qt slot.
    void CreateMenus();
    void AddFileMenu();
    void AddEditMenu();
    void AddViewMenu();
    void AddAppearanceMenu();
    void AddTextureMenu(QMenu* appearance);
    void AddInfoMenu();
    void AddViewPopup();
    // A handler that shows the companion window `window` (none: nothing happens).
    template <class Window> std::function<void()> ShowsWindow(Window* BuilderWindows::*window);
    // The mark on the Application Priority item of `priority`, none on the others.
    void ShowPriorityMarks(ProcessPriority priority);

    // What the core asks of the window (BuilderScreen, gtMainFormHosts.cpp).
    common::MessageSink& Messages() override;
    void ShowPanelText(int panel, const std::string& text) override;
    void ShowSplashText(const std::string& text) override;
    void HoldRepaints(bool held) override;
    void RepaintView() override;
    void CloseToolWindows() override;
    void ForgetModelUndo() override;
    void ReleaseDrawData() override;
    void ApplySurfaceSpecular() override;
    common::Result<bool> ApplyModelTexture() override;
    void ShowRebuildProgress(int percent) override;
    void PumpEvents() override;
    std::optional<std::filesystem::path> ChooseSaveFile(const SaveDialogRequest& request) override;
    ExportProgressDisplay* ProgressDisplay() override;
    common::Status WriteJpegPicture(const RgbPicture& picture,
                                    const std::filesystem::path& jpegFile, int quality) override;
    // What the view asks of it (ModelViewHost).
    void ViewContextReady() override;
    void ViewPainted(const std::vector<std::string>& errors) override;
    void EditStrokeStarted() override;
    void PickProgress(int percent) override;
    void PickDone() override;
    void ShowDistance(double distance) override;
    void ShowFrameRate(const QString& text) override;
    void ShowViewPopup() override;
    // What the model texture asks of it (ModelTextureHost).
    void ShowTextureChecks(bool decal) override;
    void ShowTextureUnhidden() override;
    void ReportTextureAngle(int angle) override;
    void ReportModelFileTexture(int32_t textureHeight, int32_t offset) override;

    // Components. Each carries its own name as its object name.
    QScrollArea* ScrollBox1 = nullptr;
    QWidget* Panel1 = nullptr; // the view's panel, OpenGL or the plain one without a view
    QMenu* PopupMenu1 = nullptr;
    std::array<QLabel*, 3> StatusPanels{};
    QTimer* gtForceRepaint = nullptr;
    QTimer* gtAutoRotateSparker = nullptr;
    QAction *OpenScan1 = nullptr, *OpenModel1 = nullptr, *SaveModel1 = nullptr,
            *ExportModel1 = nullptr, *ExportOptions1 = nullptr, *GraphicsCapture1 = nullptr,
            *Normal1 = nullptr, *High1 = nullptr, *RealTime1 = nullptr, *CloseModel1 = nullptr,
            *Exit1 = nullptr;
    QAction *PreSmooth1 = nullptr, *Adjustments1 = nullptr, *SmoothSurfaces1 = nullptr,
            *DeleteSurfaces1 = nullptr;
    QAction *Surface1 = nullptr, *Wire1 = nullptr, *Points1 = nullptr, *Quads1 = nullptr,
            *Settings2 = nullptr, *RenderingPreferences1 = nullptr, *RenderingSettings1 = nullptr,
            *Reset1 = nullptr, *AutoRotateModel1 = nullptr, *AutoRotateSettings1 = nullptr,
            *ModelMetrics1 = nullptr, *Distance1 = nullptr, *CutThroughView1 = nullptr,
            *HideRotateGuide1 = nullptr;
    QAction *Gloss1 = nullptr, *Soften1 = nullptr, *Color1 = nullptr, *NoTexture1 = nullptr,
            *Decal1 = nullptr, *Modulate1 = nullptr, *Settings1 = nullptr, *LoadTexture1 = nullptr;
    QAction *SystemOverview1 = nullptr, *Disclaimer1 = nullptr, *License1 = nullptr,
            *ReadMe1 = nullptr, *OnlineInformation1 = nullptr, *JoinForum1 = nullptr,
            *CheckforUpdates1 = nullptr, *HarbeltHome1 = nullptr, *About1 = nullptr;
    QAction *ResetView1 = nullptr, *AutoRotate1 = nullptr, *Surface2 = nullptr, *Wire2 = nullptr,
            *HideRotateGuide2 = nullptr, *AddGloss1 = nullptr, *Color2 = nullptr,
            *HideTexture1 = nullptr, *TextureSettings1 = nullptr;

    std::string m_programFolder;
    bool m_splashActive = true;
    bool m_autoRotateOn = false;
    int m_renderMode = 0;

    // A settings file that failed to load or to be written: its file and reason in status
    // panel 2 (the box has been shown).
    void ShowSettingsFailure(const common::Status& loaded);
    // Runs `closeWindows` with the settings saves of the windows it closes gathered: the first
    // failure is shown once they are all closed (ReportSettingsSave).
    void CloseWindowsReportingSavesOnce(const std::function<void()>& closeWindows);
    // The settings saves gathered while windows close together; `first` is the first failure.
    struct SettingsSaveBatch {
        bool open = false;
        common::BoxStatus first;
        int more = 0; // failures after the first
    };
    SettingsSaveBatch m_saveBatch;
    // The first settings file that failed during start-up, shown again once start-up is done.
    std::string m_startSettingsFailure;
    // Why this program's temporary names go unrecorded, said once start-up is done; empty when
    // they are recorded.
    std::string m_unrecordedWrites;

    void LayOutView();
    // The repaint timer runs until the window closes while neither a road (HoldRepaints) nor a
    // window's video work (SetRepaintTimer) holds the view's repaints: whichever lets go first,
    // the other's hold stands.
    void RunRepaintTimer();
    // Gloss on or off with its menu marks and the surface's specular level.
    void ToggleGlossLevel();
    // Runs `change`, which may change the Surface colour; marks the model edited when the model
    // file would now hold another one.
    void ChangeSurface(const std::function<void()>& change);
    void SetPanel(int panel, const QString& text);
    void ShowFailure(const char* boxText, const std::string& reason) override;
    // The core's roads for `file`; a failure shows in a box. The splash shows the texts that
    // are not empty before and after.
    void OpenScanRoad(const QString& file, const QString& splashStart, const QString& splashDone);
    void OpenModelRoad(const QString& file, const QString& splashStart, const QString& splashDone);
    void ShowModelCaption(const QString& file);
    // Every check mark of the view's choices shows the state's record.
    void ShowViewChoiceMarks();
    void CloseSplash();
    void LinkCompanionWindows();
    void ShowWindow(QWidget* window);
    // A tool window takes the view into its edit mode: `toolFlag` (its flag in the state) on,
    // then the window shown.
    void OpenTool(bool& toolFlag, QWidget* window);
    // True when the display gave the view its context; else status panel 2 says the view is not
    // there, for the commands that work on the picture (captures, picks).
    bool ViewCommandAllowed();

    common::GuardedRunner Guarded{[this](const std::string& text) { HandleAppException(text); }};

    BuilderCore m_core;
    // The core's state, which the window's commands and its screens read and write.
    BuilderState& state = m_core.State();
    BuilderServices m_services;
    QString m_commandLine;
    CommandLineFile m_commandLineKind = CommandLineFile::None;
    BuilderWindows m_windows;
    platform::PresenceLock m_presence;
    ProcessPriority m_priority = ProcessPriority::Normal;
    bool m_closeConfirmed = false;
    bool m_shutDown = false;
    bool m_roadHoldsRepaints = false;     // a road replaces the model (HoldRepaints)
    bool m_windowStoppedRepaints = false; // a window's video work (SetRepaintTimer)
    int m_pendingRenderItem = -1;         // a mode chosen before the view's context existed
    std::unique_ptr<common::ErrorBoxes> m_errorBoxes;
    std::vector<QMetaObject::Connection> m_windowLinks; // this window's signals to m_windows
    std::unique_ptr<TgtModelView> m_view;
    std::unique_ptr<TgtModelTexture> m_texture;
    bool m_openWhenExposed = false; // a command-line file waits for the window to be on screen
};

} // namespace builder
