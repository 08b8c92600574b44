#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QMainWindow>
#include <QString>

#include "common/BoxStatus.h"
#include "common/RunGuarded.h"
#include "platform/system/PresenceLock.h"
#include "scanner/acquisition/msrScannerCore.h"
#include "scanner/acquisition/msrScannerState.h"
#include "scanner/acquisition/shell/msrFrameStore.h"
#include "scanner/app/msrMainFormHooks.h"
#include "scanner/app/msrMainScreen.h"
#include "scanner/app/msrScannerServices.h"
#include "scanner/app/msrScannerWindows.h"
#include "shared/DesktopServices.h"

class QAction;
class QMenu;
class QLabel;
class QScrollArea;
class QTimer;
namespace common {
class ErrorBoxes;
class StretchedImage;
} // namespace common

namespace scanner {

class TmsrMainFiles;
class TmsrMainSession;
class TmsrMainReview;
class TmsrMainVideo;
class VideoComponent;

// The scanner's main window title and the application's name.
inline constexpr const char* kScannerCaption = "Harbelt Pelmora 3D Scanner";
inline constexpr const char* kScannerTitle = "Pelmora 3D Scanner";

// Quillane's main window: the menus, the status panels, the view panel `Panel1` in `ScrollBox1`,
// start-up, the close prompts and the shutdown. It owns the scanner's state (`State()`), which
// the preview and the acquisition part get by reference, and holds the presence lock
// "TmsrMainForm" for as long as it runs, so the update checker knows the scanner runs.
// Its menus are its own (msrMainMenus.cpp). The preview (`SetPreview`) and the video components
// (`SetVideoComponents`) are attached after creation; until then the window runs without them.
class TmsrMainForm : public QMainWindow, public ScannerShellHost, public ScannerMainScreen {
    Q_OBJECT
public:
    // Runs FormCreate.
    explicit TmsrMainForm(const ScannerServices& services, QWidget* parent = nullptr);
    ~TmsrMainForm() override;

    void SetCompanionWindows(const ScannerWindows& windows);
    void ForgetCompanionWindows() override;
    // The preview that draws on Panel1 (null: none); it outlives the window.
    void SetPreview(ScannerPreview* preview);
    // The components of camera 1 (also the player, recorder and re-encoder) and camera 2; they
    // outlive the window. Null: no video layer, and the Video menu only says so. Needs the
    // companion windows first.
    void SetVideoComponents(VideoComponent* camera1, VideoComponent* camera2);
    // Runs a Video menu command on the core's video; without it says the video is not there.
    void RunVideoCommand(const std::function<void(ScannerVideo&)>& command);
    // Player > "Transcode Video".
    void TranscodeVideoCommand();
    ScannerVideo* Video() override { return m_core.Video(); }
    // The File menu's scan, texture, frame and OBJ commands: the core's.
    ScanFiles& Files() override { return *m_core.Files(); }
    // The frame review: the compile and area-of-interest windows' host and the panel's layout.
    TmsrMainReview& Review() override { return *m_review; }
    ScannerPreview& Preview() override { return *m_preview; }
    // The Graphics menu's marks from the state.
    void ShowGraphicsMarks() override;

    // Life cycle.
    void FormCreate();
    void FormShow();
    void FormClose();
    void FormResize();
    void HandleAppException(const std::string& text) override;
    // The close prompts of the window's close command (also Alt+F4). True when the window may
    // close; the frame store has then been offered for clearing.
    bool WMSysCommandClose();
    // Offers the frame store for clearing, unless a scan session of another scanner holds it.
    FrameClearing ClearBufferFramesOnClose();
    void ShutDownScanner();
    // The system asked the program to end (a termination signal): the same shutdown, without a
    // box or question on the way, since a logout must not wait for an answer.
    void TerminateScanner();
    void RemoveFolderMarkers();
    // The graphics layout: ScrollBox1 fills the window but for its margins, Panel1 keeps the
    // view's 4:3 aspect in it; status panel 0 shows the panel's size.
    void LayoutGraphicsPanel();
    // The video panel and its image for a frameWidth x frameHeight picture (video or texture),
    // the image shown outside graphics mode.
    void ApplyVideoImageLayout(int frameWidth, int frameHeight) override;
    // Between the 3D view and the video image; without a preview there is no view to leave, and
    // the image takes the panel. The Graphics menu's marks follow.
    void ToggleViewMode() override;
    // Image1 shows `frame` (a reviewed frame, a texture).
    void ShowFrameImage(const FrameBitmap& frame) override;
    // Live video and the player stop and their panels hide, before the 3D view takes the panel.
    void CloseVideoMode();
    // The progress window: shown (when hidden) with the caption, status line and percent; closed.
    void SetProgress(const std::string& caption, const std::string& status, int percent) override;
    void CloseProgress() override;

