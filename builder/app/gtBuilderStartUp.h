#pragma once

#include <filesystem>

#include <QString>

namespace builder {

// The plain steps of the builder's start-up: what the command line names, the version line of the
// splash, and the window caption with a file's name.

// The kind of file the program's first argument names; its extension decides, in either case.
enum class CommandLineFile { None, Scan, Model, Unsupported };

CommandLineFile ClassifyCommandLine(const QString& commandLine);

// "Starting Pelmora 3D Builder Version <major>.<minor>  Build <build>" from the program's own
// version.
QString StartingVersionText();

// The name of the file at `path`, without its folder.
QString FileNameOnly(const QString& path);

// The main window's caption while no model is shown.
inline constexpr const char* kNoModelCaption = "Harbelt Pelmora 3D Builder";

// The main window's caption while the file at `path` is shown.
QString CaptionWithFile(const QString& path);

} // namespace builder
