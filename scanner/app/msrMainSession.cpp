/*
 * Carries the scan session's callbacks to the main window: progress, status, sleeps, images,
 * review ranges, the compile window and built results. These go to ScannerMainScreen and its
 * Review, Files and Preview parts, or to the services and windows handed in. The constructor
 * creates a 1 ms timer parented to the window and attaches this object to the core. From then on
 * the core can call back. Each timer tick runs FrameSparkTick through RunSessionCommand, so a
 * throwing tick becomes the application's error box. The destructor stops the timer before
 * detaching.
 */
#include "scanner/app/msrMainSession.h"

#include <QLabel>
#include <QTimer>
#include <QWidget>

#include "common/MessageSink.h"
#include "common/qt/QtConvert.h"
#include "common/qt/ShowPainted.h"
#include "common/qt/StretchedImage.h"
#include "platform/desktop/ScreenSaverInhibitor.h"
#include "scanner/acquisition/review/clsCompileSettingsRules.h"
#include "scanner/acquisition/video/msrScannerVideo.h"
#include "scanner/app/msrMainFiles.h"
#include "scanner/app/msrMainFormHooks.h"
#include "scanner/app/msrMainReview.h"
#include "scanner/app/msrMainScreen.h"
#include "shared/DesktopServices.h"

using namespace common;

namespace scanner {

TmsrMainSession::TmsrMainSession(ScannerMainScreen& screen, const ScannerServices& services,
                                 const ScannerWindows& windows)
    : m_screen(screen), m_services(services), m_windows(windows)
{
    // The timer is parented to the window, so Qt deletes it with the window; this object never
    // deletes it. It stays idle until SetFrameSparkTimer(true).
    m_frameSpark = new QTimer(screen.Window());
    m_frameSpark->setObjectName("clsFrameSpark");
    m_frameSpark->setInterval(1);
    QObject::connect(m_frameSpark, &QTimer::timeout, screen.Window(), [this] {
        m_screen.RunSessionCommand([this] { Session().FrameSparkTick(); });
    });
    screen.Core().Attach(*this, nullptr, services.screenSaver);
}

TmsrMainSession::~TmsrMainSession()
{
    // Stopping first keeps any further tick from running a session step once the core has
    // detached.
    m_frameSpark->stop();
    // The session keeps its state; without its windows it stores no frames and holds nothing.
    m_screen.Core().Detach();
}

ScanSession& TmsrMainSession::Session()
{
    return m_screen.Core().Session();
}

// ---------------------------------------------------------------------------------------------
// Progress, status, events

void TmsrMainSession::ShowProgress()
{
    // Both progress calls do nothing when the window or callback was not supplied.
    if (m_windows.progress)
        common::ShowPainted(*m_windows.progress);
}

void TmsrMainSession::SetProgress(const std::string& caption, const std::string& status,
                                  int percent)
{
    if (m_windows.setProgress)
        m_windows.setProgress(ToQString(caption), ToQString(status), percent);
}

void TmsrMainSession::CloseProgress()
{
    m_screen.CloseProgress();
}

void TmsrMainSession::ShowStatus(int panel, const std::string& text)
{
    m_screen.ShowStatus(panel, ToQString(text));
}

void TmsrMainSession::WithdrawStatus(int panel, const std::string& text)
{
    m_screen.WithdrawStatus(panel, ToQString(text));
}

void TmsrMainSession::PumpEvents()
{
    if (m_services.pumpEvents)
        m_services.pumpEvents();
}

MessageSink& TmsrMainSession::Messages()
{
    // services.messages must be set; it is dereferenced without a check.
    return *m_services.messages;
}

// With neither a rig clock nor a sleeper, the call returns at once without waiting.
void TmsrMainSession::Sleep(int milliseconds)
{
    // The session pauses for the rig (the outputs switching at Start, the turntable settling):
    // on the rig's clock, whose waits keep the window alive.
    if (RigClock* clock = m_screen.Core().RigAccess().clock)
        clock->Sleep(milliseconds);
    else if (m_services.sleeper)
        m_services.sleeper->Sleep(milliseconds);
}

// ---------------------------------------------------------------------------------------------
// The player feed's timer

void TmsrMainSession::SetFrameSparkTimer(bool on)
{
    if (on)
        m_frameSpark->start();
    else
        m_frameSpark->stop();
}

// ---------------------------------------------------------------------------------------------
// Review, compile window, results

void TmsrMainSession::ShowImage(const FrameBitmap& image)
{
    m_screen.ShowFrameImage(image);
}

void TmsrMainSession::ShowReviewImage(const FrameBitmap& image)
{
    ShowImage(image);
}

void TmsrMainSession::MoveReviewSlider(int32_t position)
{
    MoveGotoFrameSlider(m_screen.Core().State().CompileWindow, m_screen.Review().CompileHost(),
                        position);
    // The slider moves through the compile host; then both windows redraw from the state.
    m_screen.Review().ShowWindowsState();
}

void TmsrMainSession::SetCompileWindowTimer(bool on)
{
    // Only the state flag changes; the windows pick it up through ShowState.
    m_screen.Core().State().CompileWindow.display.CenterMarkerTimerOn = on;
    m_screen.Review().ShowWindowsState();
}

void TmsrMainSession::LayoutReviewPanel()
{
    m_screen.Review().LayoutReviewPanel();
}

void TmsrMainSession::SetReviewRanges()
{
    m_screen.Review().SetReviewRanges();
}

void TmsrMainSession::ShowCompileWindow()
{
    m_screen.Review().ShowCompileWindow();
}

void TmsrMainSession::ToggleGraphicsMode()
{
    m_screen.ToggleViewMode();
}

void TmsrMainSession::InitVideoMode()
{
    ShowStatus(1, " Initializing Video Mode");
    if (ScannerVideo* video = m_screen.Video())
        video->Live().LayoutVideoPanel();
    // Image1 is shown even when the window has no video to lay out.
    m_screen.ViewArea().Image1->show();
    ShowStatus(1, " Video Mode Initialized");
}

void TmsrMainSession::BuildFromCompiledScan(const ScannerStore& compiled)
{
    m_screen.Preview().BuildFromCompiledScan(compiled);
    // The build may have switched graphics mode on.
    m_screen.ShowGraphicsMarks();
}

void TmsrMainSession::ShowTexturePreview(const FrameBitmap& strip)
{
    // The texture view at the strip's shape, also after a resize; FrameWidth and FrameHeight
    // keep the video's.
    m_screen.Core().State().video.ShownStripWidth = strip.width;
    m_screen.Core().State().video.ShownStripHeight = strip.height;
    m_screen.Files().InitTextureMode(strip.width, strip.height);
    ShowImage(strip);
}

} // namespace scanner
