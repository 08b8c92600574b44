#include "builder/app/gtModelView.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QScreen>
#include <QSurfaceFormat>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "builder/app/ParallelModelDraw.h"
#include "builder/app/PictureFiles.h"
#include "builder/app/gtOpenGLFunctionsPM.h"
#include "builder/core/ModelTextureBuffers.h"
#include "builder/view/gtViewArithmetic.h"
#include "common/MessageSink.h"
#include "common/NumberFormat.h"
#include "common/RunGuarded.h"
#include "common/qt/ErrorBoxes.h"
#include "common/qt/QtConvert.h"
#include "platform/system/SystemChecks.h"
#include "shared/ViewClock.h"
#include "shared/gtGLContextProbePM.h"
#include "shared/gtLogoDataPM.h"
#include "shared/gtViewGLPM.h"

using namespace common;
using namespace shared;

namespace builder {

namespace {

// Whether the buffer-object model is drawn without the triangles that cover no pixel centre.
// Only a renderer that draws on the processor gains: a graphics card sets up triangles faster
// than the processor can find the ones to leave out. VANTOREL_COVERING_DRAW=0 or 1 in the
// environment decides instead (to compare pictures or speed).
bool CoveringDrawWanted(bool softwareRenderer)
{
    const char* choice = std::getenv("VANTOREL_COVERING_DRAW");
    if (choice != nullptr && (std::string_view(choice) == "0" || std::string_view(choice) == "1"))
        return std::string_view(choice) == "1";
    return softwareRenderer;
}

// Below this many cores the workers would only take the renderer's own threads' time.
constexpr unsigned kFewestCoresForSlices = 3;

// Whether large models may be drawn in slices on several contexts at once (ParallelModelDraw.h).
// Only a renderer that draws on the processor gains, and only with cores to spare for the
// workers beside its own threads. VANTOREL_DRAW_THREADS=0 in the environment switches it off.
bool DrawThreadsWanted(bool softwareRenderer)
{
    const char* choice = std::getenv("VANTOREL_DRAW_THREADS");
    if (choice != nullptr && std::string_view(choice) == "0")
        return false;
    return softwareRenderer && std::thread::hardware_concurrency() >= kFewestCoresForSlices;
}

// Six slices measured best on eight cores (more only crowd the renderer's own threads).
int SliceCount()
{
    const auto cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores * 3 / 4, 2, 6);
}

// The panel that stands in for the view on a display without its OpenGL context: black as the
// view is, with why there is no view.
QLabel* MakeUnavailablePanel(const std::string& reason, QWidget* canvas)
{
    auto* panel =
        new QLabel(ToQString(std::string(kViewUnavailableText) + "\n\n" + reason), canvas);
    panel->setObjectName("Panel1");
    panel->setAlignment(Qt::AlignCenter);
    panel->setWordWrap(true);
    panel->setMargin(24);
    // Its own background: the scroll box's grey would pass on to it otherwise.
    panel->setBackgroundRole(QPalette::Window);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, QColor(200, 200, 200));
    panel->setPalette(palette);
    return panel;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// View

void TgtModelView::Guarded(const std::function<void()>& work)
{
    RunGuarded(work, [this](const std::string& text) { m_host.HandleAppException(text); });
}

TgtModelView::~TgtModelView()
{
    // The panel, and with it the view's context, outlives this object.
    QObject::disconnect(m_contextLink);
    StopDrawThreads();
}

TgtModelView::TgtModelView(BuilderState& state, ModelViewHost& host, MessageSink& messages,
                           QWidget* canvas)
    : m_state(state), m_host(host), m_messages(messages), m_canvas(canvas),
      m_clock(&SteadyViewClock())
{
}

Status TgtModelView::CreateGLContext(const QSurfaceFormat& format)
{
    if (m_area != nullptr)
        return m_probed;
    m_probed = ProbeGLContext(format);
    if (m_probed.ok) {
        m_panel = new TgtViewPanel(*this, m_canvas);
        m_panel->setFormat(format);
        m_area = m_panel;
        return m_probed;
    }
    // An OpenGL panel would have the whole window drawn through OpenGL, which this display
    // cannot do: a plain panel takes its place and says why.
    m_area = MakeUnavailablePanel(m_probed.message, m_canvas);
    return m_probed;
}

bool TgtModelView::WithContext(const std::function<void()>& work)
{
    if (m_panel == nullptr || !m_panel->RunWithContext(work))
        return false;
    MarkViewChanged(); // the work sets what the next paint draws with (material, lights)
    return true;
}

void TgtModelView::StartUp()
{
    ViewWidth = 800;
    ViewHeight = 600;
    m_state.gl.ArcballRadius = kArcballRadius;
    InitArcball(ball, static_cast<float>(m_state.gl.ArcballRadius));
    m_state.gl.PanLastX = m_state.gl.PanLastY = 0;
    ShiftUp = true;
}

void TgtModelView::LayOut(const QSize& area)
{
    if (m_area == nullptr)
        return;
    // The panel keeps the view's 4:3 shape; its width follows from the scroll box's height.
    const int boxHeight = area.height();
    const int boxWidth = area.width();
    const double r = static_cast<double>(ViewWidth) / ViewHeight;
    const int panelHeight = std::max(boxHeight - 24, 1);
    const int panelWidth = std::max(RoundHalfUp(boxHeight * r), 1);
    const int left = std::max(RoundHalfUp((boxWidth - RoundHalfUp(boxHeight * r)) / 2.0), 0);
    m_canvas->resize(std::max(boxWidth, left + panelWidth), std::max(boxHeight, 12 + panelHeight));
    m_area->setGeometry(left, 12, panelWidth, panelHeight);
    ShowFrameSize();
}

void TgtModelView::TakePanelViewport()
{
    if (m_area == nullptr)
        return;
    m_state.gl.devicePixelRatio = m_area->devicePixelRatioF();
    m_state.gl.viewport =
        PanelViewport(m_area->width(), m_area->height(), m_state.gl.devicePixelRatio);
}

RenderModeSwitch TgtModelView::SwitchRenderMode(int mode)
{
    GLViewState& gl = m_state.gl;
    const auto switchTo = [this, &gl](RenderModeFlags flags, const char* name) {
        m_host.ShowStatus(1, " Processing, Please Standby... ");
        gl.mode = flags;
        m_host.ShowStatus(1, name);
        RefreshDrawData();
        return RenderModeSwitch::Switched;
    };
    switch (mode) {
    case 0:
        return switchTo(RenderModeFlags{true, false, false}, " Immidiate Render Mode ");
    case 1:
        if (!gl.VertexArraysSupported) {
            m_host.ShowStatus(2, " Dynamic Render Mode Not Supported on this Machine");
            return RenderModeSwitch::NotSupported;
        }
        return switchTo(RenderModeFlags{false, true, false}, " Dynamic Render Mode ");
    case 2:
        if (m_messages.AskYesNoCancel("This Rendering Option Requires Sufficiant System and "
                                      "Graphics Memory. Proceed?") != MessageAnswer::Yes)
            return RenderModeSwitch::Declined;
        return switchTo(RenderModeFlags{false, false, false},
                        " Pre-Compile Render Mode (Client-Side)");
    case 3:
        if (!gl.VboSupported) {
            m_host.ShowStatus(
                2, " Pre-Compile Render Mode (Server-Side) Not Supported on this Machine");
            return RenderModeSwitch::NotSupported;
        }
        return switchTo(RenderModeFlags{false, false, true},
                        " Pre-Compile Render Mode (Server-Side)");
    default:
        return RenderModeSwitch::NotSupported;
    }
}

void TgtModelView::RefreshDrawData()
{
    m_drawDataPending = true;
    MarkViewChanged();
    if (m_panel != nullptr)
        m_panel->update();
}

void TgtModelView::ReleaseDrawData()
{
    WithContext([this] {
        ReleaseVboArrays(m_state.gl);
        DeleteVbos(m_state.gl);
        ReleaseVertexArrays(m_state.gl);
        m_coveringDraw.Release();
        StopDrawThreads();
    });
}

void TgtModelView::ReleaseGL()
{
    WithContext([this] {
        GLViewState& gl = m_state.gl;
        DeleteVbos(gl);
        ReleaseVertexArrays(gl);
        DeleteDisplayLists(gl);
        m_coveringDraw.Release();
        StopDrawThreads();
        DeleteModelProgram(gl);
        if (gl.TextureNamesCreated)
            glDeleteTextures(4, gl.TextureNames.data());
        gl.TextureNamesCreated = false;
    });
}

std::vector<std::string> TgtModelView::PendingGLErrors()
{
    // Bounded: a lost context can answer an error on every query.
    std::vector<std::string> pending;
    WithContext([&pending] {
        pending = common::DrainErrorCodes([] { return static_cast<unsigned>(glGetError()); },
                                          [](unsigned code) { return GLErrorText(code); });
    });
    return pending;
}

void TgtModelView::InitializeView()
{
    Guarded([this] {
        // The context exists now: the start-up steps that need it.
        m_host.SplashStatus("Initializing OpenGL States");
        CreateDisplayLists(m_state.gl);
        m_state.gl.devicePixelRatio = m_panel->devicePixelRatioF();
        m_state.gl.viewport =
            PanelViewport(m_panel->width(), m_panel->height(), m_state.gl.devicePixelRatio);
        SetupLighting();
        SetupMaterial(m_state.gl);
        SetupBlending();
        glDisable(GL_POINT_SMOOTH);
        glDisable(GL_LINE_SMOOTH);
        glDisable(GL_POLYGON_SMOOTH);
        glDisable(GL_BLEND);
        m_host.ShowStatus(1, " OpenGL Context Created");
        LoadLogoTextures();
        if (m_modelTextureUploadPending) {
            // A model file opened before the view had its context brought a texture.
            m_modelTextureUploadPending = false;
            glBindTexture(GL_TEXTURE_2D, m_state.gl.TextureNames[3]);
            (void)UploadTexture(kModelTextureSlot, m_state.TextureBuffer4);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        std::string warning;
        QOpenGLContext* context = QOpenGLContext::currentContext();
        const bool buffers = InitVboEntryPoints(
            m_state.gl,
            [context](const char* name) -> void* {
                return context != nullptr ? reinterpret_cast<void*>(context->getProcAddress(name))
                                          : nullptr;
            },
            warning);
        if (!warning.empty())
            m_messages.ShowMessage(warning, MessageIcon::Warning);
        m_state.gl.VboSupported = buffers;
        m_state.gl.VertexArraysSupported = buffers;
        // Without the program the fixed-function pipeline draws the same picture, only slower.
        std::string programLog;
        (void)CreateModelProgram(m_state.gl, programLog);
        const auto glText = [](GLenum name) {
            const auto* text = reinterpret_cast<const char*>(glGetString(name));
            return std::string(text != nullptr ? text : "");
        };
        const bool software = platform::IsSoftwareRenderer(glText(GL_VENDOR), glText(GL_RENDERER));
        m_state.gl.KeepVertexCopy = CoveringDrawWanted(software);
        m_drawThreadsAllowed = DrawThreadsWanted(software);
        // The workers' contexts share this one's objects: they end before it does.
        m_contextLink = QObject::connect(context, &QOpenGLContext::aboutToBeDestroyed, m_panel,
                                         [this] { WithContext([this] { StopDrawThreads(); }); });
        m_host.ViewContextReady();
    });
}

void TgtModelView::LoadLogoTextures()
{
    // Runs inside the view's context set-up, so no box is shown: a logo picture that is missing,
    // unreadable or larger than its buffer leaves its slot grey.
    glGenTextures(4, m_state.gl.TextureNames.data());
    m_state.gl.TextureNamesCreated = true;
    const char* names[3] = {"ltxbw", "ltxc", "lbs"};
    for (int slot = 1; slot <= 3; ++slot) {
        std::vector<uint8_t> buffer = GreyTextureBuffer(TextureSlotSize(slot));
        const Result<RgbPicture> picture =
            ReadPicture(ToQString(m_state.DataRoot + "data/" + names[slot - 1]), false);
        if (picture.status.ok)
            (void)CopyPictureIntoBuffer(PictureForSlot(picture.value, slot), TextureSlotSize(slot),
                                        buffer);
        glBindTexture(GL_TEXTURE_2D, TextureNameOfSlot(slot));
        (void)UploadTexture(slot, buffer);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

void TgtModelView::PerformPendingGLWork()
{
    // A model file asks for its draw data before it is shown, and the status texts of its last
    // steps let a paint run in between: that paint (of the logo) only releases, and the request
    // waits for the first paint of the model.
    if (m_drawDataPending)
        m_drawDataPending = !RebuildActivePath();
}

bool TgtModelView::RebuildActivePath()
{
    // Every path that is not the active one is released, so a mode change never leaves client
    // arrays pointing at data the active path does not use.
    const bool modelShown =
        m_state.ModelLoaded || (!m_state.LogoMode && m_state.store.model.ModelAllocated);
    if (!m_state.gl.mode.VertexArrayMode || !modelShown)
        ReleaseVertexArrays(m_state.gl);
    if (!m_state.gl.mode.VboMode || !modelShown) {
        DeleteVbos(m_state.gl);
        m_coveringDraw.Release(); // its index lists are as large as the model they were for
        StopDrawThreads();
    }
    if (m_state.gl.mode.ImmediateMode || m_state.gl.mode.VertexArrayMode ||
        m_state.gl.mode.VboMode || !modelShown)
        DeleteDisplayLists(m_state.gl);
    if (!modelShown)
        return false;
    if (m_state.gl.mode.VboMode)
        BuildVbos(m_state.gl, m_state.store, m_state.isolation);
    else if (m_state.gl.mode.VertexArrayMode)
        BuildVertexArrays(m_state.gl, m_state.store, m_state.isolation);
    else if (!m_state.gl.mode.ImmediateMode) {
        // While a tool window holds the model its scene draws it immediately, from the model's
        // own data: the list is compiled at the first paint after the window closes.
        if (m_state.gl.ToolActive)
            return false;
        DrawOrCompileModel(m_state.gl, m_state.store, m_state.isolation);
    }
    return true;
}

uint32_t TgtModelView::TextureNameOfSlot(int slot) const
{
    // The environment map has no name of its own: it goes into the default texture object.
    if (slot >= 1 && slot <= 4)
        return m_state.gl.TextureNames[static_cast<std::size_t>(slot - 1)];
    return 0;
}

bool TgtModelView::UploadSlotBuffer(int slot, const std::vector<uint8_t>& buffer)
{
    if (!GLReady()) {
        if (slot != kModelTextureSlot)
            return false;
        m_modelTextureUploadPending = true;
        return true;
    }
    m_panel->makeCurrent();
    glBindTexture(GL_TEXTURE_2D, TextureNameOfSlot(slot));
    const bool uploaded = UploadTexture(slot, buffer);
    m_panel->doneCurrent();
    MarkViewChanged();
    return uploaded;
}

void TgtModelView::RenderModelScene()
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    ApplyArcball(ball);
    // About the axis the Auto Rotate Settings window chose (the logo scene keeps the vertical
    // one); PickAt turns the model the same way, so a pick hits what is drawn.
    RotateAboutAxis(AutoRotateAngle, RotationAxis);
    glDisable(GL_CULL_FACE);
    glPushMatrix();
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glPointSize(static_cast<GLfloat>(m_state.renderSettings.PointSize));
    glLineWidth(static_cast<GLfloat>(m_state.renderSettings.WireWidth));
    const ViewMenuChoices choices = MenuChoices();
    WireTextured = choices.wire && m_state.renderSettings.TexturableWire;
    if (WireTextured)
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glPushMatrix();
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_BLEND);
    glEnable(GL_LINE_SMOOTH);
    if (choices.textureShown) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, m_state.gl.TextureNames[3]);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, choices.decal ? GL_DECAL : GL_MODULATE);
    }
    if (m_state.gl.ToolActive)
        DrawToolScene();
    else if (m_state.store.model.ModelAllocated)
        DrawModelSurfaces(choices);
    glDisable(GL_TEXTURE_2D);
    if (m_state.ModelMetricsBoundingBox || m_state.deleteBrush.DisplayBoundingBox) {
        glDisable(GL_LIGHTING);
        glEnable(GL_BLEND);
        glColor4d(1, 1, 1, 0.8);
        DrawBoundingBox(m_state.measures);
        glDisable(GL_BLEND);
        glEnable(GL_LIGHTING);
    }
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_BLEND);
    glPopMatrix();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    if (!m_state.DeleteToolOpen && choices.rotateGuideShown) {
        const ColorEntity& guides = m_state.store.settings.ColorSettings.Guides;
        DrawAxes(ball, ViewHeight, guides.Red, guides.Green, guides.Blue, guides.Alpha);
        DrawRotateGuide(ball, guides.Red, guides.Green, guides.Blue, guides.Alpha, guides.Option);
    }
    glDisable(GL_BLEND);
    glPopMatrix();
}

