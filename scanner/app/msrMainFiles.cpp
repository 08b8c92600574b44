#include "scanner/app/msrMainFiles.h"

#include <QWidget>

#include "common/qt/QtConvert.h"
#include "scanner/app/msrDialogAnswer.h"
#include "scanner/app/msrMainFormPM.h"
#include "scanner/app/msrMainVideo.h"
#include "scanner/app/msrScannerServices.h"
#include "scanner/app/msrScannerWindows.h"
#include "shared/DesktopServices.h"

using namespace common;

namespace scanner {

TmsrMainFiles::TmsrMainFiles(TmsrMainForm& form, const ScannerServices& services,
                             const ScannerWindows& windows)
    : m_form(form), m_services(services), m_windows(windows),
      m_files(form.State(), *this, *services.messages)
{
}

Result<std::string> TmsrMainFiles::ChooseFile(const FileDialogRequest& request)
{
    if (!m_services.chooseFile)
        return {};
    return DialogAnswer([&] { return m_services.chooseFile(&m_form, request); });
}

Result<std::string> TmsrMainFiles::ChooseFolder(const std::string& title)
{
    if (!m_services.chooseFolder)
        return {};
    return DialogAnswer([&] { return m_services.chooseFolder(&m_form, ToQString(title)); });
}

void TmsrMainFiles::ShowStatus(int panel, const std::string& text)
{
    m_form.ShowStatus(panel, ToQString(text));
}

void TmsrMainFiles::SetCaption(const std::string& text)
{
    m_form.setWindowTitle(ToQString(text));
}

void TmsrMainFiles::BuildFromScan(const std::string& file)
{
    m_form.Preview().BuildFromScan(file);
    // A failed build turns the logo again; a build may switch graphics mode on.
    m_form.ShowGraphicsMarks();
}

bool TmsrMainFiles::PreviewModelAllocated()
{
    return m_form.Preview().ModelAllocated();
}

Status TmsrMainFiles::ExportPreviewObj(const std::string& objPath)
{
    return m_form.Preview().ExportObj(objPath);
}

void TmsrMainFiles::SetProgress(const std::string& caption, const std::string& status, int percent)
{
    m_form.SetProgress(caption, status, percent);
}

void TmsrMainFiles::CloseProgress()
{
    m_form.CloseProgress();
}

void TmsrMainFiles::Pause(int milliseconds)
{
    m_services.sleeper->Sleep(milliseconds);
}

void TmsrMainFiles::PumpEvents()
{
    if (m_services.pumpEvents)
        m_services.pumpEvents();
}

void TmsrMainFiles::LeaveGraphicsMode()
{
    if (m_form.State().GraphicsMode)
        m_form.ToggleViewMode();
}

void TmsrMainFiles::StopVideoForTexture()
{
    if (TmsrMainVideo* video = m_form.Video())
        video->StopForTexture();
}

void TmsrMainFiles::MaximizeWindow()
{
    m_form.showMaximized();
}

void TmsrMainFiles::ShowTextureLayout(int width, int height)
{
    m_form.ApplyVideoImageLayout(width, height);
}

void TmsrMainFiles::ShowTexturePicture(const FrameBitmap& picture)
{
    m_form.ShowFrameImage(picture);
}

} // namespace scanner
