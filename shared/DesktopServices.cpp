/*
 * Carries out the desktop calls through Qt and the Linux scheduler, and builds the priority change
 * and the Info menu's commands of both main windows on top of them. The free functions take any
 * DesktopServices and MessageSink, so they run the same against LinuxDesktopServices or a test's
 * implementation. A failed call comes back as a Status whose message is a whole sentence, and the
 * commands show it with ShowSystemError. An exception goes to the FailureReport callback.
 * LinuxDesktopServices::SetPriority simply forwards to SetProcessPriority.
 */
#include "shared/DesktopServices.h"

#include <QDesktopServices>
#include <QThread>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <stdexcept>
#include <sys/resource.h>

#include "common/MessageSink.h"
#include "common/qt/QtConvert.h"
#include "platform/system/StartProgram.h"
#include "shared/msrAboutFormPM.h"

using namespace common;

namespace shared {

namespace {

// Reads errno, so it must run straight after the failing system call, before anything else can
// overwrite errno.
Status Refused(const char* what)
{
    return Status::Fail(std::string("Cannot set the ") + what +
                        " priority: " + std::strerror(errno) + ".");
}

} // namespace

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
    // The error_code overload returns false instead of throwing for a missing or unreadable path,
    // so that case becomes a Status.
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
        // Nice values only count under SCHED_OTHER, so a process left in round-robin by RealTime
        // is first moved back. The call is skipped when the process is already in SCHED_OTHER.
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
        // The lowest round-robin priority is enough to enter the real-time class.
        param.sched_priority = sched_get_priority_min(SCHED_RR);
        if (sched_setscheduler(0, SCHED_RR, &param) != 0)
            return Refused("real time");
        return Status::Ok();
    }
    }
    return Status::Fail("Unknown priority.");
}

PriorityChange ChangePriority(MessageSink& messages, DesktopServices& desktop,
                              const char* realTimeQuestion, ProcessPriority current,
                              ProcessPriority wanted)
{
    PriorityChange change;
    change.inForce = current;
    // Only real time is confirmed first. Any answer but Yes returns with tried false and current
    // still in force.
    if (wanted == ProcessPriority::RealTime &&
        messages.AskYesNo(realTimeQuestion) != MessageAnswer::Yes)
        return change;
    change.tried = true;
    const Status set = desktop.SetPriority(wanted);
    if (!set.ok) {
        // Linux lets ordinary users only lower their priority: say so, the old priority stays.
        change.refusal = ToQString(set.message);
        change.statusText = " Application Priority Not Changed: " + change.refusal;
        return change;
    }
    change.inForce = wanted;
    // Indexed by the enum's value: Normal 0, High 1, RealTime 2, in ProcessPriority's declared
    // order.
    const char* texts[3] = {" Application Priority Set to Normal Processing",
                            " Application Priority Set to High Processing",
                            " Application Priority Set to Real Time Processing"};
    change.statusText = texts[static_cast<int>(wanted)];
    return change;
}

void OpenDocumentOrText(DesktopServices& desktop, MessageSink& messages,
                        const std::filesystem::path& folder, const char* pdfName,
                        const char* textName, const char* failureText,
                        const FailureReport& showFailure)
{
    try {
        // Starts as failed so that a null pdfName goes straight to the text file. When both files
        // fail, only the text file's reason is shown, because opened is overwritten.
        Status opened = Status::Fail("");
        if (pdfName != nullptr)
            opened = desktop.OpenDocument(folder / pdfName);
        if (!opened.ok)
            opened = desktop.OpenDocument(folder / textName);
        if (!opened.ok)
            ShowSystemError(messages, opened.message);
    } catch (const std::exception& e) {
        // With no failureText the exception is rethrown unchanged to the caller.
        if (failureText == nullptr)
            throw;
        showFailure(failureText, e.what());
    }
}

void OpenUrlOrReport(DesktopServices& desktop, MessageSink& messages, const std::string& url)
{
    if (Status opened = desktop.OpenUrl(url); !opened.ok)
        ShowSystemError(messages, opened.message);
}

void StartRenovex(DesktopServices& desktop, MessageSink& messages, const std::string& programFolder,
                  const FailureReport& showFailure)
{
    try {
        // The path is made by joining strings, so programFolder needs its trailing '/'; "bin"
        // would give "binRenovex".
        const Status started = desktop.StartProgram(programFolder + "Renovex");
        if (!started.ok)
            ShowSystemError(messages, started.message);
    } catch (const std::exception& e) {
        showFailure("Renovex Could Not Be Started", e.what());
    }
}

} // namespace shared