    // Commands.
    void OpenScan1Click();
    void OpenTexture1Click();
    void Exit1Click();
    void SetPriority(shared::ProcessPriority priority);
    void OpenDocument(const char* pdfName, const char* textName, const char* failureText);
    void OpenWebPage(const std::string& url);
    void CheckforUpdates1Click();
    void Surface1Click();
    void Wire1Click();
    void ResetView1Click();
    void Color1Click();
    void AutoRotate1Click();
    void SetGraphicsMode1Click();
    void SetAOI1Click();
    void Compiler1Click();
    void ShowCompanion(QWidget* window);

    // The scan session's commands (Scan menu and Scan Session Panel). Initialize runs only while
    // no session is initialized (otherwise nothing happens).
    void InitializeSession() override;
    void StartSession() override;
    void StopSession() override;
    void CompileSession() override;
    void CancelSession() override;
    void SetForRecompile() override;
    void Process1Click() override;
    void DeviceInterface1Click();
    // Runs a session step guarded: an exception becomes the application's error box.
    void RunSessionCommand(const std::function<void()>& command) override;

    // ScannerShellHost.
    void ShowStatus(int panel, const QString& text) override;
    void WithdrawStatus(int panel, const QString& text) override;
    void ShowSettingsFailure(const std::string& reason) override;
    // A settings window wrote its file, or failed to: a failure shows its box, and the file and
    // the reason go to status panel 2 (ShowSettingsFailure).
    void ReportSettingsSave(common::BoxStatus saved);
    void ReportPaintErrors(const std::vector<std::string>& errors) override;
    QWidget* ViewPanel() override { return Panel1; }
    ScannerState& State() override { return m_state; }
    const ScannerState& State() const { return m_state; }
    // The scanner without its windows: the state, the frames, the session.
    ScannerCore& Core() override { return m_core; }
    QWidget* Window() override { return this; }
    ScannerViewArea ViewArea() override;
    ScannerVideoActions VideoActions() override;

