#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QString>
#include <QSurfaceFormat>

#include "builder/app/CoveringModelDraw.h"
#include "builder/commands/BuilderState.h"
#include "common/Status.h"
#include "shared/ViewPacing.h"
#include "shared/gtRotateFunctionPM.h"
#include "shared/gtSurfaceFormatPM.h"
#include "shared/gtViewPanelPM.h"

namespace common {
class MessageSink;
}
namespace shared {
class ViewClock;
}

namespace builder {

class ParallelModelDrawer;

// The choices the model scene follows, taken once a frame from the state's record (ViewChoices)
// and the texture the model has.
struct ViewMenuChoices {
    bool surface = true;
    bool wire = false;
    bool quads = false;
    bool points = false;
    bool textureShown = false; // a model texture is loaded and not hidden
    bool decal = true;         // the texture replaces the surface colour (else modulates it)
    bool rotateGuideShown = true;

    bool operator==(const ViewMenuChoices&) const = default;
};

// The plain values a paint draws from: the rotation, the box, the colours, the render settings,
// the menu marks, the scene and the tool overlays. The repaint tick compares them with those it
// last asked a paint for. What no value here holds (the model's data, the textures and the
// material in the context) marks the view changed instead (TgtModelView::MarkViewChanged).
struct ViewPicture {
    ::shared::ArcMatrix rotation{};
    bool dragging = false; // the guides are drawn only while a drag turns the model
    double autoRotateAngle = 0;
    int32_t rotationAxis = 0;
    geometry::ViewBox box;
    geometry::ViewportRect viewport;
    int viewHeight = 0;
    common::ColorSettingsRecord colors;
    bool gradientRemoved = false; // the background is drawn flat
    RenderSettingsValues renderSettings;
    ViewMenuChoices menu;
    RenderModeFlags mode;
    IsolationLimits isolation;
    bool logoMode = false, modelAllocated = false, toolActive = false, deleteToolOpen = false;
    bool boundingBox = false;
    bool firstPointPicked = false, secondPointPicked = false;
    int32_t firstPickedTriangle = 0, secondPickedTriangle = 0;
    // The measured distance is written, scaled and with its unit, as the line is drawn.
    double distanceScale = 0;
    int32_t distanceUnit = 0;

    bool operator==(const ViewPicture&) const = default;
};

// What the view asks of the window that holds it: the status bar, the error boxes, the saved
// mark and the notifications other windows listen to.
class ModelViewHost {
public:
    // Shows `text` in status panel `panel` (0, 1 or 2) at once.
    virtual void ShowStatus(int panel, const QString& text) = 0;
    // The program's exception handler.
    virtual void HandleAppException(const std::string& text) = 0;
    // The start-up text of the splash window (ignored once start-up is over).
    virtual void SplashStatus(const QString& text) = 0;
    // The delete brush changed which triangles a save would write.
    virtual void MarkModelEdited() = 0;
    // The view has its context and its start-up state; its context is current.
    virtual void ViewContextReady() = 0;
    // A paint finished; `errors` holds what went wrong in it (empty: nothing).
    virtual void ViewPainted(const std::vector<std::string>& errors) = 0;
    // A press began a new stroke of the delete brush or the distance tool.
    virtual void EditStrokeStarted() = 0;
    // A pick went through `percent` (0 .. 100) of its hit records.
    virtual void PickProgress(int percent) = 0;
    // A pick finished; its hits are applied.
    virtual void PickDone() = 0;
    // The model scene measured `distance` (scaled) between the two picked points.
    virtual void ShowDistance(double distance) = 0;
    // A new frame rate text ("FPS ...").
    virtual void ShowFrameRate(const QString& text) = 0;
    // The right button came up after a click on the model: the view's pop-up menu.
    virtual void ShowViewPopup() = 0;

protected:
    ~ModelViewHost() = default;
};

// The surface format of every OpenGL view (shared with the scanner). The draw threads
// (ParallelModelDraw) only make current the contexts made for them on the user-interface thread.
using ::shared::SetDefaultSurfaceFormat;

// What the view's panel and the commands that need the view say when the display gave the
// view no OpenGL context.
inline constexpr const char* kViewUnavailableText = "3D View Not Available";

// What became of a render mode the user chose.
enum class RenderModeSwitch { Switched, NotSupported, Declined };

// Timers below this interval run at it: the window system does not deliver ticks faster than
// a frame, and asking for them only costs processor time.
inline constexpr int kShortestTimerInterval = 16; // ms

// The interval a timer asked for `milliseconds` runs at.
inline int TimerInterval(int milliseconds)
{
    return std::max(milliseconds, kShortestTimerInterval);
}

// The view panel: the shared OpenGL widget that hands its life cycle, paint and mouse input to
// the view.
using shared::TgtViewPanel;

// The builder's OpenGL view: the panel, the logo and model scenes, picking with the delete
// brush and the distance tool, the mouse and keyboard input that turns, pans and zooms, and
// reading frames back for captures. It reads and writes the shared state (the model, `gl`,
// the tool flags) and tells its host what the user must see. Positions are logical pixels of
// the panel.
//
// Its members live by job: the life cycle, the scenes and the drawing in gtModelView.cpp, the
// input and picking in gtModelViewInput.cpp, the captures in gtModelViewReadBack.cpp.
class TgtModelView : public shared::ViewPanelClient {
public:
    // The panel goes inside `canvas` (which owns it) once CreateGLContext makes it.
    TgtModelView(BuilderState& state, ModelViewHost& host, common::MessageSink& messages,
                 QWidget* canvas);
    ~TgtModelView();