// A tool window holds the view: the model without overlays (drawn immediately while Ctrl is
// held) and the measured line on top.
void TgtModelView::DrawToolScene()
{
    const ColorEntity& surface = m_state.store.settings.ColorSettings.Surface;
    const bool modelThere = m_state.store.model.ModelAllocated;
    const bool ctrl = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    if (modelThere) {
        if ((m_state.gl.mode.VboMode || m_state.gl.mode.VertexArrayMode) && !ctrl) {
            glColor4d(surface.Red, surface.Green, surface.Blue, surface.Alpha);
            if (m_state.gl.mode.VboMode)
                DrawVbos(m_state.gl);
            else
                DrawVertexArrays(m_state.gl);
        } else {
            DrawModelImmediate(m_state.store, m_state.isolation, surface);
        }
    }
    if (m_state.FirstPointPicked && m_state.SecondPointPicked && modelThere) {
        glDisable(GL_LIGHTING);
        glEnable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glColor4d(1 - surface.Red, 1 - surface.Green, 1 - surface.Blue, 0.9);
        const double length =
            DrawDistanceLine(m_state.store, FirstPickedTriangle, SecondPickedTriangle);
        m_host.ShowDistance(length * m_state.store.settings.DistanceScale);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glEnable(GL_LIGHTING);
    }
}