    // The video layer was found at start-up (it stands where DirectShow stood).
    bool DirectXOk() const { return m_directXOk; }
    QString PanelText(int panel) const;
    bool Closing() const { return m_closing; }
    bool PresenceHeld() const { return m_presence.Held(); }
    // The window's one repaint timer (`gtForceRepaint`): the preview paints and turns on its
    // ticks.
    QTimer& RepaintTimer() { return *gtForceRepaint; }
    // The clock the preview paints and turns by.
    shared::ViewClock& ViewClock() const;
    // The system's reason when the last priority change put to it was refused; empty when that
    // change went through.
    const QString& LastPriorityRefusal() const { return m_priorityRefusal; }

signals:
    // A status panel got a new text (panel 0, 1 or 2).
    void PanelTextChanged(int panel, const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The wheel anywhere over the window zooms the 3D view.
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The menu bar (msrMainMenus.cpp): every item becomes one of the QAction members, named
    // after it, and triggers the window's command; a command that throws goes to the window's
    // exception handler, nothing leaves the Qt slot.
    void CreateMenus();
    void AddFileMenu();
    void AddScanMenu();
    void AddVideoMenu();
    void AddCaptureMenu(QMenu* video);
    void AddPlayerMenu(QMenu* video);
    void AddGraphicsMenu();
    void AddInfoMenu();
    // The mark on the Application Priority item of `priority`, none on the others.
    void ShowPriorityMarks(shared::ProcessPriority priority);

    common::GuardedRunner Guarded{[this](const std::string& text) { HandleAppException(text); }};
    void SplashStatus(const QString& text);
    void CloseSplash();
    void ShowFailure(const char* boxText, const std::string& reason);
    // True in graphics mode with a preview; else says why nothing happens.
    bool PreviewCommandAllowed();
    // The close questions: unsaved results ("Save Scan Data?", whose Yes saves and stays), else
    // whether to close at all. True when the scanner may end.
    bool CloseConfirmed();
    std::vector<std::string> PendingGLErrors();

    // Components. Each carries its own name as its object name.
    QScrollArea* ScrollBox1 = nullptr;
    QWidget* Panel1 = nullptr;                // the view's panel; the preview puts its view in it
    common::StretchedImage* Image1 = nullptr; // the video image on Panel1, outside graphics mode
    std::array<QLabel*, 3> StatusPanels{};
    QTimer* gtForceRepaint = nullptr;
    QAction *OpenScan1 = nullptr, *Normal1 = nullptr, *High1 = nullptr, *RealTime1 = nullptr,
            *Exit1 = nullptr;
    QAction *Surface1 = nullptr, *Wire1 = nullptr, *ResetView1 = nullptr, *Color1 = nullptr,
            *AutoRotate1 = nullptr, *PreSmooth1 = nullptr, *SetGraphicsMode1 = nullptr;
    QAction *SystemOverview1 = nullptr, *License1 = nullptr, *Disclaimer1 = nullptr,
            *ReadMe1 = nullptr, *OnlineInformation1 = nullptr, *JoinHarbeltForum1 = nullptr,
            *CheckforUpdates1 = nullptr, *HarbeltHome1 = nullptr, *About1 = nullptr;
    QAction *SnapShotFrame1 = nullptr, *ShowScanSessionPanel1 = nullptr;
    QAction *OpenTexture1 = nullptr, *SaveScan1 = nullptr, *SaveTexture1 = nullptr,
            *SaveScanFrames1 = nullptr, *SaveOBJ1 = nullptr;
    QAction *Process1 = nullptr, *Compiler1 = nullptr, *DeviceInterface1 = nullptr,
            *Initialize1 = nullptr, *StartScan1 = nullptr, *StopScan1 = nullptr,
            *CompileScan1 = nullptr, *Cancel1 = nullptr;
    QAction *SetDevice1 = nullptr, *VideoOn1 = nullptr, *VideoOff1 = nullptr,
            *StandardControls1 = nullptr, *AdvancedControls1 = nullptr,
            *SetVideoFilename1 = nullptr, *RecordVideo1 = nullptr, *SetDevices1 = nullptr,
            *ShowVideoCapturePanel1 = nullptr;
    QAction *OpenVideoFile1 = nullptr, *Play1 = nullptr, *Close1 = nullptr,
            *TranscodeVideo1 = nullptr, *ShowVideoPlayerPanel1 = nullptr;
    QAction *FoldVideo1 = nullptr, *NoRotation1 = nullptr, *CW1 = nullptr, *CCW1 = nullptr,
            *Horizontal1 = nullptr, *Vertical1 = nullptr, *SetAOI1 = nullptr,
            *Enhancements1 = nullptr;

    ScannerServices m_services;
    ScannerCore m_core;
    ScannerState& m_state = m_core.State();
    ScannerWindows m_windows;
    ScannerPreview m_noPreview;
    ScannerPreview* m_preview = &m_noPreview;
    platform::PresenceLock m_presence;
    shared::ProcessPriority m_priority = shared::ProcessPriority::Normal;
    QString m_priorityRefusal;
    std::unique_ptr<common::ErrorBoxes> m_errorBoxes;
    bool m_closing = false;             // FormClose ran: resizes change nothing any more
    bool m_shown = false;               // FormShow ran
    bool m_directXOk = false;           // DirectXOk()
    bool m_viewFailed = false;          // the preview could not make its view's context
    std::string m_startSettingsFailure; // the first settings failure before FormShow
    std::string m_unrecordedWrites;     // why the temporary names go unrecorded, or empty
    bool m_shutDown = false;            // ShutDownScanner ran
    bool m_terminating = false;         // the shutdown answers a termination request
    std::unique_ptr<TmsrMainReview> m_review;
    std::unique_ptr<TmsrMainVideo> m_video; // the video's screen
    std::unique_ptr<TmsrMainFiles> m_files; // the files' screen
    // After the video: it goes first and its capture handlers with it.
    std::unique_ptr<TmsrMainSession> m_session;
};

} // namespace scanner