    // Makes the view's panel ("Panel1") in the canvas, once: the OpenGL panel, whose context the
    // window system makes when the panel first shows, when the display can give a context of
    // `format` (ProbeGLContext); else a plain panel that says why, and the program runs without
    // its view: nothing is drawn, picked or read back. Returns the probe's answer (the same on
    // every call).
    common::Status CreateGLContext(const QSurfaceFormat& format);
    // The OpenGL panel; null without a view.
    TgtViewPanel* Panel() const { return m_panel; }
    // The panel the window lays out: the OpenGL panel or the plain one; null before
    // CreateGLContext.
    QWidget* Area() const { return m_area; }
    // True once the panel has a valid context.
    bool GLReady() const;
    // Runs `work` with the view's context current; false (nothing run) before the view has
    // its context.
    bool WithContext(const std::function<void()>& work);

    // The arcball and the view settings the window starts with.
    void StartUp();
    // Places the panel in a scroll area whose viewport is `area` big: the panel keeps the shape
    // of ViewWidth x ViewHeight, as high as the area allows, centred; its canvas grows to hold it.
    void LayOut(const QSize& area);
    // The panel's device pixel ratio and viewport as laid out now.
    void TakePanelViewport();
    // The view box, viewport and rotation back to the start (the model is not fitted).
    void ResetView();
    void ZoomIn();
    void ZoomOut();
    void PanBy(int32_t dx, int32_t dy);

    // Life cycle and scenes (the view's context current).
    void InitializeView() override;
    void FormResize() override;
    void FormPaint() override;
    void RenderLogoScene();
    void RenderModelScene();
    // Switches the model's draw path to render mode `mode` of Rendering Preferences (0 drawn
    // immediately, 1 vertex arrays, 2 a display list, 3 buffer objects) and names it in status
    // panel 1. A mode the driver lacks is refused with the reason in panel 2; the display list
    // needs much memory, so the user is asked first. The draw data is built at the next paint.
    RenderModeSwitch SwitchRenderMode(int mode);
    // Rebuilds the active draw path at the next paint.
    void RefreshDrawData();
    // Releases the draw data of the model (before a rebuild needs the memory).
    void ReleaseDrawData();
    // Releases every OpenGL object of the view; the view is not drawn again.
    void ReleaseGL();
    // The OpenGL errors waiting in the view's context, as texts (none before it exists).
    std::vector<std::string> PendingGLErrors();

