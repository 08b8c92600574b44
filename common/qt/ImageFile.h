#pragma once

#include <QImage>

#include <filesystem>

#include "common/Status.h"

namespace common {

// Whether a new file must be on the disc when its write returns: a file the user named must; a
// scratch file of the data root, written again whenever it is needed and read back at once (the
// model texture "data/tp", a series of captured frames), is left to the system's write-back.
enum class FileSync { OnDisc, Scratch };

// Writes `image` as the file `target` in Qt's image `format` ("BMP", "JPEG"), at `quality` 0 to
// 100 where the format has one (-1: the format's default). The picture is encoded in memory
// first, then written beside the target and put in its place whole (AtomicFile, or
// ReplaceFileUnsynced for a scratch file), so an old file stays as it was on any failure and a
// program killed meanwhile leaves no temporary file that the next start does not remove. Fails
// "Cannot write <target>: <reason>.".
Status WriteImageFile(const QImage& image, const std::filesystem::path& target, const char* format,
                      int quality, FileSync sync);

} // namespace common
