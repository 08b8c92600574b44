#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/ParallelFor.h"
#include "common/Status.h"
#include "scanner/acquisition/compute/msrFrameBitmap.h"

namespace common {
class MessageSink;
}

namespace scanner {

// What a scan session keeps of its frames between the camera and the compile: the memory frame
// buffers (one per frame format), the frame store on disc ("frames/0", "frames/1", ... of the data
// root), the frame stack filter, the gray reduction, the frame-size estimate and the reviewed
// frame's cache. Plain C++ over frame bitmaps; the long loops report through SessionProgress.

// The Process Settings' frame formats: how a frame waits in memory until Stop.
inline constexpr int kUncompressedFrames = 1; // a copy of the 24-bit frame
inline constexpr int kCompressedFrames = 2;   // a JPEG at the default quality
inline constexpr int kClippedFrames = 3;      // one gray byte per pixel

// "No frame held" for the review cache.
inline constexpr int32_t kNoCachedFrame = -10000;

// The progress window, the status bar and the window system, as the long loops of a session use
// them. Every member has a default that shows nothing and lets nothing run.
class SessionProgress {
public:
    virtual ~SessionProgress() = default;
    virtual void ShowProgress() {}
    virtual void SetProgress(const std::string& /*caption*/, const std::string& /*status*/,
                             int /*percent*/)
    {
    }
    virtual void CloseProgress() {}
    // Status bar panel 0, 1 or 2; each text starts with a blank.
    virtual void ShowStatus(int /*panel*/, const std::string& /*text*/) {}
    // Clears status panel `panel` when it still shows `text`, a text whose matter is settled;
    // whatever was shown since stays.
    virtual void WithdrawStatus(int /*panel*/, const std::string& /*text*/) {}
    // Lets the window system run (a Cancel pressed meanwhile is seen at the next poll).
    virtual void PumpEvents() {}
};

// A frame reduced to gray: Pixels holds (Width + 10) columns of (Height + 10) rows, column by
// column, the frame's pixels in the first Width columns and Height rows.
struct GrayFrame {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Pixels;

    uint8_t& At(int32_t column, int32_t row)
    {
        return Pixels[static_cast<std::size_t>(column) * static_cast<std::size_t>(Height + 10) +
                      static_cast<std::size_t>(row)];
    }
    uint8_t At(int32_t column, int32_t row) const
    {
        return Pixels[static_cast<std::size_t>(column) * static_cast<std::size_t>(Height + 10) +
                      static_cast<std::size_t>(row)];
    }
};

// Sizes `entry` for the frame when it does not fit it, then sets every pixel to
// RoundHalfUp((R + G + B) / 3).
void StoreGrayFrame(const FrameBitmap& frame, GrayFrame& entry);

// The gray entry as a 24-bit frame with blue = green = red = the gray value.
FrameBitmap GrayToFrame(const GrayFrame& entry);

// Averages `grabbed` into `stacked`: every channel := RoundHalfUp((stacked x stackCount +
// grabbed) / (stackCount + 1)). A frame of another size replaces the stack (a camera that
// changed size mid-stack leaves nothing to average with). stackCount below 1 counts as 1.
void StackFrame(const FrameBitmap& grabbed, FrameBitmap& stacked, int32_t stackCount);

// The memory frame buffers. Only one exists at a time; each has FrameCapacity + 10 entries made
// before capture starts, so capturing into memory allocates nothing for formats 1 and 3.
struct FrameBuffers {
    int32_t FrameCapacity = 0;
    std::vector<FrameBitmap> BitmapBuffer;
    std::vector<std::string> JpegBuffer;
    std::vector<GrayFrame> GrayBuffer;
    bool BitmapBufferAllocated = false;
    bool JpegBufferAllocated = false;
    bool GrayBufferAllocated = false;

