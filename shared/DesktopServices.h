#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include <QString>

#include "common/Status.h"

namespace common {
class MessageSink;
}

namespace shared {

// What the builder's and the scanner's main windows ask of the desktop: pauses, the browser,
// documents, other programs and the process priority. Each is an interface so that tests answer
// in place of a person and never wait.

// Pauses the user-interface thread (the splash lines, the splash's last look).
class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual void Sleep(int milliseconds) = 0;
};

enum class ProcessPriority { Normal, High, RealTime };

// The desktop and the operating system. Every call fails with a sentence fit to show.
class DesktopServices {
public:
    virtual ~DesktopServices() = default;
    virtual common::Status OpenUrl(const std::string& url) = 0;
    // Opens a document with the desktop's viewer for its type; fails when the file is missing.
    virtual common::Status OpenDocument(const std::filesystem::path& file) = 0;
    // Starts a program without arguments, without a shell and without waiting for it.
    virtual common::Status StartProgram(const std::filesystem::path& program) = 0;
    virtual common::Status SetPriority(ProcessPriority priority) = 0;
};

class ThreadSleeper : public Sleeper {
public:
    void Sleep(int milliseconds) override;
};

// The desktop's real browser, document viewers, programs and priority.
class LinuxDesktopServices : public DesktopServices {
public:
    common::Status OpenUrl(const std::string& url) override;
    common::Status OpenDocument(const std::filesystem::path& file) override;
    common::Status StartProgram(const std::filesystem::path& program) override;
    common::Status SetPriority(ProcessPriority priority) override;
};

// The nice value and scheduling of each priority: Normal is nice 0, High nice -10, Real Time
// the round-robin real-time class. Linux lets ordinary users only lower their priority, so
// High and Real Time fail with the system's reason for them.
common::Status SetProcessPriority(ProcessPriority priority);

// What came of a priority change. `refusal` is meant only when `tried` (the user may decline real
// time before anything is tried); an empty `statusText` leaves the status bar as it is.
struct PriorityChange {
    ProcessPriority inForce = ProcessPriority::Normal;
    bool tried = false;
    QString refusal;
    QString statusText;
};

// Asks `realTimeQuestion` first when `wanted` is real time, then asks the system for `wanted`;
// `current` stays in force when the user declines or the system refuses. A refusal's status text
// names the system's reason.
PriorityChange ChangePriority(common::MessageSink& messages, DesktopServices& desktop,
                              const char* realTimeQuestion, ProcessPriority current,
                              ProcessPriority wanted);

// The Info menu's commands of both main windows.

// Shows a failure: `reason` in the status bar, `boxText` in a box.
using FailureReport = std::function<void(const char* boxText, const std::string& reason)>;

// Opens a document of `folder`: `pdfName` when given and present, else `textName`. A refusal of
// the desktop shows its reason; an exception shows `failureText` through `showFailure`, or goes
// on to the caller when there is no such text.
void OpenDocumentOrText(DesktopServices& desktop, common::MessageSink& messages,
                        const std::filesystem::path& folder, const char* pdfName,
                        const char* textName, const char* failureText,
                        const FailureReport& showFailure);

// Opens `url` in the browser; a refusal shows its reason.
void OpenUrlOrReport(DesktopServices& desktop, common::MessageSink& messages,
                     const std::string& url);

// Starts the update checker "Renovex" of `programFolder` (with a trailing '/') without a shell
// and without waiting for it; a refusal shows its reason, an exception "Renovex Could Not Be
// Started".
void StartRenovex(DesktopServices& desktop, common::MessageSink& messages,
                  const std::string& programFolder, const FailureReport& showFailure);

} // namespace shared
