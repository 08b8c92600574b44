#include "common/qt/TypedSaveDialog.h"

#include <algorithm>
#include <string>

#include <QFileDialog>
#include <QLineEdit>

#include "common/SaveTypeNames.h"
#include "common/qt/QtConvert.h"
#include "common/qt/StayOnTop.h"

namespace common {

namespace {

// The extension type line `type` stands for, without its dot, as Qt's default suffix takes it.
QString SuffixOfType(const QString& type)
{
    return ToQString(TypeLineExtension(ToStdString(type))).mid(1);
}

// Keeps the name in step with the chosen type: the text the user typed gets the type's
// extension when the type changes, and a name accepted without an extension gets it too (Qt
// adds the default suffix only to a name without a '.').
void MakeNameFollowType(QFileDialog& dialog)
{
    dialog.setDefaultSuffix(SuffixOfType(dialog.selectedNameFilter()));
    // The file-name box of Qt's own dialog. The box's text is what the user typed; the dialog's
    // selection is no substitute: with the box empty it names the current folder.
    auto* nameBox = dialog.findChild<QLineEdit*>("fileNameEdit");
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, &dialog, [&dialog, nameBox](const QString& type) {
            dialog.setDefaultSuffix(SuffixOfType(type));
            if (nameBox == nullptr)
                return;
            const std::string extension = TypeLineExtension(ToStdString(type));
            nameBox->setText(ToQString(NameForChosenType(ToStdString(nameBox->text()), extension)));
        });
}

} // namespace

std::optional<TypedSaveChoice> ChooseTypedSaveFile(QWidget* parent, const TypedSaveSetup& setup)
{
    QFileDialog dialog(parent, setup.title, setup.initialFolder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt's own dialog, so the file-name box can be read and rewritten.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(setup.types);
    if (!setup.initialName.isEmpty())
        dialog.selectFile(setup.initialName);
    if (setup.nameFollowsType)
        MakeNameFollowType(dialog);
    KeepAboveStayOnTopWindows(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    TypedSaveChoice choice;
    choice.fileName = dialog.selectedFiles().constFirst();
    choice.typeIndex =
        std::max(0, static_cast<int>(setup.types.indexOf(dialog.selectedNameFilter())));
    return choice;
}

} // namespace common
