/*
 * Gives the viewer's dialog, pause and browser interfaces their desktop versions, each a thin call
 * into Qt or the standard library, with no state shared between them.
 */
#include "viewer/kstViewerServices.h"

#include <chrono>
#include <thread>

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QUrl>

#include "common/qt/QtConvert.h"
#include "common/qt/StayOnTop.h"

using namespace common;

namespace viewer {

std::optional<QString> QtViewerDialogs::ChooseFolder(QWidget* parent, const QString& title,
                                                     const QString& startFolder)
{
    QFileDialog dialog(parent, title);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // Qt's own dialog behaves the same on every desktop and lets tests find its controls.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // A start folder that does not exist falls back to the user's home folder.
    dialog.setDirectory(QDir(startFolder).exists() ? startFolder : QDir::homePath());
    KeepAboveStayOnTopWindows(dialog);
    // Cancel, closing the window, or an accept with nothing selected all give nullopt; otherwise
    // the first selected path is the answer.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<SaveChoice> QtViewerDialogs::ChooseSaveFile(QWidget* parent,
                                                          const SaveDialogSetup& setup)
{
    return ChooseTypedSaveFile(parent, setup);
}

void ThreadSleeper::Sleep(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

Status DesktopUrlOpener::Open(const std::string& url)
{
    // A false from openUrl means the desktop could not hand the address to any program, so the
    // caller gets a failure it can show.
    if (QDesktopServices::openUrl(QUrl(ToQString(url))))
        return Status::Ok();
    return Status::Fail("Cannot open " + url + ": no program on this desktop shows web pages.");
}

} // namespace viewer