// The model with the surface and the overlays the Render menu marks.
ViewMenuChoices TgtModelView::MenuChoices() const
{
    const ViewChoices& view = m_state.view;
    ViewMenuChoices choices;
    choices.surface = view.surface;
    choices.wire = view.wire;
    choices.quads = view.quads;
    choices.points = view.points;
    choices.textureShown = m_state.ModelTextureLoaded && !view.textureHidden;
    choices.decal = view.Decal();
    choices.rotateGuideShown = view.rotateGuideShown;
    return choices;
}

void TgtModelView::DrawModelSurfaces(const ViewMenuChoices& choices)
{
    const ColorEntity& surface = m_state.store.settings.ColorSettings.Surface;
    glDisable(GL_BLEND);
    glColor4d(surface.Red, surface.Green, surface.Blue, surface.Alpha);
    if (WireTextured) {
        DrawModelByMode();
    } else {
        if (choices.surface)
            DrawModelByMode();
        const bool single = m_state.renderSettings.SingleShade;
        if (single) {
            glDisable(GL_LIGHTING);
            glColor4d(1, 1, 1, 1);
        } else {
            const ColorEntity& points = m_state.store.settings.ColorSettings.Points;
            glColor4d(points.Red, points.Green, points.Blue, points.Alpha);
        }
        if (choices.wire)
            DrawWireOverlay(m_state.store);
        if (choices.quads)
            DrawLineOverlay(m_state.store);
        if (choices.points)
            DrawPointOverlay(m_state.store);
        glEnable(GL_LIGHTING);
    }
}

