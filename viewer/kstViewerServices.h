#pragma once

#include <optional>
#include <string>

#include <QString>

#include "common/Status.h"
#include "common/qt/TypedSaveDialog.h"

class QWidget;

namespace viewer {

// What the viewer's windows ask of the desktop: folder and save dialogs, pauses and the web
// browser. Each is an interface so that tests answer in place of a person and never wait.

// How a save dialog with types starts, and what the user chose in it: the file name and the
// 0-based index of the chosen type. The suite's one save dialog with types keeps the name's
// extension in step with the chosen type.
using SaveDialogSetup = common::TypedSaveSetup;
using SaveChoice = common::TypedSaveChoice;

class ViewerDialogs {
public:
    virtual ~ViewerDialogs() = default;

    // A folder picker; nullopt when cancelled. `startFolder` is pre-selected when it exists.
    virtual std::optional<QString> ChooseFolder(QWidget* parent, const QString& title,
                                                const QString& startFolder) = 0;

    // A save dialog; nullopt when cancelled.
    virtual std::optional<SaveChoice> ChooseSaveFile(QWidget* parent,
                                                     const SaveDialogSetup& setup) = 0;
};

// Pauses the user-interface thread. The viewer holds still for a moment at a few places (the
// finished progress bar, the negative of a snapshot) so the user can see them.
class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual void Sleep(int milliseconds) = 0;
};

// Opens a web page in the user's browser; fails with a sentence fit to show.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual common::Status Open(const std::string& url) = 0;
};

// The desktop's real dialogs (Qt's own, the same on every desktop), pauses and browser.
class QtViewerDialogs : public ViewerDialogs {
public:
    std::optional<QString> ChooseFolder(QWidget* parent, const QString& title,
                                        const QString& startFolder) override;
    std::optional<SaveChoice> ChooseSaveFile(QWidget* parent,
                                             const SaveDialogSetup& setup) override;
};

class ThreadSleeper : public Sleeper {
public:
    void Sleep(int milliseconds) override;
};

class DesktopUrlOpener : public UrlOpener {
public:
    common::Status Open(const std::string& url) override;
};

} // namespace viewer
