#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include "common/Status.h"

class QWidget;

namespace viewer {

// What the viewer's windows ask of the desktop: folder and save dialogs, pauses and the web
// browser. Each is an interface so that tests answer in place of a person and never wait.

// The outcome of a save dialog: the chosen file name and the 0-based index of the chosen type.
struct SaveChoice {
    QString fileName;
    int typeIndex = 0;
};

// How a save dialog starts. `types` are the filter lines ("JPG (*.jpg)"); `onTypeChange`, when
// set, is called with the new type index and the text of the file-name box whenever the user
// picks another type, and its answer replaces that text.
struct SaveDialogSetup {
    QString title;
    QStringList types;
    QString initialName;
    QString defaultSuffix; // without the dot; empty: none is added
    std::function<QString(int typeIndex, const QString& currentName)> onTypeChange;
};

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
