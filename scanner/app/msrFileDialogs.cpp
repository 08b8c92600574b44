#include "scanner/app/msrFileDialogs.h"

#include <QFileDialog>
#include <QStandardPaths>

namespace scanner {

namespace {

// A save dialog; cancelled: nullopt.
std::optional<QString> ChooseSaveFile(QWidget* parent, const QString& title, const QString& folder,
                                      const QString& filter)
{
    const QString file = QFileDialog::getSaveFileName(parent, title, folder, filter);
    if (file.isEmpty())
        return std::nullopt;
    return file;
}

} // namespace

std::optional<QString> ChooseFile(QWidget* parent, const FileDialogRequest& request)
{
    const QString filter = QString::fromStdString(request.filter) + ";;All Files (*)";
    const QString title = QString::fromStdString(request.title);
    const QString folder = QString::fromStdString(request.folder);
    const QString file = request.save
                             ? QFileDialog::getSaveFileName(parent, title, folder, filter, nullptr,
                                                            QFileDialog::DontConfirmOverwrite)
                             : QFileDialog::getOpenFileName(parent, title, folder, filter);
    if (file.isEmpty())
        return std::nullopt;
    return file;
}

std::optional<QString> ChooseFolder(QWidget* parent, const QString& title)
{
    const QString folder = QFileDialog::getExistingDirectory(
        parent, title, QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

std::optional<QString> ChooseRecordingFile(QWidget* parent, const QString& folder)
{
    return ChooseSaveFile(parent, "Video File Name Registration", folder,
                          "Video Recording (*.avi)");
}

std::optional<QString> ChooseVideoFile(QWidget* parent, const QString& folder)
{
    const QString file = QFileDialog::getOpenFileName(parent, "Open Video", folder,
                                                      "Video (*.avi);;(*.wmv);;(*.mpg);;(*.mov)");
    if (file.isEmpty())
        return std::nullopt;
    return file;
}

std::optional<QString> ChooseSnapshotFile(QWidget* parent, const QString& folder,
                                          const QString& title)
{
    return ChooseSaveFile(parent, title, folder, "Snap Shot (*.bmp)");
}

} // namespace scanner
