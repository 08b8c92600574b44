#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/Status.h"

namespace common {
class MessageSink;
}
namespace platform {
class ExclusiveLock;
}

namespace scanner {

// The frame store: the numbered frame files "frames/0", "frames/1", ... of the data root that a
// scan session writes. Only an unbroken run from 0 counts; a file after a gap belongs to no
// session the program can compile.

// DataRoot + "frames/" + number.
std::filesystem::path StoredFramePath(const std::string& dataRoot, int number);

// The lock file of the frame store, "frames/.lock" of the data root. A frame store belongs to one
// scan session at a time: the session that holds this file's lock (HoldFrameStore).
std::filesystem::path FrameStoreLockPath(const std::string& dataRoot);

// Takes `hold` on the frame store of `dataRoot`, making the folder "frames" when missing, without
// waiting: true when `hold` has it (also when it had it already), false when another holder (a
// scan session of another scanner on this data root) has it, a failed status when the folder or
// the lock file cannot be made or locked. The hold ends when `hold` is released or its program
// ends, however it ends.
common::Result<bool> HoldFrameStore(platform::ExclusiveLock& hold, const std::string& dataRoot);

// The first number n, from 0 on, for which no frame file exists: the length of the run.
int CountStoredFrames(const std::string& dataRoot);

// Whether `name` is a frame number as the store writes it: decimal digits, no leading zero.
bool FrameNumberName(const std::string& name, int32_t& number);

// The numbers of every frame file in the store, gaps or not, in ascending order.
std::vector<int32_t> StoredFrameNumbers(const std::string& dataRoot);

// How the clearing shows its progress; every member may be left empty.
struct FrameClearingProgress {
    std::function<void()> show;
    std::function<void(const std::string& caption, const std::string& status, int percent)> set;
    std::function<void()> close;
    std::function<void(int milliseconds)> pause;
    // Lets the window system run between two files, so the window stays alive.
    std::function<void()> pumpEvents;
};

// What the clearing did.
struct FrameClearing {
    bool offered = false; // the store held a frame, so the question was asked
    bool cleared = false; // the user said Yes
    int frames = 0;       // frame files in the store
    int failed = 0;       // frame files that could not be deleted
};

// Deletes every frame file of the store, also those after a gap (a session that ended early or
// a store left half cleared: a later session of as many frames would take them for its own),
// reporting "Clearing Buffer Frame <p>% Completed" as it goes. A file that cannot be deleted is
// counted and skipped; the last line says "100% Completed" only when every file went.
FrameClearing ClearStoredFrames(const std::string& dataRoot, const FrameClearingProgress& progress);

// Before the scanner closes: when the store holds any frame, asks "Clear Scan Session Buffer
// Frames on Disc Before Closing?" (Yes, No, Cancel); only Yes clears, and closing goes on after
// any answer. Frames that could not be deleted are reported in a warning box.
FrameClearing ClearBufferFramesOnClose(const std::string& dataRoot, common::MessageSink& messages,
                                       const FrameClearingProgress& progress);

} // namespace scanner
