#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QImage>
#include <QPointer>
#include <QString>
#include <QSurfaceFormat>
#include <QTimer>

#include "common/ColorSettingsFile.h"
#include "common/Status.h"
#include "scanner/acquisition/compute/msrRecordMapsPM.h"
#include "scanner/acquisition/msrScannerState.h"
#include "scanner/app/gtOpenGLFunctionsPM.h"
#include "scanner/preview/msrPreviewModelPM.h"
#include "shared/ViewPacing.h"
#include "shared/gtRotateFunctionPM.h"
#include "shared/gtViewPanelPM.h"

namespace common {
class MessageSink;
}
namespace shared {
class ViewClock;
}

namespace scanner {

// The state of the scanner's 3D preview that only the view reads and writes. The flags the main
// window's menus show as well (AutoRotateOn, AutoRotateAngle, RenderWire) live in the scanner's
// ViewModeState.
struct PreviewState {
    // The nominal view size: its ratio fixes the panel's shape; the height sizes the axes.
    int32_t ViewWidth = 800;
    int32_t ViewHeight = 600;
    int32_t ArcballRadius = ::shared::kArcballRadius;

    bool PaintEnabled = false;     // the paint draws only while set
    bool ShowLogo = true;          // the logo scene instead of the model scene
    int32_t RotationAxis = 2;      // both scenes turn about y
    bool ViewInputEnabled = false; // the mouse drives the view
    bool RightDragging = false;    // a right-button pan is in progress
    int32_t DragStartX = 0, DragStartY = 0;
    int LastGLError = 0;

    // The centring's measures of the model on show (FitView reads them).
    PreviewMeasures measures;
    // Where SaveFrameImage writes.
    QString SnapshotFileName;
};

// What the view asks of the window that holds it.
class PreviewHost {
public:
    // Shows `text` in status panel `panel` (0, 1 or 2) at once.
    virtual void ShowStatus(int panel, const QString& text) = 0;
    // The program's exception handler. The view calls it outside any paint, with its repaint
    // timer paused; the handler may read the view's PendingGLErrors.
    virtual void HandleAppException(const std::string& text) = 0;
    // The colour settings the scenes are drawn with, read on every paint.
    virtual const common::ColorSettingsRecord& ColorSettings() const = 0;
    // The colour window's "Remove Background Gradient" box, read on every paint.
    virtual bool BackgroundGradientRemoved() const = 0;

protected:
    ~PreviewHost() = default;
};

// The OpenGL panel: the shared widget that hands its life cycle, paint and mouse input to the
// view. It tries to make its context once: after a failure Qt would try again on every resize,
// show and paint, and lose the failed context each time.
class TmsrPreviewPanel : public shared::TgtViewPanel {
public:
    using TgtViewPanel::TgtViewPanel;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // After an event that may have tried to make the context.
    void NoteContextAttempt();
    bool m_contextFailed = false;
};

// The scanner's 3D preview in graphics mode: one OpenGL panel (one context) inside the main
// window's scroll box, the turning logo scene or the scan's triangle preview, the repaint
// timer with auto-rotation, mouse rotation, panning and zoom, and frame snapshots. The repaint
// timer ticks every 25 ms, as the builder's view repaints, or once per refresh of a slower
// display; the view paints at most once per refresh and turns at kTurnDegreesPerSecond, by the
// time on its clock (ViewPacing.h). The panel and
// its context exist from InitGraphicsMode to CloseGraphicsMode or ShutdownGL; entering graphics
// mode again makes a new context with new display lists and textures.
class TmsrPreviewView : public shared::ViewPanelClient {
public:
    // `canvas` is the scroll box's content widget; the panel is made inside it, and fills it when
    // the canvas has a layout. `store` holds the preview triangles and the scan header (ScanType)
    // the view shows; `scene` the auto-rotation and render flags the main window shares.
    // `repaintTimer` is the one repaint timer of the window that holds the view: the view starts,
    // stops and pauses it, its owner connects it to RepaintTick.
    TmsrPreviewView(PreviewState& state, ViewModeState& scene, const ScannerStore& store,
                    PreviewHost& host, common::MessageSink& messages, QWidget* canvas,
                    std::string dataRoot, QTimer& repaintTimer);
    ~TmsrPreviewView();
    TmsrPreviewView(const TmsrPreviewView&) = delete;
    TmsrPreviewView& operator=(const TmsrPreviewView&) = delete;

