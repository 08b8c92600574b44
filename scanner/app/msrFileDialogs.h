#pragma once

#include <optional>

#include <QString>

#include "scanner/acquisition/shell/msrScanFiles.h"

class QWidget;

namespace scanner {

// The scanner's file and folder dialogs, as the program hands them to the main window
// (ScannerServices): Qt's own dialogs, modal, and above the program's windows that stay on top
// (common::KeepAboveStayOnTopWindows). Each returns the chosen path, or nullopt when the user
// cancelled.

// A File menu dialog: the filter as the command gives it, all files too. A save dialog leaves
// the question about an existing file to the command, which appends the extension first.
std::optional<QString> ChooseFile(QWidget* parent, const FileDialogRequest& request);
// Save Scan Frames' folder dialog, starting at the desktop, or at the home folder when there is
// no desktop folder.
std::optional<QString> ChooseFolder(QWidget* parent, const QString& title);
// "Video File Name Registration" in `folder`.
std::optional<QString> ChooseRecordingFile(QWidget* parent, const QString& folder);
// "Open Video" in `folder`.
std::optional<QString> ChooseVideoFile(QWidget* parent, const QString& folder);
// A snapshot's bitmap in `folder`, titled `title`.
std::optional<QString> ChooseSnapshotFile(QWidget* parent, const QString& folder,
                                          const QString& title);

} // namespace scanner
