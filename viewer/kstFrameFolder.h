#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/Status.h"

// Frame folders: files named by the frame number from 0 ("0.jpg", "1.jpg", ...), read and
// written as whole files.
namespace viewer {

// The compressed bytes of one frame file, kept as they were read.
using FrameBytes = std::vector<uint8_t>;

// "<index><extension>", for example "12.jpg" for 12 and ".jpg".
std::string FrameFileName(int index, const std::string& extension);

// How many frames the folder holds: counts from 0 while "<n>.jpg" exists as a file, so the first
// missing number ends the count (a folder with 0..35 and 37 holds 36 frames). A folder that
// cannot be read holds none.
int CountFrameFiles(const std::filesystem::path& folder);

// Where the numbered frames of a folder whose count (CountFrameFiles) is `count` stop, when frame
// files numbered after the first missing one are there: "Frames stop at 49: <folder>/50.jpg is
// missing, so the 50 frames numbered after it are not loaded." Empty when none are.
std::string FrameGapText(const std::filesystem::path& folder, int count);

// Reads a whole frame file; only a regular file is read (common::InputFile). Fails with the
// file's path and the reason.
common::Result<FrameBytes> ReadFrameFile(const std::filesystem::path& path);

// Writes `bytes` as the file `path`, replacing it all at once (nothing half-written is left
// behind on failure).
common::Status WriteWholeFile(const std::filesystem::path& path, const FrameBytes& bytes);

// The frames an export has written so far: files "0<extension>" to "<count - 1><extension>" in
// `folder`, a folder the export made (empty: none made yet).
struct ExportedFrames {
    std::filesystem::path folder;
    std::string extension;
    int count = 0;
};

// Removes what a failed export wrote: its frame files, then its folder when nothing else is in
// it. Says what became of them, to follow the failure's reason: "The folder and the 9 frames
// written to it were removed." or which frames are left and why; empty when nothing was made.
std::string RemoveExportedFrames(const ExportedFrames& exported);

// Creates the folder `folder` itself (its parent must exist). Fails when it exists already, so an
// export never mixes its files with older ones.
common::Status CreateNewFolder(const std::filesystem::path& folder);

} // namespace viewer