void TgtModelView::FormResize()
{
    MarkViewChanged();
    m_state.gl.devicePixelRatio = m_panel->devicePixelRatioF();
    m_state.gl.viewport =
        PanelViewport(m_panel->width(), m_panel->height(), m_state.gl.devicePixelRatio);
    ShowFrameSize();
}

void TgtModelView::ShowFrameSize()
{
    m_host.ShowStatus(0, QString("Frame Size: %1 x %2").arg(m_area->width()).arg(m_area->height()));
}

bool TgtModelView::GLReady() const
{
    return m_panel != nullptr && m_panel->ContextUsable();
}

void TgtModelView::RepaintTick()
{
    // Without a view there is nothing to pick in or paint.
    if (m_panel == nullptr)
        return;
    if (PickPending) {
        PickPending = false;
        PickAt(PickX, PickY);
    }
    const double now = m_clock->Seconds();
    // The display shows one picture per refresh: a second paint in it would never be seen.
    m_pacer.SetRefreshRate(DisplayRefreshRate());
    if (PictureOutOfDate() && m_pacer.MayPaint(now)) {
        m_pacer.PaintAsked(now);
        m_askedPicture = CurrentPicture();
        m_panel->update();
    }
}

double TgtModelView::DisplayRefreshRate() const
{
    const QScreen* screen = m_panel != nullptr ? m_panel->screen() : nullptr;
    return screen != nullptr ? screen->refreshRate() : 0.0;
}

