#include "builder/app/gtBuilderServicesPM.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QThread>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/resource.h>

#include "common/qt/QtConvert.h"
#include "platform/system/StartProgram.h"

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

Status Refused(const char* what)
{
    return Status::Fail(std::string("Cannot set the ") + what +
                        " priority: " + std::strerror(errno) + ".");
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

void ThreadSleeper::Sleep(int milliseconds)
{
    QThread::msleep(static_cast<unsigned long>(milliseconds));
}

Status LinuxDesktopServices::OpenUrl(const std::string& url)
{
    if (!QDesktopServices::openUrl(QUrl(ToQString(url))))
        return Status::Fail("Cannot open " + url + ": no web browser answered.");
    return Status::Ok();
}

Status LinuxDesktopServices::OpenDocument(const std::filesystem::path& file)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return Status::Fail("Cannot open " + file.string() + ": No such file.");
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(PathToQString(file))))
        return Status::Fail("Cannot open " + file.string() +
                            ": no program answered for this kind of file.");
    return Status::Ok();
}

Status LinuxDesktopServices::StartProgram(const std::filesystem::path& program)
{
    return platform::StartDetachedProgram(program).status;
}

Status LinuxDesktopServices::SetPriority(ProcessPriority priority)
{
    return SetProcessPriority(priority);
}

Status SetProcessPriority(ProcessPriority priority)
{
    switch (priority) {
    case ProcessPriority::Normal: {
        sched_param param{};
        if (sched_getscheduler(0) != SCHED_OTHER && sched_setscheduler(0, SCHED_OTHER, &param) != 0)
            return Refused("normal");
        if (setpriority(PRIO_PROCESS, 0, 0) != 0)
            return Refused("normal");
        return Status::Ok();
    }
    case ProcessPriority::High:
        if (setpriority(PRIO_PROCESS, 0, -10) != 0)
            return Refused("high");
        return Status::Ok();
    case ProcessPriority::RealTime: {
        sched_param param{};
        param.sched_priority = sched_get_priority_min(SCHED_RR);
        if (sched_setscheduler(0, SCHED_RR, &param) != 0)
            return Refused("real time");
        return Status::Ok();
    }
    }
    return Status::Fail("Unknown priority.");
}

QString ExtensionOf(const QString& fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const auto dot = name.lastIndexOf('.');
    return dot < 0 ? QString() : name.mid(dot);
}

} // namespace builder
