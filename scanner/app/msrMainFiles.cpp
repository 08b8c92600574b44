/*
 * Adapts the core's ScanFilesHost calls to the main window. Each method converts std::string to
 * QString where needed and forwards to ScannerMainScreen, its preview or video, or a
 * ScannerServices hook. It holds only references, so the screen, services and windows must outlive
 * it. Dialog calls go through DialogAnswer, so a dialog that throws becomes a failed Result and a
 * cancel becomes an empty path.
 */
#include "scanner/app/msrMainFiles.h"

#include <QWidget>

#include "common/qt/QtConvert.h"
#include "scanner/acquisition/msrScannerCore.h"
#include "scanner/acquisition/video/msrScannerVideo.h"
#include "scanner/app/msrDialogAnswer.h"
#include "scanner/app/msrMainFormHooks.h"
#include "scanner/app/msrMainScreen.h"
#include "scanner/app/msrScannerServices.h"
#include "scanner/app/msrScannerWindows.h"
#include "shared/DesktopServices.h"

using namespace common;

namespace scanner {

TmsrMainFiles::TmsrMainFiles(ScannerMainScreen& screen, const ScannerServices& services,
                             const ScannerWindows& windows)
    : m_screen(screen), m_services(services), m_windows(windows)
{
}

Result<std::string> TmsrMainFiles::ChooseFile(const FileDialogRequest& request)
{
    // With no chooseFile hook, this returns the same default Result that DialogAnswer returns for
    // a cancel, so the command treats it as cancelled.
    if (!m_services.chooseFile)
        return {};
    return DialogAnswer([&] { return m_services.chooseFile(m_screen.Window(), request); });
}

Result<std::string> TmsrMainFiles::ChooseFolder(const std::string& title)
{
    if (!m_services.chooseFolder)
        return {};
    return DialogAnswer(
        [&] { return m_services.chooseFolder(m_screen.Window(), ToQString(title)); });
}

void TmsrMainFiles::ShowStatus(int panel, const std::string& text)
{
    m_screen.ShowStatus(panel, ToQString(text));
}

void TmsrMainFiles::SetCaption(const std::string& text)
{
    m_screen.Window()->setWindowTitle(ToQString(text));
}

bool TmsrMainFiles::BuildFromScan(const std::string& file)
{
    const bool built = m_screen.Preview().BuildFromScan(file);
    // A failed build turns the logo again; a build may switch graphics mode on.
    m_screen.ShowGraphicsMarks();
    return built;
}

bool TmsrMainFiles::PreviewModelAllocated()
{
    return m_screen.Preview().ModelAllocated();
}

Status TmsrMainFiles::ExportPreviewObj(const std::string& objPath)
{
    return m_screen.Preview().ExportObj(objPath);
}

void TmsrMainFiles::SetProgress(const std::string& caption, const std::string& status, int percent)
{
    m_screen.SetProgress(caption, status, percent);
}

void TmsrMainFiles::CloseProgress()
{
    m_screen.CloseProgress();
}

void TmsrMainFiles::Pause(int milliseconds)
{
    // The sleeper is used without a null check, unlike pumpEvents, so services must always provide
    // one.
    m_services.sleeper->Sleep(milliseconds);
}

void TmsrMainFiles::PumpEvents()
{
    if (m_services.pumpEvents)
        m_services.pumpEvents();
}

void TmsrMainFiles::LeaveGraphicsMode()
{
    // ToggleViewMode flips the mode, so this check keeps a call made in video mode from switching
    // graphics mode on.
    if (m_screen.Core().State().view.GraphicsMode)
        m_screen.ToggleViewMode();
}

void TmsrMainFiles::StopVideoForTexture()
{
    // With no video attached there is nothing to stop, and the call does nothing.
    if (ScannerVideo* video = m_screen.Video())
        video->StopForTexture();
}

void TmsrMainFiles::MaximizeWindow()
{
    m_screen.Window()->showMaximized();
}

void TmsrMainFiles::ShowTextureLayout(int width, int height)
{
    // The panel layout for a picture of this size is left to ApplyVideoImageLayout on the screen.
    m_screen.ApplyVideoImageLayout(width, height);
}

void TmsrMainFiles::ShowTexturePicture(const FrameBitmap& picture)
{
    m_screen.ShowFrameImage(picture);
}

} // namespace scanner