ViewPicture TgtModelView::CurrentPicture() const
{
    ViewPicture picture;
    picture.rotation = ball.ThisRotation;
    picture.dragging = ball.Dragging;
    picture.autoRotateAngle = AutoRotateAngle;
    picture.rotationAxis = RotationAxis;
    picture.box = m_state.gl.box;
    picture.viewport = m_state.gl.viewport;
    picture.viewHeight = ViewHeight;
    picture.colors = m_state.store.settings.ColorSettings;
    picture.gradientRemoved = BackgroundGradientRemoved(m_state.store.settings.GradientRemovedBox,
                                                        m_state.store.settings.ColorSettings);
    picture.renderSettings = m_state.renderSettings;
    picture.menu = MenuChoices();
    picture.mode = m_state.gl.mode;
    picture.isolation = m_state.isolation;
    picture.logoMode = m_state.LogoMode;
    picture.modelAllocated = m_state.store.model.ModelAllocated;
    picture.toolActive = m_state.gl.ToolActive;
    picture.deleteToolOpen = m_state.DeleteToolOpen;
    picture.boundingBox = m_state.ModelMetricsBoundingBox || m_state.deleteBrush.DisplayBoundingBox;
    picture.firstPointPicked = m_state.FirstPointPicked;
    picture.secondPointPicked = m_state.SecondPointPicked;
    picture.firstPickedTriangle = FirstPickedTriangle;
    picture.secondPickedTriangle = SecondPickedTriangle;
    picture.distanceScale = m_state.store.settings.DistanceScale;
    picture.distanceUnit = m_state.store.settings.DistanceUnit;
    return picture;
}

