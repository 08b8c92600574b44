/*
 * Lays out the view area's scroll box, panel and image for live video, for a picture shown as it
 * stands, and for the frame review. It answers the Compile Settings and AOI windows' host calls
 * from the core's ScannerState, which it holds by reference from construction. The window
 * pointers, session steps and marker painter are attached later and may stay null or empty; calls
 * that need them then do nothing. Changes to ranges and orientation go through the scanner:: rule
 * functions on that state, then both windows redraw through ShowWindowsState.
 */
#include "scanner/app/msrMainReview.h"

#include <QLabel>
#include <QScrollArea>

#include <algorithm>
#include <utility>

#include "common/qt/QtConvert.h"
#include "common/qt/StretchedImage.h"
#include "scanner/acquisition/msrScannerCore.h"
#include "scanner/acquisition/windows/clsClippingAreaSetFormPM.h"
#include "scanner/acquisition/windows/clsCompilerSettingsFormPM.h"
#include "scanner/app/msrMainScreen.h"

using namespace common;

namespace scanner {

namespace {

// The scroll box's place in the client area (its size comes from the layout).
constexpr int kBoxLeft = 6;
constexpr int kBoxTop = 12;

} // namespace

TmsrMainReview::TmsrMainReview(ScannerMainScreen& screen)
    : m_screen(screen), m_state(screen.Core().State())
{
}

void TmsrMainReview::SetWindows(TclsCompilerSettingsForm* compileWindow,
                                TclsClippingAreaSetForm* aoiWindow)
{
    m_compileWindow = compileWindow;
    m_aoiWindow = aoiWindow;
}

void TmsrMainReview::SetLiveMarkerPainter(std::function<void(int32_t)> painter)
{
    m_liveMarkerPainter = std::move(painter);
}

// ---------------------------------------------------------------------------------------------
// Panel layout

void TmsrMainReview::ApplyPanelLayout(const VideoPanelLayout& layout, bool showImage)
{
    // The scroll box's content is sized to at least the box and at least the panel's far edge, so
    // an oversized panel scrolls. Example: box 640x480 and panel left 20, width 700 give a content
    // width of max(640, 720) = 720.
    const ScannerViewArea area = m_screen.ViewArea();
    area.ScrollBox1->setGeometry(kBoxLeft, kBoxTop, layout.boxWidth, layout.boxHeight);
    const VideoImageLayout& image = layout.image;
    area.ScrollBox1->widget()->resize(
        std::max(layout.boxWidth, image.panelLeft + image.panelWidth),
        std::max(layout.boxHeight, image.panelTop + image.panelHeight));
    area.Panel1->setGeometry(image.panelLeft, image.panelTop, image.panelWidth, image.panelHeight);
    area.Image1->setGeometry(image.imageLeft, image.imageTop, image.imageWidth, image.imageHeight);
    area.Panel1->show();
    // Image1 is never hidden here. When showImage is false or graphics mode is on, whatever
    // visibility the image already had is kept.
    if (showImage && !m_state.view.GraphicsMode) {
        area.Image1->show();
        area.Image1->raise();
    }
}

// With no live video or player and a stored strip width, the texture strip's size is used
// unturned. Otherwise the frame size is turned by rotation. Example: video off and ShownStripWidth
// 0 uses FrameWidth and FrameHeight.
void TmsrMainReview::LayoutVideoPanel(VideoRotation rotation)
{
    // The OpenGL view keeps its own layout ("No Rotation" is allowed in graphics mode too).
    if (m_state.view.GraphicsMode)
        return;
    const QWidget* client = m_screen.ViewArea().client;
    const bool videoRuns = m_state.video.LiveVideoOn || m_state.video.PlayerOpen;
    const ShownFrameSize shown =
        !videoRuns && m_state.video.ShownStripWidth > 0
            ? ShownSize(m_state.video.ShownStripWidth, m_state.video.ShownStripHeight, false)
            : ShownSize(m_state.video.FrameWidth, m_state.video.FrameHeight,
                        LiveFrameTurned(rotation));
    // The image is shown only while live video or the player runs.
    ApplyPanelLayout(LayoutVideoPanelFor(client->width(), client->height(), shown), videoRuns);
}

void TmsrMainReview::LayoutPanelForPicture(int width, int height)
{
    const QWidget* client = m_screen.ViewArea().client;
    ApplyPanelLayout(
        LayoutVideoPanelFor(client->width(), client->height(), ShownSize(width, height, false)),
        true);
}

void TmsrMainReview::LayoutReviewPanel()
{
    if (m_state.view.GraphicsMode)
        return;
    const QWidget* client = m_screen.ViewArea().client;
    // The review turns the frame by the compile orientation, not by the Video menu's rotation.
    const ShownFrameSize shown = ShownSize(m_state.video.FrameWidth, m_state.video.FrameHeight,
                                           ReviewFrameTurned(m_state.CompileWindow));
    ApplyPanelLayout(LayoutVideoPanelFor(client->width(), client->height(), shown), true);
    m_screen.ShowStatus(0, ToQString(ReviewFrameSizeText(shown)));
}

// ---------------------------------------------------------------------------------------------
// Ranges and the windows

void TmsrMainReview::SetAoiRanges(VideoRotation rotation)
{
    // This object is passed twice, once as each host interface it implements.
    scanner::SetAoiRanges(m_state.video, rotation, m_state.CompileWindow, m_state.AoiWindow, *this,
                          *this);
    ShowWindowsState();
}

void TmsrMainReview::SetReviewRanges()
{
    scanner::SetReviewRanges(m_state.video, m_state.CompileWindow, m_state.AoiWindow, *this, *this);
    ShowWindowsState();
}

void TmsrMainReview::ShowAoiForm()
{
    if (m_aoiWindow == nullptr || !AoiFormMayShow(m_state.video, m_state.session))
        return;
    m_aoiWindow->ShowState();
    // exec runs a local event loop, so this call returns only when the AOI window closes.
    m_aoiWindow->exec();
}

void TmsrMainReview::ResetCompileSettingsSliders(int frameWidth)
{
    scanner::ResetCompileSettingsSliders(m_state.CompileWindow, *this, frameWidth);
    ShowWindowsState();
}

void TmsrMainReview::SetCompileOrientation(int index)
{
    SetOrientation(m_state.CompileWindow, index);
    ShowWindowsState();
}

void TmsrMainReview::ShowCompileWindow()
{
    if (m_compileWindow == nullptr)
        return;
    m_compileWindow->ShowState();
    m_compileWindow->show();
    m_compileWindow->raise();
    m_compileWindow->activateWindow();
}

// With no recompile step attached, the compile window is shown directly.
void TmsrMainReview::Compiler1Click()
{
    if (m_steps.setForRecompile)
        m_steps.setForRecompile();
    else
        ShowCompileWindow();
}

void TmsrMainReview::ShowWindowsState()
{
    if (m_compileWindow != nullptr)
        m_compileWindow->ShowState();
    if (m_aoiWindow != nullptr)
        m_aoiWindow->ShowState();
}

// ---------------------------------------------------------------------------------------------
// The windows' host

bool TmsrMainReview::Reviewing()
{
    return m_state.session.Reviewing;
}

bool TmsrMainReview::Compiling()
{
    // Without an attached step this reports false rather than calling an empty std::function,
    // which would throw std::bad_function_call.
    return m_steps.compiling && m_steps.compiling();
}

bool TmsrMainReview::VideoRunning()
{
    return m_state.video.LiveVideoOn || m_state.video.PlayerOpen;
}

void TmsrMainReview::ReloadAndProcessFrame()
{
    // Live video takes a new setting with its next frame.
    if (!m_state.session.Reviewing && !Compiling())
        return;
    if (m_steps.reloadAndProcessFrame)
        m_steps.reloadAndProcessFrame();
}

void TmsrMainReview::DrawCenterMarker(int32_t column)
{
    if (m_liveMarkerPainter)
        m_liveMarkerPainter(column);
}

} // namespace scanner
