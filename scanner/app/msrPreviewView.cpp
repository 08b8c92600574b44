#include "scanner/app/msrPreviewView.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QImageReader>
#include <QLayout>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QScreen>
#include <QWheelEvent>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "common/MessageSink.h"
#include "common/NumberFormat.h"
#include "common/RunGuarded.h"
#include "common/qt/ImageFile.h"
#include "common/qt/QtConvert.h"
#include "shared/ViewClock.h"
#include "shared/gtGLContextProbePM.h"
#include "shared/gtLogoDataPM.h"
#include "shared/gtViewGLPM.h"

using namespace common;
using namespace geometry;
using namespace shared;

namespace scanner {

namespace {

constexpr const char* kTextureLoadingFailedText = "Texture Loading Failed";
constexpr const char* kTextureInitFailedText = "Texture Initialization Failed";
constexpr const char* kLogoNames[kLogoSlotCount] = {"ltxbw", "ltxc", "lbs"};

// The repaint timer ticks no faster than the builder's view repaints by default: the two views
// draw the same scenes, and the scanner's turning costs no more than the builder's.
constexpr int kShortestRepaintInterval = 25; // ms

// A panel under 2 pixels gives a box OpenGL refuses (left = right or bottom = top).
bool EmptyBox(const ViewBox& box)
{
    return box.OrthoLeft == box.OrthoRight || box.OrthoBottom == box.OrthoTop;
}

// Reads a logo picture (a JPEG without extension) into a green logo buffer. False when the
// picture cannot be read or does not fit the buffer; the buffer is all green then.
bool ReadLogoPicture(const std::filesystem::path& file, std::vector<uint8_t>& buffer)
{
    QImageReader reader(ToQString(file.string()), "jpeg");
    QImage picture = reader.read();
    if (picture.isNull()) {
        buffer = GreenLogoBuffer();
        return false;
    }
    picture = picture.convertToFormat(QImage::Format_RGB888);
    const auto rowBytes = static_cast<std::size_t>(picture.width()) * 3;
    std::vector<uint8_t> rgb(rowBytes * static_cast<std::size_t>(picture.height()));
    for (int r = 0; r < picture.height(); ++r)
        std::copy_n(picture.constScanLine(r), rowBytes,
                    rgb.begin() + static_cast<std::ptrdiff_t>(rowBytes * r));
    return CopyLogoPicture(rgb, picture.width(), picture.height(), buffer);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Panel

bool TmsrPreviewPanel::event(QEvent* event)
{
    // Showing the panel is one of the moments Qt makes its context.
    if (m_contextFailed && event->type() == QEvent::Show)
        return QWidget::event(event);
    const bool handled = TgtViewPanel::event(event);
    NoteContextAttempt();
    return handled;
}

void TmsrPreviewPanel::resizeEvent(QResizeEvent* event)
{
    if (m_contextFailed)
        return;
    TgtViewPanel::resizeEvent(event);
    NoteContextAttempt();
}

void TmsrPreviewPanel::paintEvent(QPaintEvent* event)
{
    if (m_contextFailed)
        return;
    TgtViewPanel::paintEvent(event);
    NoteContextAttempt();
}

void TmsrPreviewPanel::NoteContextAttempt()
{
    // A context that exists without the panel being valid was tried and failed (created or made
    // current); without any context nothing was tried.
    m_contextFailed = m_contextFailed || (context() != nullptr && !isValid());
}

// ---------------------------------------------------------------------------------------------
// View

TmsrPreviewView::TmsrPreviewView(PreviewState& state, ViewModeState& scene,
                                 const ScannerStore& store, PreviewHost& host,
                                 MessageSink& messages, QWidget* canvas, std::string dataRoot,
                                 QTimer& repaintTimer)
    : m_state(state), m_scene(scene), m_store(store), m_host(host), m_messages(messages),
      m_canvas(canvas), m_dataRoot(std::move(dataRoot)), m_repaintTimer(repaintTimer),
      m_clock(&SteadyViewClock()),
      m_logoBuffers(static_cast<std::size_t>(kLogoSlotCount), GreenLogoBuffer())
{
}

TmsrPreviewView::~TmsrPreviewView()
{
    m_repaintTimer.stop();
    // The panel calls back into this object; it goes first, and its context with it.
    delete m_panel.data();
    m_panel = nullptr;
}

bool TmsrPreviewView::GLReady() const
{
    return m_panel != nullptr && m_panel->ContextUsable();
}

bool TmsrPreviewView::WithContext(const std::function<void()>& work)
{
    return m_panel != nullptr && m_panel->RunWithContext(work);
}

void TmsrPreviewView::ForgetContextObjects()
{
    const int32_t covering = m_gl.CoveringDrawMinTriangles;
    m_gl = PreviewGLState{};
    m_gl.CoveringDrawMinTriangles = covering;
    m_clearColor = {};
    NoteDrawnObjectsChanged();
}

Status TmsrPreviewView::CreateGLContext(const QSize& client)
{
    // There is never more than one context.
    if (m_panel != nullptr)
        DropPanel();
    // A display that cannot give the context gets no panel: with one the whole window would be
    // drawn through OpenGL, which such a display cannot do.
    if (const Status probed = ProbeGLContext(m_panelFormat); !probed.ok)
        return probed;
    m_panel = new TmsrPreviewPanel(*this, m_canvas);
    m_panel->setFormat(m_panelFormat);
    // A canvas with a layout (the main window's view panel) places the panel itself, on its next
    // pass; until then the panel covers the canvas. The window system makes no context for an
    // empty panel.
    if (m_canvas->layout() != nullptr) {
        m_canvas->layout()->addWidget(m_panel);
        m_panel->setGeometry(m_canvas->rect());
    } else {
        LayoutGraphicsPanel(client);
    }
    m_panel->resize(m_panel->size().expandedTo(QSize(1, 1)));
    m_panel->show();
    if (!m_panel->isVisible())
        return Status::Ok();
    const Status made = CheckPanelContext();
    if (!made.ok)
        DropPanel();
    return made;
}

Status TmsrPreviewView::StartPainting()
{
    if (m_panel == nullptr)
        return Status::Ok();
    const Status made = CheckPanelContext();
    if (!made.ok) {
        DropPanel();
        return made;
    }
    m_host.ShowStatus(1, " OpenGL Context Created");
    m_state.PaintEnabled = true;
    // The panel is on its screen now: its refresh sets the ticks.
    StartRepaintTimer();
    return Status::Ok();
}

Status TmsrPreviewView::CheckPanelContext() const
{
    GLContextOutcome outcome;
    outcome.asked = SurfaceFacts(m_panelFormat);
    const QOpenGLContext* context = m_panel->context();
    if (context == nullptr)
        outcome.stage = GLContextStage::NoSurface;
    else if (!context->isValid())
        outcome.stage = GLContextStage::NotCreated;
    else if (!m_panel->isValid())
        outcome.stage = GLContextStage::NotCurrent;
    else
        outcome.stage = GLContextStage::Made;
    if (context != nullptr && context->isValid())
        outcome.obtained = SurfaceFacts(context->format());
    return CheckGLContext(outcome);
}

void TmsrPreviewView::DropPanel()
{
    m_repaintTimer.stop();
    m_state.PaintEnabled = false;
    m_state.ViewInputEnabled = false;
    m_state.RightDragging = false;
    delete m_panel.data();
    m_panel = nullptr;
    ForgetContextObjects();
}

Status TmsrPreviewView::InitGraphicsMode(const QSize& client)
{
    if (m_panel != nullptr)
        CloseGraphicsMode();
    m_host.ShowStatus(1, " Starting OpenGL Context Creation");
    m_state.ViewWidth = 800;
    m_state.ViewHeight = 600;
    // A new context: nothing of the old one's objects survives.
    ForgetContextObjects();
    const Status made = CreateGLContext(client);
    if (!made.ok)
        return made;
    if (GLReady())
        m_host.ShowStatus(1, " OpenGL Context Created");
    StartRepaintTimer();
    m_state.PaintEnabled = true;
    m_host.ShowStatus(1, " Graphics Mode Initialized");
    m_scene.RenderWire = false;
    m_scene.AutoRotateOn = false;
    return Status::Ok();
}

void TmsrPreviewView::CloseGraphicsMode()
{
    m_host.ShowStatus(1, " Closing Graphics Mode");
    m_state.ViewInputEnabled = false;
    m_state.RightDragging = false;
    m_state.PaintEnabled = false;
    m_repaintTimer.stop();
    // Deleting the panel ends its context and every object in it.
    delete m_panel.data();
    m_panel = nullptr;
    ForgetContextObjects();
    m_paintErrorReported = false;
}

void TmsrPreviewView::ShutdownGL()
{
    m_repaintTimer.stop();
    m_state.PaintEnabled = false;
    WithContext([this] {
        FreeLogoTextures();
        DeleteDisplayLists(m_gl);
        DeleteModelBuffers(m_gl);
        DeleteModelProgram(m_gl);
    });
    m_state.ViewInputEnabled = false;
    m_state.RightDragging = false;
    delete m_panel.data();
    m_panel = nullptr;
    ForgetContextObjects();
}

PanelLayout TmsrPreviewView::LayoutGraphicsPanel(const QSize& client)
{
    const double aspect = static_cast<double>(m_state.ViewWidth) / m_state.ViewHeight;
    const PanelLayout l = scanner::LayoutGraphicsPanel(client.width(), client.height(), aspect);
    if (m_panel == nullptr)
        return l;
    m_canvas->resize(std::max(l.boxWidth, l.panelLeft + l.panelWidth),
                     std::max(l.boxHeight, l.panelTop + l.panelHeight));
    m_panel->setGeometry(l.panelLeft, l.panelTop, l.panelWidth, l.panelHeight);
    m_host.ShowStatus(0, QString("Frame Size: %1 x %2").arg(l.panelWidth).arg(l.panelHeight));
    return l;
}

void TmsrPreviewView::InitializeView()
{
    RunGuarded(
        [this] {
            CreateDisplayLists(m_gl);
            m_state.ArcballRadius = kArcballRadius;
            SetProjectionFromPanel();
            InitArcball(m_ball, static_cast<float>(m_state.ArcballRadius));
            ResetPan();
            SetupLighting();
            SetupMaterial();
            SetupBlending();
            glDisable(GL_POINT_SMOOTH);
            glDisable(GL_LINE_SMOOTH);
            glDisable(GL_POLYGON_SMOOTH);
            glDisable(GL_BLEND);
            CreateModelProgram(m_gl);
            m_state.ViewInputEnabled = true;
            m_state.RightDragging = false;
            if (m_logoPending)
                UploadLogoTextures();
            if (m_modelPending) {
                m_modelPending = false;
                (void)FitView(m_state.measures, m_gl.box);
                CompileModel();
            }
        },
        [this](const std::string& text) { ReportPaintError(text); });
}

void TmsrPreviewView::FormResize()
{
    // A panel whose context was made before it had a size has no box to keep.
    if (EmptyBox(m_gl.box)) {
        SetProjectionFromPanel();
        return;
    }
    // The viewport follows the panel; the box stays until Reset View.
    m_gl.viewport =
        PanelViewport(m_panel->width(), m_panel->height(), m_panel->devicePixelRatioF());
}

void TmsrPreviewView::SetProjectionFromPanel()
{
    if (m_panel == nullptr)
        return;
    m_gl.box = PreviewPanelBox(m_panel->width(), m_panel->height());
    m_gl.viewport =
        PanelViewport(m_panel->width(), m_panel->height(), m_panel->devicePixelRatioF());
}

void TmsrPreviewView::ZoomIn()
{
    ZoomInBox(m_gl.box);
}

void TmsrPreviewView::ZoomOut()
{
    ZoomOutBox(m_gl.box);
}

void TmsrPreviewView::PanBy(int32_t dx, int32_t dy)
{
    PanBox(m_gl.box, m_gl.PanLastX, m_gl.PanLastY, dx, dy);
}

void TmsrPreviewView::ResetPan()
{
    m_gl.PanLastX = 0;
    m_gl.PanLastY = 0;
}

void TmsrPreviewView::ShowLogoScene()
{
    LoadLogoTextures();
    m_state.ShowLogo = true;
    m_scene.AutoRotateOn = true;
}

void TmsrPreviewView::ShowModel()
{
    PrepareModelDisplay();
    m_state.ShowLogo = false;
}

void TmsrPreviewView::PrepareModelDisplay()
{
    if (m_store.header.ScanType != 2)
        return;
    if (!GLReady()) {
        // Fitted and compiled once the context and its box exist.
        m_modelPending = true;
        return;
    }
    (void)FitView(m_state.measures, m_gl.box);
    WithContext([this] { CompileModel(); });
}

void TmsrPreviewView::SetCoveringDrawMinTriangles(int32_t triangles)
{
    m_gl.CoveringDrawMinTriangles = triangles;
    if (!m_state.ShowLogo)
        WithContext([this] { CompileModel(); });
}

void TmsrPreviewView::CompileModel()
{
    NoteDrawnObjectsChanged();
    (void)CompileModelList(m_gl, m_store);
}

void TmsrPreviewView::LoadLogoTextures()
{
    bool allRead = true;
    for (int slot = 1; slot <= kLogoSlotCount; ++slot) {
        const std::filesystem::path file =
            std::filesystem::path(m_dataRoot) / "data" / kLogoNames[slot - 1];
        allRead =
            ReadLogoPicture(file, m_logoBuffers[static_cast<std::size_t>(slot - 1)]) && allRead;
    }
    if (!allRead)
        ReportAfterPaint(kTextureLoadingFailedText);
    m_logoPending = true;
    WithContext([this] { UploadLogoTextures(); });
}

void TmsrPreviewView::UploadLogoTextures()
{
    m_logoPending = false;
    NoteDrawnObjectsChanged();
    if (!m_gl.LogoTexturesLoaded)
        glGenTextures(kLogoSlotCount, m_gl.LogoTextureNames.data());
    bool uploaded = true;
    for (int slot = 1; slot <= kLogoSlotCount; ++slot) {
        glBindTexture(GL_TEXTURE_2D, m_gl.LogoTextureNames[static_cast<std::size_t>(slot - 1)]);
        uploaded =
            UploadTexture(slot, m_logoBuffers[static_cast<std::size_t>(slot - 1)]) && uploaded;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    m_gl.LogoTexturesLoaded = true;
    if (!uploaded)
        ReportAfterPaint(kTextureInitFailedText);
}

void TmsrPreviewView::FreeLogoTextures()
{
    if (!m_gl.LogoTexturesLoaded)
        return;
    NoteDrawnObjectsChanged();
    glDeleteTextures(kLogoSlotCount, m_gl.LogoTextureNames.data());
    m_gl.LogoTextureNames = {};
    m_gl.LogoTexturesLoaded = false;
}

const std::vector<uint8_t>& TmsrPreviewView::LogoBuffer(int slot) const
{
    return m_logoBuffers[static_cast<std::size_t>(std::clamp(slot, 1, kLogoSlotCount) - 1)];
}

void TmsrPreviewView::SetRenderWire(bool wire)
{
    if (m_panel != nullptr)
        m_scene.RenderWire = wire;
}

void TmsrPreviewView::ResetView()
{
    if (m_panel == nullptr)
        return;
    SetProjectionFromPanel();
    InitArcball(m_ball, static_cast<float>(m_state.ArcballRadius));
    ResetPan();
    if (!m_state.ShowLogo)
        (void)FitView(m_state.measures, m_gl.box);
}

// ---------------------------------------------------------------------------------------------
// Paint

void TmsrPreviewView::StartRepaintTimer()
{
    m_repaintTimer.setInterval(
        std::max(kShortestRepaintInterval, FrameIntervalMs(DisplayRefreshRate())));
    m_turn.Restart(m_clock->Seconds());
    m_repaintTimer.start();
}

double TmsrPreviewView::DisplayRefreshRate() const
{
    const QScreen* screen = m_panel != nullptr ? m_panel->screen() : m_canvas->screen();
    return screen != nullptr ? screen->refreshRate() : 0.0;
}

void TmsrPreviewView::RepaintTick()
{
    const double now = m_clock->Seconds();
    // The paint runs after the tick, so it draws the turned angle either way round.
    if (m_scene.AutoRotateOn)
        m_scene.AutoRotateAngle += kTurnDegreesPerSecond * m_turn.Elapsed(now);
    else
        m_turn.Restart(now);
    if (m_panel == nullptr)
        return;
    // A picture drawn from the same inputs is the picture on screen: the tick leaves it. Inputs
    // that cannot be read are left to the paint, which reports the failure.
    bool changed = true;
    RunGuarded([this, &changed] { changed = FrameInputs() != m_paintedInputs; },
               [](const std::string&) {});
    // The display shows one picture per refresh: a second paint in it would never be seen.
    m_pacer.SetRefreshRate(DisplayRefreshRate());
    if (changed && m_pacer.MayPaint(now)) {
        m_pacer.PaintAsked(now);
        m_panel->update();
    }
}

std::vector<double> TmsrPreviewView::FrameInputs() const
{
    std::vector<double> in;
    in.reserve(96);
    const auto add = [&in](auto... values) { (in.push_back(static_cast<double>(values)), ...); };
    add(m_state.PaintEnabled, m_state.ShowLogo, m_state.ViewHeight);
    if (m_panel != nullptr)
        add(m_panel->width(), m_panel->height(), m_panel->devicePixelRatioF());
    const ViewBox& box = m_gl.box;
    add(box.OrthoLeft, box.OrthoRight, box.OrthoBottom, box.OrthoTop, box.OrthoNear, box.OrthoFar);
    const ViewportRect& port = m_gl.viewport;
    add(port.x, port.y, port.width, port.height);
    add(m_scene.AutoRotateAngle, m_scene.RenderWire);
    // The drag's guides show only while it lasts; the pointer alone changes nothing.
    add(m_ball.Dragging);
    for (const float value : m_ball.ThisRotation)
        add(value);
    for (const ColorEntity* entity : m_host.ColorSettings().All())
        add(entity->Red, entity->Green, entity->Blue, entity->Alpha, entity->Level, entity->Option);
    add(m_host.BackgroundGradientRemoved());
    for (const double channel : m_clearColor)
        add(channel);
    add(m_drawnObjectsVersion, m_gl.ModelListCompiled, m_gl.BufferTriangles,
        m_gl.CoveringDrawMinTriangles, m_gl.LeaveOutHiddenTriangles, m_gl.LogoTexturesLoaded);
    return in;
}

void TmsrPreviewView::FormPaint()
{
    bool failed = false;
    std::vector<double> inputs;
    RunGuarded(
        [this, &inputs] {
            // The inputs as this paint finds them: the clear colour it sets shows from the next.
            inputs = FrameInputs();
            // Nothing shows on a panel not laid out yet.
            if (!m_state.PaintEnabled || EmptyBox(m_gl.box))
                return;
            ApplyViewport(m_gl.viewport);
            ApplyViewBox(m_gl.box);
            glLineWidth(0.5f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            const ColorSettingsRecord& colors = m_host.ColorSettings();
            glClearColor(
                static_cast<GLfloat>(colors.Line.Red), static_cast<GLfloat>(colors.Line.Green),
                static_cast<GLfloat>(colors.Line.Blue), static_cast<GLfloat>(colors.Line.Alpha));
            m_clearColor = {colors.Line.Red, colors.Line.Green, colors.Line.Blue,
                            colors.Line.Alpha};
            // The set-up leaves lighting on; the background is drawn in plain colours.
            glDisable(GL_LIGHTING);
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_BLEND);
            glDisable(GL_TEXTURE_2D);
            DrawBackgroundGradient(!m_host.BackgroundGradientRemoved(), colors.Background.Red,
                                   colors.Background.Green, colors.Background.Blue);
            if (m_state.ShowLogo)
                RenderLogoScene();
            else
                RenderModelScene();
            if (m_captureRequested)
                CaptureFrame();
            const GLenum code = glGetError();
            m_state.LastGLError = static_cast<int>(code);
            if (code != GL_NO_ERROR)
                throw std::runtime_error("Paint Error\r" + GLErrorText(code));
        },
        [this, &failed](const std::string& text) {
            failed = true;
            ReportPaintError(text);
        });
    if (failed)
        return;
    m_paintErrorReported = false;
    m_paintedInputs = std::move(inputs);
}

void TmsrPreviewView::RenderModelScene()
{
    const ColorSettingsRecord& colors = m_host.ColorSettings();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    ApplyArcball(m_ball);
    m_state.RotationAxis = 2;
    glRotated(m_scene.AutoRotateAngle, 0, 1, 0);
    glPushMatrix();
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    if (m_scene.RenderWire) {
        glLineWidth(0.2f);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    }
    glPushMatrix();
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_LINE_SMOOTH);
    glColor4d(colors.Surface.Red, colors.Surface.Green, colors.Surface.Blue, 1.0);
    CallModelList(m_gl, m_scene.RenderWire);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_BLEND);
    glPopMatrix();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    const ColorEntity& guides = colors.Guides;
    DrawAxes(m_ball, m_state.ViewHeight, guides.Red, guides.Green, guides.Blue, guides.Alpha);
    DrawRotateGuide(m_ball, guides.Red, guides.Green, guides.Blue, guides.Alpha, guides.Option);
    glPopMatrix();
}

void TmsrPreviewView::RenderLogoScene()
{
    m_state.RotationAxis = 2;
    const ColorEntity& surface = m_host.ColorSettings().Surface;
    shared::RenderLogoScene(m_ball, {.red = surface.Red,
                                     .green = surface.Green,
                                     .blue = surface.Blue,
                                     .turn = m_scene.AutoRotateAngle,
                                     .wire = m_scene.RenderWire,
                                     .textured = m_gl.LogoTexturesLoaded,
                                     .frontTexture = m_gl.LogoTextureNames[1],
                                     .backTexture = m_gl.LogoTextureNames[2]});
}

std::vector<std::string> TmsrPreviewView::PendingGLErrors(int limit)
{
    std::vector<std::string> pending;
    WithContext([&pending, limit] {
        for (int k = 0; k < limit; ++k) {
            const GLenum code = glGetError();
            if (code == GL_NO_ERROR)
                break;
            pending.push_back(GLErrorText(code));
        }
    });
    return pending;
}

std::string TmsrPreviewView::GLString(unsigned name)
{
    std::string text;
    WithContext([&text, name] {
        if (QOpenGLContext::currentContext() == nullptr)
            return;
        const auto* value = reinterpret_cast<const char*>(glGetString(name));
        if (value != nullptr)
            text = value;
    });
    return text;
}

void TmsrPreviewView::ReportPaintError(const std::string& text)
{
    // A paint that fails fails again on the next tick: one report until a paint succeeds, shown
    // once the paint is over and with the repaint timer paused while the box is up.
    if (m_paintErrorReported)
        return;
    m_paintErrorReported = true;
    QTimer::singleShot(0, &m_pending, [this, text] {
        if (m_reporting)
            return;
        m_reporting = true;
        const bool repainting = m_repaintTimer.isActive();
        m_repaintTimer.stop();
        m_host.HandleAppException(text);
        if (repainting && m_state.PaintEnabled && m_panel != nullptr)
            m_repaintTimer.start();
        m_reporting = false;
    });
}

void TmsrPreviewView::ReportAfterPaint(const std::string& box)
{
    QTimer::singleShot(0, &m_pending, [this, box] {
        const bool repainting = m_repaintTimer.isActive();
        m_repaintTimer.stop();
        m_messages.ShowMessage(box, MessageIcon::Error);
        if (repainting && m_state.PaintEnabled && m_panel != nullptr)
            m_repaintTimer.start();
    });
}

// ---------------------------------------------------------------------------------------------
// Snapshots

Status TmsrPreviewView::SaveFrameImage()
{
    const QString name = m_state.SnapshotFileName;
    if (!GLReady() || !m_state.PaintEnabled) {
        m_captureResult = Status::Fail("The 3D view has no frame to save.");
        m_host.ShowStatus(2,
                          " Saving Graphics Image Failed: " + ToQString(m_captureResult.message));
        return m_captureResult;
    }
    m_host.ShowStatus(2, " Saving Graphics Image: " + name);
    m_captureRequested = true;
    m_captureResult = Status::Fail("The 3D view did not paint.");
    // One paint into the panel's own framebuffer; the frame is read before it is shown.
    m_panel->makeCurrent();
    FormPaint();
    m_panel->doneCurrent();
    m_panel->update();
    m_captureRequested = false;
    m_host.ShowStatus(2, m_captureResult.ok ? " Saving Graphics Image Completed: " + name
                                            : " Saving Graphics Image Failed: " +
                                                  ToQString(m_captureResult.message));
    return m_captureResult;
}

void TmsrPreviewView::CaptureFrame()
{
    m_captureRequested = false;
    const qreal ratio = m_panel->devicePixelRatioF();
    const int w = std::max(static_cast<int>(m_panel->width() * ratio + 0.5), 1);
    const int h = std::max(static_cast<int>(m_panel->height() * ratio + 0.5), 1);
    // Blue-green-red rows, bottom row first, each padded to 4 bytes: OpenGL's default packing.
    const int stride = (w * 3 + 3) & ~3;
    std::vector<uint8_t> pixels(static_cast<std::size_t>(stride) * static_cast<std::size_t>(h));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_BGR, GL_UNSIGNED_BYTE, pixels.data());
    const QImage bottomUp(pixels.data(), w, h, stride, QImage::Format_BGR888);
    m_lastCapture = bottomUp.mirrored(false, true).convertToFormat(QImage::Format_RGB888);
    m_captureResult = WriteImageFile(m_lastCapture, ToPath(m_state.SnapshotFileName), "BMP", -1,
                                     FileSync::OnDisc);
}

// ---------------------------------------------------------------------------------------------
// Input

void TmsrPreviewView::Panel1MouseDown(Qt::MouseButton button, int x, int y, Qt::KeyboardModifiers)
{
    if (m_panel == nullptr || !m_state.ViewInputEnabled)
        return;
    if (button == Qt::RightButton) {
        m_host.ShowStatus(2, " Drag to Pan Model ");
        m_panel->setCursor(Qt::PointingHandCursor);
        m_state.RightDragging = true;
        m_state.DragStartX = x;
        m_state.DragStartY = y;
    } else if (button == Qt::LeftButton) {
        m_host.ShowStatus(2, " Drag to Rotate Model ");
        BeginArcballDrag(m_ball);
        m_panel->setCursor(Qt::SizeAllCursor);
    }
}

void TmsrPreviewView::Panel1MouseMove(int x, int y, Qt::KeyboardModifiers)
{
    if (m_panel == nullptr || !m_state.ViewInputEnabled)
        return;
    // A drag that left the panel still reports its moves here; outside the panel they are the
    // window's, which end a pan.
    if (!m_panel->rect().contains(x, y)) {
        FormMouseMove();
        return;
    }
    m_host.ShowStatus(2, " ");
    if (m_state.RightDragging) {
        // Screen y grows downward and goes in unchanged: dragging down moves the model up.
        PanBy(x - m_state.DragStartX, y - m_state.DragStartY);
        return;
    }
    MoveArcball(m_ball, x + m_state.ArcballRadius - RoundHalfUp(m_panel->width() * 0.5),
                y + m_state.ArcballRadius - RoundHalfUp(m_panel->height() * 0.5));
}

void TmsrPreviewView::Panel1MouseUp(Qt::MouseButton button, int, int)
{
    if (m_panel == nullptr || !m_state.ViewInputEnabled)
        return;
    if (button == Qt::RightButton) {
        m_host.ShowStatus(2, " ");
        m_panel->unsetCursor();
        m_state.RightDragging = false;
        ResetPan();
    } else if (button == Qt::LeftButton) {
        m_host.ShowStatus(2, " ");
        m_panel->unsetCursor();
        EndArcballDrag(m_ball);
    }
}

void TmsrPreviewView::FormMouseMove()
{
    if (m_panel == nullptr || !m_state.ViewInputEnabled)
        return;
    m_state.RightDragging = false;
    ResetPan();
    m_panel->unsetCursor();
    m_host.ShowStatus(2, " ");
}

void TmsrPreviewView::FormMouseWheel(int delta)
{
    if (m_panel == nullptr || !m_state.ViewInputEnabled)
        return;
    if (delta > 0)
        ZoomIn();
    else
        ZoomOut();
}

} // namespace scanner