bool TgtModelView::PictureOutOfDate() const
{
    return m_viewChanged || m_state.CaptureRequested || !(CurrentPicture() == m_askedPicture);
}

void TgtModelView::RestartTurn()
{
    m_turn.Restart(m_clock->Seconds());
    m_turningLogo = m_state.LogoMode;
    m_stepTime = 0;
}

int TgtModelView::AutoRotateTick()
{
    const double now = m_clock->Seconds();
    // The other scene begins where it stands: the time that led to it (a build) turns nothing.
    if (m_turningLogo != m_state.LogoMode) {
        m_turningLogo = m_state.LogoMode;
        m_turn.Restart(now);
        m_stepTime = 0;
    }
    const double elapsed = m_turn.Elapsed(now);
    if (AutoRotateAngle >= 360)
        AutoRotateAngle = 0;
    if (m_state.LogoMode) {
        AutoRotateAngle += kTurnDegreesPerSecond * elapsed;
        RotationAxis = 2;
        return TimerInterval(1);
    }
    const BuilderSettings& settings = m_state.store.settings;
    const int interval = TimerInterval(settings.AutoRotateInterval);
    m_stepTime += elapsed;
    const int64_t steps = TakeSteps(m_stepTime, interval / 1000.0);
    AutoRotateAngle += settings.AutoRotateStep * static_cast<double>(steps);
    RotationAxis = settings.AutoRotateAxis == 1 ? 1 : settings.AutoRotateAxis == 2 ? 2 : 3;
    return interval;
}

