#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <QString>

#include "scanner/acquisition/shell/msrScanFiles.h"

class QWidget;
namespace common {
class MessageSink;
}
namespace platform {
class ScreenSaverInhibitor;
}
namespace shared {
class DesktopServices;
class Sleeper;
class TssfSplashScreenForm;
class ViewClock;
} // namespace shared

namespace scanner {

// Everything the scanner's main window needs from outside; the pointers are owned by the caller
// and outlive the window. Empty values are chosen as a running program chooses them.
struct ScannerServices {
    common::MessageSink* messages = nullptr;
    shared::Sleeper* sleeper = nullptr;
    // The time the preview paints and turns by (null: the steady clock).
    shared::ViewClock* viewClock = nullptr;
    shared::DesktopServices* desktop = nullptr;
    // Holds the desktop's screen saver off while a scan session stores frames (null: no hold).
    platform::ScreenSaverInhibitor* screenSaver = nullptr;
    // The splash shown while the windows are made; the main window frees it when its show
    // handler is done (null: no splash).
    shared::TssfSplashScreenForm* splash = nullptr;
    std::string dataRoot;                 // with a trailing '/'
    std::string programFolder;            // with a trailing '/'
    std::filesystem::path presenceFolder; // where the main window's presence lock lies
    // Where the journals of unfinished writes lie (platform/system/StaleTemporaries.h); empty:
    // the user's own.
    std::filesystem::path unfinishedWritesFolder;
    // Whether the video layer is there (it stands where DirectShow stood); empty: the system's.
    std::function<bool()> videoLayerAvailable;
    // The video dialogs, each starting in `folder`: the recording's save dialog, the player's
    // open dialog and the snapshot's save dialog titled `title`; nullopt when cancelled. A
    // chooser that throws is taken for a failing dialog.
    std::function<std::optional<QString>(QWidget* parent, const QString& folder)>
        chooseRecordingFile;
    std::function<std::optional<QString>(QWidget* parent, const QString& folder)> chooseVideoFile;
    std::function<std::optional<QString>(QWidget* parent, const QString& folder,
                                         const QString& title)>
        chooseSnapshotFile;
    // The File menu's file dialogs (open or save as `request` says; a save dialog does not ask
    // about replacing a file) and the folder dialog of Save Scan Frames titled `title`, which
    // starts at the desktop; nullopt when cancelled. A chooser that throws is taken for a
    // failing dialog.
    std::function<std::optional<QString>(QWidget* parent, const FileDialogRequest& request)>
        chooseFile;
    std::function<std::optional<QString>(QWidget* parent, const QString& title)> chooseFolder;
    // Lets the window system run during long loops (clearing the frame store).
    std::function<void()> pumpEvents;
    // Ends the program once the scanner has shut down.
    std::function<void()> terminate;
};

} // namespace scanner
