#include "scanner/app/msrPreviewAdapter.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QTimer>

#include "common/MessageSink.h"
#include "common/RunGuarded.h"
#include "common/qt/QtConvert.h"
#include "common/qt/StretchedImage.h"
#include "scanner/app/msrMainFormPM.h"
#include "scanner/preview/objExporterPM.h"

using namespace common;

namespace scanner {

namespace {

constexpr const char* kGraphicsModeFailedText = "Graphics Mode Initialization Failed";

} // namespace

TmsrPreviewAdapter::TmsrPreviewAdapter(TmsrMainForm& form, const ColorResources& colors,
                                       MessageSink& messages)
    : m_form(form), m_colors(colors), m_messages(messages), m_store(form.Core().PreviewModel()),
      m_view(m_preview, form.State().view, m_store, *this, messages, form.ViewPanel(),
             form.State().folders.DataRoot, form.RepaintTimer())
{
    m_view.SetClock(form.ViewClock());
}

Status TmsrPreviewAdapter::CreateView(const std::function<void(const QString&)>& splash)
{
    // The panel takes the suite's surface format; its context is made when the window first
    // shows it, and the lists, the arcball, the box and the lighting with it. The splash names
    // the steps as they are set up.
    splash("Setting Up Pixel Format Descriptor");
    const Status made = m_view.CreateGLContext(m_form.ViewPanel()->size());
    if (!made.ok)
        return made;
    splash("Setting Up Lists");
    splash("Setting Up Default Panel");
    splash("Setting Up View Panel");
    PanelResized();
    splash("Initializing OpenGL States");
    m_view.ShowLogoScene();
    return Status::Ok();
}

void TmsrPreviewAdapter::PanelResized()
{
    // The panel's layout would place the view only on its next pass; the view's box is taken from
    // its size when its context is made, which may come first.
    if (QWidget* panel = m_view.Panel())
        panel->setGeometry(m_form.ViewPanel()->rect());
}

Status TmsrPreviewAdapter::StartPainting()
{
    return m_view.StartPainting();
}

void TmsrPreviewAdapter::RepaintTick()
{
    m_view.RepaintTick();
}

void TmsrPreviewAdapter::ResetView()
{
    m_view.ResetView();
}

void TmsrPreviewAdapter::FormMouseWheel(int delta)
{
    m_view.FormMouseWheel(delta);
}

bool TmsrPreviewAdapter::VideoMayStop()
{
    ScannerState& state = m_form.State();
    if (!state.video.LiveVideoOn && !state.video.PlayerOpen)
        return true;
    if (m_messages.AskYesNo("Start Graphics Mode?") != MessageAnswer::Yes)
        return false;
    state.view.AutoRotateOn = false;
    return true;
}

void TmsrPreviewAdapter::ToggleGraphicsMode()
{
    ScannerState& state = m_form.State();
    if (!VideoMayStop())
        return;
    if (state.view.GraphicsMode)
        LeaveGraphicsMode();
    else
        EnterGraphicsMode();
}

void TmsrPreviewAdapter::LeaveGraphicsMode()
{
    m_form.State().view.GraphicsMode = false;
    m_view.CloseGraphicsMode();
    // The video image takes the panel; until video comes the panel stays empty.
    ShowStatus(1, " Initializing Video Mode");
    ShowStatus(1, " Video Mode Initialized");
}

void TmsrPreviewAdapter::EnterGraphicsMode()
{
    ScannerState& state = m_form.State();
    bool failed = false;
    RunGuarded(
        [this, &state, &failed] {
            // The camera and the player stop: nothing streams hidden behind the view.
            m_form.CloseVideoMode();
            // The panel takes the view's shape again (a video or a texture strip had its own).
            m_form.LayoutGraphicsPanel();
            // A context that could not be made leaves the window out of graphics mode.
            if (!m_view.InitGraphicsMode(m_form.ViewPanel()->size()).ok) {
                failed = true;
                return;
            }
            PanelResized();
            state.view.GraphicsMode = true;
            // The view takes the panel: the video image (live, reviewed or a texture) goes.
            m_form.ViewArea().Image1->hide();
            if (m_store.ModelAllocated &&
                (state.results.ScanResultPresent || state.results.ModelFromFile)) {
                m_view.ShowModel();
                state.results.ModelFromFile = false;
            } else if (m_store.ModelAllocated &&
                       m_messages.AskYesNo("Reload Model?") == MessageAnswer::Yes) {
                m_view.ShowModel();
            } else {
                m_view.ShowLogoScene();
            }
        },
        [&failed](const std::string&) { failed = true; });
    if (failed)
        m_messages.ShowMessage(kGraphicsModeFailedText, MessageIcon::Error);
}

PreviewRoadCalls TmsrPreviewAdapter::RoadCalls()
{
    PreviewRoadCalls calls;
    calls.status = [this](const std::string& text) { ShowStatus(1, ToQString(text)); };
    calls.progress = [this](const std::string& caption, const std::string& step, int percent) {
        m_form.SetProgress(caption, step, percent);
    };
    calls.closeProgress = [this] { m_form.CloseProgress(); };
    calls.setUpGraphicsMode = [this] {
        ScannerState& state = m_form.State();
        if (state.view.GraphicsMode)
            return Status::Ok();
        // Declined while video runs: the model waits in memory, and graphics mode shows it when
        // it is entered.
        if (!VideoMayStop())
            return Status::Ok();
        EnterGraphicsMode();
        m_form.ShowGraphicsMarks();
        return state.view.GraphicsMode ? Status::Ok() : Status::Fail(kGraphicsModeFailedText);
    };
    calls.prepareDisplay = [this] {
        if (m_form.State().view.GraphicsMode)
            m_view.ShowModel();
        return Status::Ok();
    };
    return calls;
}

bool TmsrPreviewAdapter::BuildFromScan(const std::string& file)
{
    const PreviewRoadCalls calls = RoadCalls();
    // The road frees and rebuilds the grid and the list the paint reads; nothing paints them
    // meanwhile.
    m_preview.PaintEnabled = false;
    m_form.State().results.ModelFromFile = true;
    const Status built = m_form.Core().BuildPreviewFromScan(file, calls, m_preview.measures);
    m_preview.PaintEnabled = m_view.GraphicsModeUp();
    if (!built.ok) {
        m_form.State().results.ModelFromFile = false;
        m_view.ShowLogoScene();
    }
    return built.ok;
}

Status TmsrPreviewAdapter::ExportObj(const std::string& objPath)
{
    const ColorEntity& surface = m_colors.ColorSettings.Surface;
    return ExportPreviewObj(objPath, m_store,
                            {surface.Red, surface.Green, surface.Blue, surface.Alpha}, m_messages);
}

void TmsrPreviewAdapter::BuildFromCompiledScan(const ScannerStore& compiled)
{
    const PreviewRoadCalls calls = RoadCalls();
    m_preview.PaintEnabled = false;
    m_form.State().results.ModelFromFile = false;
    const Status built =
        m_form.Core().BuildPreviewFromCompiledScan(compiled, calls, m_preview.measures);
    m_preview.PaintEnabled = m_view.GraphicsModeUp();
    if (!built.ok)
        m_view.ShowLogoScene();
}

unsigned TmsrPreviewAdapter::ReadGLError()
{
    GLenum code = GL_NO_ERROR;
    m_view.WithContext([&code] { code = glGetError(); });
    return code;
}

std::string TmsrPreviewAdapter::GLErrorText(unsigned code)
{
    const auto* text = reinterpret_cast<const char*>(gluErrorString(code));
    return text != nullptr ? std::string(text) : ScannerPreview::GLErrorText(code);
}

void TmsrPreviewAdapter::ShutdownGL()
{
    m_view.ShutdownGL();
}

void TmsrPreviewAdapter::ShowStatus(int panel, const QString& text)
{
    m_form.ShowStatus(panel, text);
}

void TmsrPreviewAdapter::HandleAppException(const std::string& text)
{
    m_form.HandleAppException(text);
}

bool TmsrPreviewAdapter::BackgroundGradientRemoved() const
{
    return common::BackgroundGradientRemoved(m_colors.GradientRemovedBox, m_colors.ColorSettings);
}

const ColorSettingsRecord& TmsrPreviewAdapter::ColorSettings() const
{
    return m_surfaceInverted ? m_flashColors : m_colors.ColorSettings;
}

void TmsrPreviewAdapter::InvertSurfaceColor(bool inverted)
{
    m_flashColors = m_colors.ColorSettings;
    ColorEntity& surface = m_flashColors.Surface;
    for (double* value : {&surface.Red, &surface.Green, &surface.Blue, &surface.Alpha})
        *value = 1.0 - *value;
    m_surfaceInverted = inverted;
    if (QWidget* panel = m_view.Panel())
        panel->repaint();
}

Status TmsrPreviewAdapter::SaveFrameImage(const std::string& file)
{
    m_preview.SnapshotFileName = ToQString(file);
    return m_view.SaveFrameImage();
}

} // namespace scanner