void TgtModelView::FormPaint()
{
    std::vector<std::string> errors;
    RunGuarded(
        [this, &errors] {
            QElapsedTimer clock;
            clock.start();
            if (m_state.RepaintEnabled) {
                m_viewChanged = false;
                PerformPendingGLWork();
                ApplyViewport(m_state.gl.viewport);
                ApplyViewBox(m_state.gl.box);
                glLineWidth(0.5f);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                const ColorEntity& line = m_state.store.settings.ColorSettings.Line;
                glClearColor(static_cast<GLfloat>(line.Red), static_cast<GLfloat>(line.Green),
                             static_cast<GLfloat>(line.Blue), static_cast<GLfloat>(line.Alpha));
                // This paint cleared with the colour before: a new one shows at the next.
                if (!(line == m_clearColour))
                    MarkViewChanged();
                m_clearColour = line;
                // Start-up leaves lighting on; the background is drawn in plain colours.
                glDisable(GL_LIGHTING);
                glDisable(GL_DEPTH_TEST);
                glDisable(GL_BLEND);
                glDisable(GL_TEXTURE_2D);
                const BuilderSettings& settings = m_state.store.settings;
                const ColorEntity& background = settings.ColorSettings.Background;
                DrawBackgroundGradient(
                    !BackgroundGradientRemoved(settings.GradientRemovedBox, settings.ColorSettings),
                    background.Red, background.Green, background.Blue);
                if (m_state.LogoMode)
                    RenderLogoScene();
                else
                    RenderModelScene();
                if (m_state.CaptureRequested) {
                    SaveFrameImage();
                    if (m_state.BatchCaptureOn)
                        ++m_state.CaptureFrameCounter;
                    else
                        m_state.CaptureRequested = false;
                }
            }
            for (const std::string& error :
                 common::DrainErrorCodes([] { return static_cast<unsigned>(glGetError()); },
                                         [](unsigned code) { return GLErrorText(code); }))
                errors.push_back(errors.empty() ? "Paint Error\r" + error : error);
            CountFrame(static_cast<double>(clock.elapsed()));
        },
        [&errors](const std::string& text) { errors.push_back(text); });
    m_host.ViewPainted(errors);
}

