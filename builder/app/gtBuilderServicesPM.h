#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <QString>

#include "common/Status.h"

class QWidget;
namespace common {
class MessageSink;
}

namespace builder {

// What the builder's windows ask of the desktop: file dialogs, pauses, the browser, documents,
// other programs and the process priority. Each is an interface so that tests answer in place
// of a person and never wait.

// The extension of a chosen file as the builder compares it: from the last '.' of the file
// name, the dot included; empty without one.
QString ExtensionOf(const QString& fileName);

// How a file dialog starts. `filter` holds the types in Qt's form, one per ";;"
// ("Raw Scan Data (*.rsd)"). `onTypeChange`, when set, is called with the 0-based index of the
// type the user picked and the text of the file-name box; its answer replaces that text.
struct FileDialogSetup {
    QString title;
    QString filter;
    QString initialFolder;
    QString initialName;
    QString defaultSuffix; // without the dot; empty: none is added
    std::function<QString(int typeIndex, const QString& currentName)> onTypeChange;
};

class BuilderDialogs {
public:
    virtual ~BuilderDialogs() = default;
    // The chosen file; nullopt when cancelled.
    virtual std::optional<QString> ChooseOpenFile(QWidget* parent,
                                                  const FileDialogSetup& setup) = 0;
    // The chosen file (the dialog asked before overwriting); nullopt when cancelled.
    virtual std::optional<QString> ChooseSaveFile(QWidget* parent,
                                                  const FileDialogSetup& setup) = 0;
};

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
    // Starts a program without arguments and without waiting for it.
    virtual common::Status StartProgram(const std::filesystem::path& program) = 0;
    virtual common::Status SetPriority(ProcessPriority priority) = 0;
};

// Everything the main window needs from outside; the pointers are owned by the caller and
// outlive the window. Empty paths are chosen as a running program chooses them.
struct BuilderServices {
    common::MessageSink* messages = nullptr;
    BuilderDialogs* dialogs = nullptr;
    Sleeper* sleeper = nullptr;
    DesktopServices* desktop = nullptr;
    std::string dataRoot;                 // with a trailing '/'
    std::string programFolder;            // with a trailing '/'
    std::filesystem::path presenceFolder; // where the main window's presence lock lies
    std::function<void()> terminate;      // ends the program after the main window closed
};

// The desktop's real dialogs, pauses, browser, programs and priority.
class QtBuilderDialogs : public BuilderDialogs {
public:
    std::optional<QString> ChooseOpenFile(QWidget* parent, const FileDialogSetup& setup) override;
    std::optional<QString> ChooseSaveFile(QWidget* parent, const FileDialogSetup& setup) override;
};

class ThreadSleeper : public Sleeper {
public:
    void Sleep(int milliseconds) override;
};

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

} // namespace builder
