#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <QString>

#include "common/Status.h"
#include "shared/DesktopServices.h"

class QWidget;
namespace common {
class MessageSink;
}
namespace shared {
class ViewClock;
}

namespace builder {

// What the builder's windows ask of the desktop: file dialogs, pauses, the browser, documents,
// other programs and the process priority. Each is an interface so that tests answer in place
// of a person and never wait.

// The extension of a chosen file as the builder compares it: from the last '.' of the file
// name, the dot included; empty without one.
QString ExtensionOf(const QString& fileName);

// How a file dialog starts. `filter` holds the types in Qt's form, one per ";;"
// ("Raw Scan Data (*.rsd)"). In a save dialog each type stands for the extension of its pattern:
// the chosen type gives the name the user typed its extension (common::ChooseTypedSaveFile).
struct FileDialogSetup {
    QString title;
    QString filter;
    QString initialFolder;
    QString initialName;
};

class BuilderDialogs {
public:
    virtual ~BuilderDialogs() = default;
    // The chosen file; nullopt when cancelled.
    virtual std::optional<QString> ChooseOpenFile(QWidget* parent,
                                                  const FileDialogSetup& setup) = 0;
    // The chosen file, with the chosen type's extension when the name was typed without one
    // (the dialog asked before overwriting); nullopt when cancelled.
    virtual std::optional<QString> ChooseSaveFile(QWidget* parent,
                                                  const FileDialogSetup& setup) = 0;
};

// The desktop's pauses, browser, documents, programs and priority, shared with the scanner.
using shared::DesktopServices;
using shared::LinuxDesktopServices;
using shared::ProcessPriority;
using shared::SetProcessPriority;
using shared::Sleeper;
using shared::ThreadSleeper;

// Everything the main window needs from outside; the pointers are owned by the caller and
// outlive the window. Empty paths are chosen as a running program chooses them.
struct BuilderServices {
    common::MessageSink* messages = nullptr;
    BuilderDialogs* dialogs = nullptr;
    Sleeper* sleeper = nullptr;
    DesktopServices* desktop = nullptr;
    shared::ViewClock* viewClock = nullptr; // the time the view paints and turns by (null: steady)
    std::string dataRoot;                   // with a trailing '/'
    std::string programFolder;              // with a trailing '/'
    std::filesystem::path presenceFolder;   // where the main window's presence lock lies
    // Where the journals of unfinished writes lie (platform/system/StaleTemporaries.h); empty:
    // the user's own.
    std::filesystem::path unfinishedWritesFolder;
    std::function<void()> terminate; // ends the program after the main window closed
};

// The desktop's real dialogs, pauses, browser, programs and priority.
class QtBuilderDialogs : public BuilderDialogs {
public:
    std::optional<QString> ChooseOpenFile(QWidget* parent, const FileDialogSetup& setup) override;
    std::optional<QString> ChooseSaveFile(QWidget* parent, const FileDialogSetup& setup) override;
};

} // namespace builder