    // Uploads `buffer` into slot `slot`'s texture with the view's context current. Before the
    // view has its context the model texture waits for it (the state's TextureBuffer4 is
    // uploaded then); other slots fail.
    bool UploadSlotBuffer(int slot, const std::vector<uint8_t>& buffer);

    // The clock the view paints and turns by (the steady clock unless set); it outlives the view.
    void SetClock(shared::ViewClock& clock) { m_clock = &clock; }

    // The timers' work: a pick that waited for the tick, then a paint when the picture on
    // screen is out of date (PictureOutOfDate) and no paint was asked for yet in this refresh
    // of the display (FramePacer). The picture is compared with the one the last paint was
    // asked for, not the one it drew: the auto-rotation's timer ticks between the two, and each
    // of its steps is to be shown by a paint of its own.
    void RepaintTick();
    // The picture depends on something no ViewPicture value holds and changed: the model's
    // data, a texture, the state of the view's context. The next tick paints. Everything that
    // changes the view in those ways passes here (RefreshDrawData, WithContext,
    // UploadSlotBuffer, picking, resizes, keys).
    void MarkViewChanged() { m_viewChanged = true; }
    // The picture a paint now would draw differs from the one on screen: marked since the last
    // paint, a value of ViewPicture moved since the last tick that asked for a paint, or a
    // capture waits for a paint.
    bool PictureOutOfDate() const;
    ViewPicture CurrentPicture() const;
    // Turns the auto-rotation by the time since the tick before (TurnTimer): the logo at
    // kTurnDegreesPerSecond, the model by AutoRotateStep for each AutoRotateInterval (at least
    // kShortestTimerInterval) that passed (TakeSteps). Returns the interval (ms) to the next
    // tick.
    int AutoRotateTick();
    // The auto-rotation (re)starts: the time until its next tick does not turn the view.
    void RestartTurn();

    // Picking and read-back.
    // One selection pass at (x, y); makes the view's context current itself.
    void PickAt(int32_t x, int32_t y);
    void SaveFrameImage();
    // Writes the normal grid as a BMP picture of FrameCount x RowCount pixels, one pixel a cell
    // with grid row 0 at the bottom: each component n of the current normal becomes
    // RoundHalfUp((n + 1) * 127) in red, green and blue; a cell without a normal is black.
    // Fails (nothing written) without a normal grid or when the file cannot be written.
    common::Status SaveNormalMap(const QString& fileName);

    // Input. The keys held at a press decide what it does (Ctrl an edit with the Delete Surfaces
    // or the Distance Measurement window open, Shift a zoom instead of a pan), whichever window
    // has the keyboard: those windows take the focus when they open, so the main window's key
    // handlers alone would miss the Ctrl the status bar asks for.
    void Panel1MouseDown(Qt::MouseButton button, int x, int y, Qt::KeyboardModifiers held) override;
    void Panel1MouseMove(int x, int y, Qt::KeyboardModifiers held) override;
    void Panel1MouseUp(Qt::MouseButton button, int x, int y) override;
    // Zooms in (delta > 0) or out one step; asked only when WheelWanted.
    void FormMouseWheel(int delta) override;
    // The wheel zooms only while Shift is not held.
    bool WheelWanted(Qt::KeyboardModifiers held) const override
    {
        return !held.testFlag(Qt::ShiftModifier);
    }
    // The keys of the main window, when it has the keyboard.
    void FormKeyDown(int key);
    void FormKeyUp();
    // The mouse left the panel with a button down: a pan or zoom ends.
    void EndRightDrag();

    // The buffer-object model is drawn without the triangles that cover no pixel centre (see
    // CoveringModelDraw.h) when gl.KeepVertexCopy is set (by default on processor renderers)
    // and it has at least CoveringDrawMinTriangles triangles; smaller models are drawn whole,
    // where looking for those triangles costs more than it gains. SetCoveringDraw switches it
    // and builds the buffers again at the next paint.
    void SetCoveringDraw(bool on);
    int64_t CoveringDrawnTriangles() const; // in the last frame drawn that way
    int32_t CoveringDrawMinTriangles = 200000;
    // On processor renderers with three cores or more such a model is drawn in slices on
    // several contexts at once (ParallelModelDraw.h); their threads start with the first large
    // model drawn and stop when its buffers go. SetDrawThreads allows or forbids them and says
    // whether this machine can have them.
    bool SetDrawThreads(bool on);
    bool DrawThreadsRunning() const;