// The frame rate over the last paints, shown every sixth paint.
void TgtModelView::CountFrame(double milliseconds)
{
    const double ms = std::max(milliseconds, 1.0);
    FrameRateValue = 1.0 / ((ms + FrameRateValue) / 2000.0);
    if (FrameRateCounter < 5) {
        ++FrameRateCounter;
        return;
    }
    FrameRateText = "FPS " + QString::number(FrameRateValue, 'g', 3);
    m_host.ShowFrameRate(FrameRateText);
    FrameRateValue = 0;
    FrameRateCounter = 0;
}

void TgtModelView::RenderLogoScene()
{
    RotationAxis = 2;
    const ColorEntity& surface = m_state.store.settings.ColorSettings.Surface;
    shared::RenderLogoScene(ball, {.red = surface.Red,
                                   .green = surface.Green,
                                   .blue = surface.Blue,
                                   .turn = AutoRotateAngle,
                                   .wire = WireTextured,
                                   .textured = true,
                                   .frontTexture = m_state.gl.TextureNames[1],
                                   .backTexture = m_state.gl.TextureNames[2]});
}

void TgtModelView::DrawModelByMode()
{
    if (m_state.gl.mode.ImmediateMode)
        DrawModelImmediate(m_state.store, m_state.isolation,
                           m_state.store.settings.ColorSettings.Surface);
    else if (m_state.gl.mode.VboMode) {
        // The wire view draws the surface as lines, which may colour pixels a triangle does not.
        const bool large = m_state.gl.KeepVertexCopy && !WireTextured &&
                           m_state.gl.VboTriangleCount >= CoveringDrawMinTriangles;
        if (!large || (!DrawInSlices() && !m_coveringDraw.Draw(m_state.gl)))
            DrawVbos(m_state.gl);
    } else if (m_state.gl.mode.VertexArrayMode) {
        DrawVertexArrays(m_state.gl);
    } else {
        CallModelList(m_state.gl);
    }
}

bool TgtModelView::DrawInSlices()
{
    if (!m_drawThreadsAllowed || m_state.gl.ModelProgram == 0)
        return false;
    if (!m_parallelDraw) {
        // Started with the first large model shown; a start that failed is not tried again.
        QOpenGLContext* context = QOpenGLContext::currentContext();
        m_parallelDraw = std::make_unique<ParallelModelDrawer>();
        if (context == nullptr || !m_parallelDraw->Start(*context, SliceCount())) {
            m_parallelDraw.reset();
            m_drawThreadsAllowed = false;
            return false;
        }
    }
    return m_parallelDraw->Draw(m_state.gl);
}

void TgtModelView::StopDrawThreads()
{
    if (m_parallelDraw)
        m_parallelDraw->Stop();
    m_parallelDraw.reset();
}

bool TgtModelView::SetDrawThreads(bool on)
{
    WithContext([this] { StopDrawThreads(); });
    const auto text = [](GLenum name) {
        const auto* value = reinterpret_cast<const char*>(glGetString(name));
        return std::string(value != nullptr ? value : "");
    };
    bool software = false;
    WithContext(
        [&] { software = platform::IsSoftwareRenderer(text(GL_VENDOR), text(GL_RENDERER)); });
    m_drawThreadsAllowed =
        on && software && std::thread::hardware_concurrency() >= kFewestCoresForSlices;
    return m_drawThreadsAllowed;
}

bool TgtModelView::DrawThreadsRunning() const
{
    return m_parallelDraw != nullptr && m_parallelDraw->Running();
}

int64_t TgtModelView::CoveringDrawnTriangles() const
{
    return DrawThreadsRunning() ? m_parallelDraw->TrianglesDrawn()
                                : m_coveringDraw.TrianglesDrawn();
}

void TgtModelView::SetCoveringDraw(bool on)
{
    m_state.gl.KeepVertexCopy = on;
    RefreshDrawData(); // the buffers are built again with or without the vertex copy
}

} // namespace builder