    // The panel while graphics mode is up, else null.
    TmsrPreviewPanel* Panel() const { return m_panel; }
    // True once the panel's context exists and is valid.
    bool GLReady() const;
    // Runs `work` with the context current; false (nothing run) without a valid context.
    bool WithContext(const std::function<void()>& work);
    QTimer& RepaintTimer() { return m_repaintTimer; }
    // The clock the view paints and turns by (the steady clock unless set); it outlives the view.
    void SetClock(shared::ViewClock& clock) { m_clock = &clock; }
    // The surface format the panels made from now on ask for: the program's default format
    // unless set.
    void SetPanelFormat(const QSurfaceFormat& format) { m_panelFormat = format; }

    // Makes the panel, lays it out for the window's client area `client` and shows it. The window
    // system makes the panel's context as it shows the panel, and runs the view's set-up
    // (InitializeView) with it: at once when the window is on screen, else with the window's
    // first show, and StartPainting then checks it. A context that could not be made, or lacks
    // what the panel asked for, is the failure (see CheckGLContext) and takes the panel with it.
    // A display that cannot give such a context at all (ProbeGLContext) gets no panel.
    common::Status CreateGLContext(const QSize& client);
    // The window shows for the first time: checks the context made with it (a failure takes the
    // panel), then status panel 1 " OpenGL Context Created" and painting starts (PaintEnabled,
    // the repaint timer ticking).
    common::Status StartPainting();

    // Graphics mode. InitGraphicsMode: status panel 1 " Starting OpenGL Context Creation",
    // CreateGLContext, " OpenGL Context Created" once the context is made, the repaint timer
    // started and PaintEnabled set, " Graphics Mode Initialized"; RenderWire and AutoRotateOn go
    // off. A failed context ends it there, without a panel. CloseGraphicsMode stops the timer,
    // clears PaintEnabled, ViewInputEnabled and RightDragging and deletes the panel with its
    // context. ShutdownGL also frees the logo textures and the model list first.
    common::Status InitGraphicsMode(const QSize& client);
    void CloseGraphicsMode();
    void ShutdownGL();
    bool GraphicsModeUp() const { return m_panel != nullptr; }

    // Lays the panel out in the window's client area (scroll box, 4:3 panel) and shows "Frame
    // Size: w x h" in status panel 0. The view box stays until ResetView. Returns the layout.
    PanelLayout LayoutGraphicsPanel(const QSize& client);

    // Scenes. ShowLogoScene: logo textures (loaded once the context exists), ShowLogo and
    // AutoRotateOn on. ShowModel: PrepareModelDisplay, ShowLogo off.
    void ShowLogoScene();
    void ShowModel();
    // For a full scan (ScanType 2): fits the view to state.measures and compiles the model list
    // (once the context exists). Other scan types leave the view as it is.
    void PrepareModelDisplay();
    // The logo textures from DataRoot "data/ltxbw", "data/ltxc" and "data/lbs". A picture that
    // cannot be read, or is larger than 1024 x 1024, keeps its slot green and is reported with
    // "Texture Loading Failed" (a failed upload with "Texture Initialization Failed") after the
    // running paint or set-up. Runs at once with a context, else when the context is made.
    void LoadLogoTextures();
    void FreeLogoTextures();
    // The logo buffer of slot 1 to 3 as loaded last (tests and the upload read it).
    const std::vector<uint8_t>& LogoBuffer(int slot) const;

    // The Graphics menu.
    void SetRenderWire(bool wire);
    // The box back to the panel's, the rotation and pan reset, then FitView unless the logo shows.
    void ResetView();

    // The box at rest for the panel (near = panel width, far = -panel width) and its viewport.
    void SetProjectionFromPanel();
    void ZoomIn();
    void ZoomOut();
    void PanBy(int32_t dx, int32_t dy);
    void ResetPan();
    const PreviewGLState& GL() const { return m_gl; }
    // Models of at least `triangles` triangles are drawn from buffer objects through the
    // triangles that cover a pixel centre (see gtOpenGLFunctionsPM.h); the model on show is
    // compiled again.
    void SetCoveringDrawMinTriangles(int32_t triangles);
    // Whether that draw also leaves out the triangles hidden behind others (on unless set).
    void SetLeaveOutHiddenTriangles(bool leaveOut) { m_gl.LeaveOutHiddenTriangles = leaveOut; }
    const ::shared::ArcballState& Arcball() const { return m_ball; }

