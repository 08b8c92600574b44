#include "scanner/app/msrFileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

#include "common/qt/StayOnTop.h"

namespace scanner {

namespace {

// Runs Qt's own dialog (the same on every desktop, as the builder's), above the program's
// windows that stay on top: the capture panel is up whenever the camera runs.
std::optional<QString> RunDialog(QFileDialog& dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    common::KeepAboveStayOnTopWindows(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

// A save dialog; with `askBeforeReplacing` it asks before a name of an existing file is taken,
// else the command asks once it has appended its extension.
std::optional<QString> ChooseSaveFile(QWidget* parent, const QString& title, const QString& folder,
                                      const QString& filter, bool askBeforeReplacing)
{
    QFileDialog dialog(parent, title, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !askBeforeReplacing);
    return RunDialog(dialog);
}

std::optional<QString> ChooseOpenFile(QWidget* parent, const QString& title, const QString& folder,
                                      const QString& filter)
{
    QFileDialog dialog(parent, title, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return RunDialog(dialog);
}

} // namespace

std::optional<QString> ChooseFile(QWidget* parent, const FileDialogRequest& request)
{
    const QString filter = QString::fromStdString(request.filter) + ";;All Files (*)";
    const QString title = QString::fromStdString(request.title);
    const QString folder = QString::fromStdString(request.folder);
    return request.save ? ChooseSaveFile(parent, title, folder, filter, false)
                        : ChooseOpenFile(parent, title, folder, filter);
}

std::optional<QString> ChooseFolder(QWidget* parent, const QString& title)
{
    // A folder that does not exist would be typed into the name box, and Choose would refuse
    // it until the user went elsewhere.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    QFileDialog dialog(parent, title);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setDirectory(!desktop.isEmpty() && QDir(desktop).exists() ? desktop : QDir::homePath());
    return RunDialog(dialog);
}

std::optional<QString> ChooseRecordingFile(QWidget* parent, const QString& folder)
{
    return ChooseSaveFile(parent, "Video File Name Registration", folder, "Video Recording (*.avi)",
                          true);
}

std::optional<QString> ChooseVideoFile(QWidget* parent, const QString& folder)
{
    return ChooseOpenFile(parent, "Open Video", folder, "Video (*.avi);;(*.wmv);;(*.mpg);;(*.mov)");
}

std::optional<QString> ChooseSnapshotFile(QWidget* parent, const QString& folder,
                                          const QString& title)
{
    return ChooseSaveFile(parent, title, folder, "Snap Shot (*.bmp)", true);
}

} // namespace scanner