    // The size the panel keeps the shape of.
    int ViewWidth = 800;
    int ViewHeight = 600;

    // Rotation and input.
    ::shared::ArcballState ball;
    bool ShiftUp = true;
    bool RightDragging = false, LeftDragging = false, EditDragging = false;
    bool EditMode = false;
    int32_t PanZoomStartX = 0, PanZoomStartY = 0;
    bool PickPending = false;
    int32_t PickX = 0, PickY = 0;
    int32_t RotationAxis = 2;
    double AutoRotateAngle = 0;

    // Frame rate.
    double FrameRateValue = 0;
    int32_t FrameRateCounter = 0;
    QString FrameRateText;

    // Picking and capture.
    bool PickRequested = false;
    int32_t SelectX = 0, SelectY = 0;
    int32_t FirstPickedTriangle = 0, SecondPickedTriangle = 0;
    bool WireTextured = false;
    QImage LastCapture; // the picture the last capture read back

private:
    void Guarded(const std::function<void()>& work);
    // Edit mode is possible: the Delete Surfaces or Distance Measurement window is open over a
    // model.
    bool EditToolOpen() const;
    void EnterEditMode();
    // Takes the keys held at a press: Shift for the right drag, Ctrl for edit mode.
    void TakeHeldKeys(Qt::KeyboardModifiers held);
    void LoadLogoTextures();
    uint32_t TextureNameOfSlot(int slot) const;
    void PerformPendingGLWork();
    // True when the model is shown and its draw path was built; false when only released, or
    // when the display list waits for the tool window that holds the model to close.
    bool RebuildActivePath();
    void DrawModelByMode();
    bool DrawInSlices();
    void StopDrawThreads();
    void DrawToolScene();
    void DrawModelSurfaces(const ViewMenuChoices& choices);
    // The state's view choices for this frame.
    ViewMenuChoices MenuChoices() const;
    void CountFrame(double milliseconds);
    void ShowFrameSize();
    void ProcessPickHits(int32_t hits);
    // The panel's framebuffer as drawn so far, in device pixels, row 0 at the top; only
    // during the view's paint.
    QImage ReadFrame();
    // Shows `text` in status panel 2 once the paint running now has ended.
    void ShowStatusAfterPaint(const QString& text);
    // The refresh rate the panel's display reports (0: none).
    double DisplayRefreshRate() const;

    BuilderState& m_state;
    ModelViewHost& m_host;
    common::MessageSink& m_messages;
    QWidget* m_canvas;
    TgtViewPanel* m_panel = nullptr;
    QWidget* m_area = nullptr;      // m_panel, or the plain panel that stands in for it
    common::Status m_probed;        // whether the display gave the view's context
    bool m_drawDataPending = false; // owed to the model until a paint that shows it builds it
    bool m_modelTextureUploadPending = false; // the model texture waits for the context
    bool m_popupArmed = false;
    // What the last tick that asked for a paint saw; each paint clears the mark.
    ViewPicture m_askedPicture;
    bool m_viewChanged = true;
    // The colour glClear takes: set after the clear, so it shows from the paint after.
    common::ColorEntity m_clearColour;
    CoveringModelDraw m_coveringDraw;
    std::unique_ptr<ParallelModelDrawer> m_parallelDraw; // null: no draw threads run
    bool m_drawThreadsAllowed = false;
    QMetaObject::Connection m_contextLink; // the context's end stops the draw threads
    shared::ViewClock* m_clock;
    shared::FramePacer m_pacer;
    shared::TurnTimer m_turn;
    bool m_turningLogo = true; // the scene the auto-rotation turned at its last tick
    double m_stepTime = 0;     // seconds towards the model's next auto-rotation step
};

} // namespace builder