    // Writes the next frame the panel draws, exactly its pixels, as a 24-bit BMP to
    // state.SnapshotFileName: paints once at once and reads the frame back before it is shown.
    // Status panel 2 names the file, then " Saving Graphics Image Completed: " + the name or
    // " Saving Graphics Image Failed" with the reason. Fails when the panel cannot paint now or
    // the file cannot be written, which then stays as it was.
    common::Status SaveFrameImage();
    // The frame the last SaveFrameImage read, row 0 at the top.
    const QImage& LastCapture() const { return m_lastCapture; }

    // The OpenGL errors waiting in the context, at most `limit` of them (a lost context may
    // report errors for ever); none without a context.
    std::vector<std::string> PendingGLErrors(int limit = 32);
    // An OpenGL string (GL_VENDOR, GL_RENDERER, GL_VERSION, GL_EXTENSIONS) read with the view's
    // context current; empty without a valid context or when the driver gives none.
    std::string GLString(unsigned name);

    // Life cycle and paint (called by the panel, its context current).
    void InitializeView() override;
    void FormResize() override;
    void FormPaint() override;
    // One tick of the repaint timer: with AutoRotateOn turn by the time since the tick before
    // (see TurnTimer), then repaint when the picture would differ from the one on screen (see
    // FrameInputs) and no paint was asked for yet in this refresh of the display.
    void RepaintTick();

    // Mouse on the panel (positions in panel pixels) and over the rest of the window. The
    // preview's bindings use no keys.
    void Panel1MouseDown(Qt::MouseButton button, int x, int y, Qt::KeyboardModifiers held) override;
    void Panel1MouseMove(int x, int y, Qt::KeyboardModifiers held) override;
    // Where the button went up does not matter to the preview: a release outside the panel
    // still reaches it and ends the pan or the turn.
    void Panel1MouseUp(Qt::MouseButton button, int x, int y) override;
    // The pointer moved over the window outside the panel: a pan ends there.
    void FormMouseMove();
    // Positive: zoom in; zero or negative: zoom out.
    void FormMouseWheel(int delta) override;

private:
    // Everything the paint draws from, as numbers: the repaint tick paints only when they differ
    // from those of the last paint. Whatever FormPaint comes to read belongs here as well.
    std::vector<double> FrameInputs() const;
    // The display list, buffers or textures the paint draws were made anew or deleted.
    void NoteDrawnObjectsChanged() { ++m_drawnObjectsVersion; }
    void RenderLogoScene();
    void RenderModelScene();
    void UploadLogoTextures();
    void CompileModel();
    // A new or ended context: none of the old context's objects exist any more.
    void ForgetContextObjects();
    // The panel's context as the window system left it, checked against the panel's format.
    common::Status CheckPanelContext() const;
    // Deletes the panel with its context (one that failed, or one to be made anew): nothing
    // paints or takes the mouse.
    void DropPanel();
    void CaptureFrame();
    void ReportPaintError(const std::string& text);
    void ReportAfterPaint(const std::string& box);
    // Starts the repaint timer: every 25 ms, or once per refresh of a slower display.
    void StartRepaintTimer();
    // The refresh rate the panel's display reports (0: none).
    double DisplayRefreshRate() const;

    PreviewState& m_state;
    ViewModeState& m_scene;
    const ScannerStore& m_store;
    PreviewHost& m_host;
    common::MessageSink& m_messages;
    QWidget* m_canvas;
    std::string m_dataRoot;
    // Guarded: the canvas may end first and take the panel with it.
    QPointer<TmsrPreviewPanel> m_panel;
    QTimer& m_repaintTimer;
    shared::ViewClock* m_clock;
    shared::FramePacer m_pacer;
    shared::TurnTimer m_turn;
    QSurfaceFormat m_panelFormat = QSurfaceFormat::defaultFormat();
    PreviewGLState m_gl;
    ::shared::ArcballState m_ball;
    std::vector<std::vector<uint8_t>> m_logoBuffers;
    bool m_logoPending = false;  // load the logo textures when the context is made
    bool m_modelPending = false; // compile the model list when the context is made
    bool m_captureRequested = false;
    common::Status m_captureResult;
    QImage m_lastCapture;
    // The context of the reports queued after a paint: they go with the view, not the timer.
    QObject m_pending;
    bool m_paintErrorReported = false; // until a paint succeeds
    // The inputs of the picture on screen; empty before the first paint.
    std::vector<double> m_paintedInputs;
    int64_t m_drawnObjectsVersion = 0;
    // The clear colour the context holds: each paint clears with the one the paint before set.
    std::array<double, 4> m_clearColor{};
    bool m_reporting = false;
};

} // namespace scanner
