/*
 * The desktop's file dialogs for the builder. Opening uses Qt's non-native file dialog kept above
 * stay-on-top windows. Saving turns the setup into the shared typed save dialog and returns only
 * its file name. ExtensionOf gives the extension the builder compares file types by.
 */
#include "builder/app/gtBuilderServicesPM.h"

#include <QFileDialog>
#include <QFileInfo>

#include "common/qt/QtConvert.h"
#include "common/qt/StayOnTop.h"
#include "common/qt/TypedSaveDialog.h"

using namespace common;

namespace builder {

namespace {

// An open dialog: one existing file of the filter's types.
std::optional<QString> RunOpenDialog(QWidget* parent, const FileDialogSetup& setup)
{
    QFileDialog dialog(parent, setup.title, setup.initialFolder, setup.filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!setup.initialName.isEmpty())
        dialog.selectFile(setup.initialName);
    // Qt's own dialog, the same as the save dialogs.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    KeepAboveStayOnTopWindows(dialog);
    // Cancelled, or accepted with nothing selected: nullopt.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front();
}

} // namespace

std::optional<QString> QtBuilderDialogs::ChooseOpenFile(QWidget* parent,
                                                        const FileDialogSetup& setup)
{
    return RunOpenDialog(parent, setup);
}

std::optional<QString> QtBuilderDialogs::ChooseSaveFile(QWidget* parent,
                                                        const FileDialogSetup& setup)
{
    TypedSaveSetup typed;
    typed.title = setup.title;
    // One type per ";;" entry, so the typed save dialog can give a typed name the chosen type's
    // extension.
    typed.types = setup.filter.split(";;");
    typed.initialFolder = setup.initialFolder;
    typed.initialName = setup.initialName;
    const std::optional<TypedSaveChoice> chosen = ChooseTypedSaveFile(parent, typed);
    if (!chosen)
        return std::nullopt;
    return chosen->fileName;
}

QString ExtensionOf(const QString& fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const auto dot = name.lastIndexOf('.');
    // Only the file name is searched: "scan.v2.RSD" gives ".RSD" with its case kept, while
    // "/data.old/scan" gives an empty string.
    return dot < 0 ? QString() : name.mid(dot);
}

} // namespace builder
