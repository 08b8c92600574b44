#include "builder/app/gtBuilderServicesPM.h"

#include <QFileDialog>
#include <QFileInfo>

#include "common/qt/QtConvert.h"

using namespace common;

namespace builder {

namespace {

std::optional<QString> RunDialog(QWidget* parent, const FileDialogSetup& setup, bool save)
{
    QFileDialog dialog(parent, setup.title, setup.initialFolder, setup.filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!setup.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(setup.defaultSuffix);
    if (!setup.initialName.isEmpty())
        dialog.selectFile(setup.initialName);
    // Qt's own dialog, so the file-name box can be rewritten when the type changes.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (setup.onTypeChange) {
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog, &setup](const QString& chosen) {
                             const int index =
                                 static_cast<int>(dialog.nameFilters().indexOf(chosen));
                             const QStringList selected = dialog.selectedFiles();
                             const QString current = selected.isEmpty()
                                                         ? QString()
                                                         : QFileInfo(selected.front()).fileName();
                             dialog.selectFile(setup.onTypeChange(index, current));
                         });
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front();
}

} // namespace

std::optional<QString> QtBuilderDialogs::ChooseOpenFile(QWidget* parent,
                                                        const FileDialogSetup& setup)
{
    return RunDialog(parent, setup, false);
}

std::optional<QString> QtBuilderDialogs::ChooseSaveFile(QWidget* parent,
                                                        const FileDialogSetup& setup)
{
    return RunDialog(parent, setup, true);
}

QString ExtensionOf(const QString& fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const auto dot = name.lastIndexOf('.');
    return dot < 0 ? QString() : name.mid(dot);
}

} // namespace builder