    bool Allocated(int format) const;
    // Bytes the entries hold now.
    int64_t Bytes() const;
};

// Frames of `frameKB` kilobytes that `memoryMB` megabytes hold, keeping a tenth in reserve:
// RoundHalfUp(memoryMB x 1024 x 0.9) div frameKB; 0 for an estimate below 1 KB.
int32_t FrameCapacityFor(int32_t memoryMB, int32_t frameKB);

// Kilobytes one frame of `format` takes on disc, measured by writing `frame` to DataRoot +
// "frames/imgt" (bitmap for formats 1 and 3, JPEG quality 100 for 2) and deleting it again;
// format 3 divides the size by 2.5. 0 when the file did not appear. Fails, saying why, when it
// cannot be written: no frame could be stored there either.
common::Result<int32_t> EstimateFrameKB(int format, const FrameBitmap& frame,
                                        const std::string& dataRoot);

// Releases all three buffers.
void FreeFrameBuffers(FrameBuffers& buffers);

// How a buffer build ended.
enum class BufferBuild { Built, Cancelled, Failed };

inline constexpr const char* kFrameBufferAllocationFailedText = "Frame Buffer Allocation Failed";

// Releases all buffers, then makes `capacity` + 10 entries of `format` for frames like `frame`,
// reporting "Creating Buffer Map Frame i of N" and polling `cancelRequested` before each entry;
// the window system runs at the quarter points. A cancel or a failure leaves no buffer and
// closes the progress window; after a failure (memory ran out) the caller shows
// kFrameBufferAllocationFailedText (warning).
BufferBuild CreateFrameBuffer(FrameBuffers& buffers, int format, int32_t capacity,
                              const FrameBitmap& frame, const bool& cancelRequested,
                              SessionProgress& progress);

// Stores `frame` as entry `n` of the buffer of `format`; false (nothing stored) when that buffer
// is not there or n lies outside 0..FrameCapacity-1.
bool StoreFrameInBuffer(FrameBuffers& buffers, int format, int32_t n, const FrameBitmap& frame);

// Writes a frame captured straight to disc: formats 1 and 3 as a bitmap file, 2 as a JPEG of
// the default quality, to DataRoot + "frames/" + n. Frame files are written whole under a
// temporary name and renamed: a failed or interrupted write leaves the file that was there.
common::Status SaveCapturedFrame(const FrameBitmap& frame, int format, const std::string& dataRoot,
                                 int32_t n);

// The box of a store that could not take every frame: how many of how many, and why.
std::string StoreFailureText(int32_t failed, int32_t frames, const std::string& reason);

// What WriteFramesToDisc is told.
struct FrameStoreJob {
    std::string dataRoot;
    bool onDisc = false; // Hard Disc mode: the frames are already files
    int format = kUncompressedFrames;
    int32_t frames = 0; // frames 0..frames-1 were captured
    unsigned threads = common::kAllCores;
};

// What WriteFramesToDisc did.
struct FrameStoreReport {
    bool complete = false;
    int32_t written = 0; // frames 0..written-1 are in the store as JPEG files
    int32_t failed = 0;  // frames whose file could not be written
    std::string failure; // why the first of them could not
};

// Turns the captured frames into the frame store every review and compile reads: each memory
// entry, or each bitmap file of a Hard Disc capture, becomes a JPEG of quality 100 under its
// number (Hard Disc JPEG captures stay as they are). The frames are encoded on `threads` threads;
// progress and status go out from the calling thread between frames. The memory buffers are
// released when every frame was written and kept otherwise. "Frame Buffer Empty" (no buffer),
// "Frame Not Found" (a Hard Disc file missing: the frames before it are written) or files that
// could not be written end it early; these show the status " Allocation Failure Scan Frame n"
// for the first of them and a box saying how many frames were not stored and why. A frame that
// could not be written keeps the file it had. Throws std::bad_alloc when memory runs out.
FrameStoreReport WriteFramesToDisc(const FrameStoreJob& job, FrameBuffers& buffers,
                                   SessionProgress& progress, common::MessageSink& messages);

// The reviewed frame held in memory, so looking at one frame twice reads its file once.
struct ReviewCache {
    int32_t CachedReviewFrame = kNoCachedFrame;
    FrameBitmap ReviewFrame;
};

// Frame `n` of the store: from the cache when it holds n, else read from the file (and, with a
// cache, kept there). Fails naming the frame when it is out of range or cannot be read.
common::Result<FrameBitmap> ReadStoredFrame(const std::string& dataRoot, int32_t n,
                                            ReviewCache* cache);

// What ClearDiscFrames did.
struct DiscFramesCleared {
    int32_t deleted = 0;
    int32_t failed = 0;
};

// Deletes every numbered frame file of the store ("frames/0", "frames/17", ...), also those
// after a gap, showing " Clearing Allocated Scan Frame n" for each, and the temporary files of
// frame writes left unfinished ("12.tmp-..."). Other files stay.
DiscFramesCleared ClearDiscFrames(const std::string& dataRoot, SessionProgress& progress);

} // namespace scanner
