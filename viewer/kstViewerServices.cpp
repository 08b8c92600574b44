#include "viewer/kstViewerServices.h"

#include <chrono>
#include <thread>

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

#include "common/qt/QtConvert.h"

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
    dialog.setDirectory(QDir(startFolder).exists() ? startFolder : QDir::homePath());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<SaveChoice> QtViewerDialogs::ChooseSaveFile(QWidget* parent,
                                                          const SaveDialogSetup& setup)
{
    QFileDialog dialog(parent, setup.title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setNameFilters(setup.types);
    dialog.setDefaultSuffix(setup.defaultSuffix);
    if (!setup.initialName.isEmpty())
        dialog.selectFile(setup.initialName);
    if (setup.onTypeChange) {
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog, &setup](const QString& filter) {
                             const int index = static_cast<int>(setup.types.indexOf(filter));
                             if (index < 0)
                                 return;
                             // The name typed so far; a save dialog reports it as its selection.
                             const QStringList typed = dialog.selectedFiles();
                             const QString name = typed.isEmpty()
                                                      ? QString()
                                                      : QFileInfo(typed.constFirst()).fileName();
                             dialog.selectFile(setup.onTypeChange(index, name));
                         });
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    SaveChoice choice;
    choice.fileName = dialog.selectedFiles().constFirst();
    choice.typeIndex =
        std::max(0, static_cast<int>(setup.types.indexOf(dialog.selectedNameFilter())));
    return choice;
}

void ThreadSleeper::Sleep(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

Status DesktopUrlOpener::Open(const std::string& url)
{
    if (QDesktopServices::openUrl(QUrl(ToQString(url))))
        return Status::Ok();
    return Status::Fail("Cannot open " + url + ": no program on this desktop shows web pages.");
}

} // namespace viewer
