/*
 * Keeps captured scan frames in memory buffers or in files, then writes them out as a frame store
 * of JPEG files, one per frame number. CreateFrameBuffer builds the buffer of one format (bitmaps,
 * JPEG bytes or grey frames) and sets only that format's Allocated flag. StoreFrameInBuffer then
 * fills entries below FrameCapacity. WriteFramesToDisc converts every kept frame, from memory or
 * from files already captured, on several threads, and frees the buffers only when all of them
 * went through. ReadStoredFrame reads frames back through a one-frame cache, and ClearDiscFrames
 * removes the store together with leftover temporary files.
 */
#include "scanner/acquisition/session/msrFrameCapture.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include "common/AtomicFile.h"
#include "common/MessageSink.h"
#include "common/NumberFormat.h"
#include "scanner/acquisition/shell/msrFrameStore.h"

using namespace common;

namespace scanner {

namespace {

constexpr const char* kBufferCaption = "Creating Buffer Map";
constexpr const char* kStoreCaption = "Allocating Progress";

std::string Num(int64_t value)
{
    return std::to_string(value);
}

// Percent of `part` in `whole`, rounded half up; 100 when there is no whole to divide by.
int PercentOf(int64_t part, int64_t whole)
{
    if (whole <= 0)
        return 100;
    // Example: part 2 of whole 3 gives 66.67, shown as 67; a whole of 0, as for a single frame's
    // last index, shows 100.
    return RoundHalfUp(static_cast<double>(part) / static_cast<double>(whole) * 100.0);
}

bool FileExists(const std::filesystem::path& path)
{
    std::error_code ec;
    // An error reading the path counts as missing, and so does a folder of that name.
    return std::filesystem::is_regular_file(path, ec);
}

// Runs work(k) for k = 0..count-1 on `threads` threads, each frame on its own, and calls
// report(done) from the calling thread whenever frames finished since its last call. Returns the
// failures by frame index (ok for the frames that went through). An exception in a worker is
// passed on once all have stopped.
std::vector<Status> ForEachFrame(int32_t count, unsigned threads,
                                 const std::function<Status(int32_t)>& work,
                                 const std::function<void(int32_t)>& report)
{
    // A negative count gives an empty result and no work.
    std::vector<Status> results(static_cast<std::size_t>(std::max(count, 0)));
    int32_t reported = 0;
    ParallelForEach(
        count, threads,
        [&](int64_t k) { results[static_cast<std::size_t>(k)] = work(static_cast<int32_t>(k)); },
        [&](int64_t finished) {
            // Progress is passed on only when the finished count has changed since the last
            // report.
            if (report && finished != reported) {
                reported = static_cast<int32_t>(finished);
                report(reported);
            }
            return true;
        });
    // Makes sure the last report names every frame even when the loop's own progress calls stopped
    // short of count; with a count of 0 nothing is reported.
    if (report && reported != count)
        report(count);
    return results;
}

// Writes a frame file of the store beside its final name and renames it there once it is whole,
// so an interrupted or failed write (a full disc, a killed program) leaves the frame that was
// there before and never a short file under a frame's name. The store is scratch space, made
// again by every session and read back at once, so the file is not synced to the disc: a crash
// of the whole machine may still cut a frame short, and the compile names it.
Status WriteStoreFile(const std::string& bytes, const std::filesystem::path& target)
{
    return common::ReplaceFileUnsynced(target, bytes);
}

} // namespace

std::string StoreFailureText(int32_t failed, int32_t frames, const std::string& reason)
{
    // Example: 2 failures of 10 frames with reason "Disc full." reads "Scan Frames Storing Failed.
    // 2 of 10 Scan Frames Could Not be Stored. Disc full."
    return "Scan Frames Storing Failed. " + Num(failed) + " of " + Num(frames) +
           " Scan Frames Could Not be Stored. " + reason;
}

void StoreGrayFrame(const FrameBitmap& frame, GrayFrame& entry)
{
    // The grey entry holds width + 10 by height + 10 cells: a 640 × 480 frame takes 650 × 490 =
    // 318,500 bytes.
    const std::size_t cells =
        static_cast<std::size_t>(frame.width + 10) * static_cast<std::size_t>(frame.height + 10);
    // An entry already of this size is reused as it is, so storing into a buffer made at
    // Initialize allocates nothing. Only a change of size reallocates it and zeroes every cell.
    if (entry.Width != frame.width || entry.Height != frame.height || entry.Pixels.size() != cells)
        entry.Pixels.assign(cells, 0);
    entry.Width = frame.width;
    entry.Height = frame.height;
    for (int32_t y = 0; y < frame.height; ++y) {
        const uint8_t* px = frame.Row(y);
        // Source rows hold three bytes a pixel. Example of the rounding: a brightness sum of 5
        // gives (5 + 1) / 3 = 2, as 1.67 rounds to 2; a sum of 4 gives 1.
        for (int32_t x = 0; x < frame.width; ++x, px += 3) {
            // RoundHalfUp(sum / 3) of a non-negative sum: thirds never land on a half, so this is
            // the sum plus one, divided by three.
            entry.At(x, y) = static_cast<uint8_t>((Brightness(px) + 1) / 3);
        }
    }
}

FrameBitmap GrayToFrame(const GrayFrame& entry)
{
    // Only the frame's width by height cells are read; the extra cells of the entry are dropped.
    // Each grey value goes into all three channels.
    FrameBitmap frame = MakeFrame(entry.Width, entry.Height);
    for (int32_t y = 0; y < frame.height; ++y) {
        uint8_t* px = frame.Row(y);
        for (int32_t x = 0; x < frame.width; ++x, px += 3) {
            const uint8_t gray = entry.At(x, y);
            px[0] = px[1] = px[2] = gray;
        }
    }
    return frame;
}

void StackFrame(const FrameBitmap& grabbed, FrameBitmap& stacked, int32_t stackCount)
{
    // A first frame, or one of another size, starts a new stack: the grabbed frame replaces the
    // stacked one.
    if (stacked.width != grabbed.width || stacked.height != grabbed.height ||
        stacked.pixels.size() != grabbed.pixels.size()) {
        stacked = grabbed;
        return;
    }
    // Running mean: the stacked frame weighs as `count` frames and the grabbed one as one, and a
    // count below 1 counts as 1. Example: stacked 100, count 1, grabbed 101: sum 201, divisor 2,
    // (402 + 2) / 4 = 101, as 100.5 rounds up.
    const int32_t count = std::max(stackCount, 1);
    const int32_t divisor = count + 1;
    for (std::size_t i = 0; i < stacked.pixels.size(); ++i) {
        // RoundHalfUp(a / d) for non-negative integers: (2a + d) div 2d.
        const int32_t sum = stacked.pixels[i] * count + grabbed.pixels[i];
        stacked.pixels[i] = static_cast<uint8_t>((2 * sum + divisor) / (2 * divisor));
    }
}

bool FrameBuffers::Allocated(int format) const
{
    // Any other format has no buffer and gives false.
    switch (format) {
    case kUncompressedFrames:
        return BitmapBufferAllocated;
    case kCompressedFrames:
        return JpegBufferAllocated;
    case kClippedFrames:
        return GrayBufferAllocated;
    default:
        return false;
    }
}

int64_t FrameBuffers::Bytes() const
{
    // Counts only the pixel and JPEG bytes held in all three buffers, not the containers
    // themselves.
    int64_t bytes = 0;
    for (const FrameBitmap& f : BitmapBuffer)
        bytes += static_cast<int64_t>(f.pixels.size());
    for (const std::string& j : JpegBuffer)
        bytes += static_cast<int64_t>(j.size());
    for (const GrayFrame& g : GrayBuffer)
        bytes += static_cast<int64_t>(g.Pixels.size());
    return bytes;
}

int32_t FrameCapacityFor(int32_t memoryMB, int32_t frameKB)
{
    // 90% of the memory goes to frames. Example: 512 MB at 900 KB a frame: 512 × 1024 × 0.9 =
    // 471,859.2, rounded to 471,859, divided by 900 gives 524 frames.
    if (frameKB < 1 || memoryMB < 0)
        return 0;
    return RoundHalfUp(static_cast<double>(memoryMB) * 1024.0 * 0.9) / frameKB;
}

Result<int32_t> EstimateFrameKB(int format, const FrameBitmap& frame, const std::string& dataRoot)
{
    // Any trial file left from before is removed first, so a save that writes nothing gives the 0
    // result below instead of the old file's size.
    const std::filesystem::path trial = std::filesystem::path(dataRoot) / "frames" / "imgt";
    std::error_code ec;
    std::filesystem::remove(trial, ec);
    // A folder that cannot be made is the reason, not the missing folder the write would name.
    if (!std::filesystem::create_directories(trial.parent_path(), ec) && ec)
        return {0, Status::Fail("Cannot write " + trial.string() + ": " + ec.message() + ".")};
    // Compressed frames are measured as JPEG files, the other formats as BMP files. A clipped
    // frame counts 1/2.5 of the BMP: a 900 KB bitmap counts 360 KB.
    const Status saved = format == kCompressedFrames
                             ? SaveJpegFile(frame, trial, kFrameStoreJpegQuality)
                             : SaveBmpFile(frame, trial);
    if (!saved.ok)
        return {0, saved};
    // A save that succeeds without a file gives 0 KB, which FrameCapacityFor turns into a capacity
    // of 0.
    if (!FileExists(trial))
        return {0, Status::Ok()};
    const auto bytes = std::filesystem::file_size(trial, ec);
    std::filesystem::remove(trial, ec);
    const double kb = static_cast<double>(bytes) / 1024.0;
    return {RoundHalfUp(format == kClippedFrames ? kb / 2.5 : kb), Status::Ok()};
}

void FreeFrameBuffers(FrameBuffers& buffers)
{
    // Assigning empty vectors gives the memory back, which clear would not, since clear keeps
    // capacity.
    buffers.BitmapBuffer = {};
    buffers.JpegBuffer = {};
    buffers.GrayBuffer = {};
    buffers.BitmapBufferAllocated = false;
    buffers.JpegBufferAllocated = false;
    buffers.GrayBufferAllocated = false;
}

BufferBuild CreateFrameBuffer(FrameBuffers& buffers, int format, int32_t capacity,
                              const FrameBitmap& frame, const bool& cancelRequested,
                              SessionProgress& progress)
{
    FreeFrameBuffers(buffers);
    // A negative capacity is taken as 0.
    buffers.FrameCapacity = std::max(capacity, 0);
    progress.SetProgress(kBufferCaption, kBufferCaption, 0);
    progress.ShowProgress();
    progress.ShowStatus(1, " Creating Buffer Map");
    // Entries 0..last are made, FrameCapacity + 10 in all: a capacity of 100 builds entries
    // 0..109, though StoreFrameInBuffer fills only 0..99.
    const int32_t last = buffers.FrameCapacity + 9;
    try {
        switch (format) {
        case kUncompressedFrames:
            buffers.BitmapBuffer.resize(static_cast<std::size_t>(last) + 1);
            break;
        case kCompressedFrames:
            buffers.JpegBuffer.resize(static_cast<std::size_t>(last) + 1);
            break;
        case kClippedFrames:
            buffers.GrayBuffer.resize(static_cast<std::size_t>(last) + 1);
            break;
        default:
            break;
        }
        // The event queue is pumped only where i equals a quarter mark exactly. Capacity 100 pumps
        // at 25, 50 and 75; capacity 10 gives a quarter of 2.5 and pumps only at 5.
        const double quarter = buffers.FrameCapacity * 0.25;
        for (int32_t i = 0; i <= last; ++i) {
            // Checked before each entry; a cancel frees everything built so far, so no half-built
            // buffer stays behind.
            if (cancelRequested) {
                progress.CloseProgress();
                FreeFrameBuffers(buffers);
                return BufferBuild::Cancelled;
            }
            // Bitmap entries are made at the frame's size so later stores only copy, and grey
            // entries are filled from the given frame. JPEG entries stay empty strings until a
            // frame is stored.
            if (format == kUncompressedFrames)
                buffers.BitmapBuffer[static_cast<std::size_t>(i)] =
                    MakeFrame(frame.width, frame.height);
            else if (format == kClippedFrames)
                StoreGrayFrame(frame, buffers.GrayBuffer[static_cast<std::size_t>(i)]);
            const std::string status = "Creating Buffer Map Frame " + Num(i) + " of " + Num(last);
            progress.SetProgress(kBufferCaption, status, PercentOf(i, last));
            progress.ShowStatus(1, " " + status);
            if (i == quarter || i == 2 * quarter || i == 3 * quarter)
                progress.PumpEvents();
        }
    } catch (const std::bad_alloc&) {
        FreeFrameBuffers(buffers);
        progress.CloseProgress();
        return BufferBuild::Failed;
    }
    progress.SetProgress("Buffer Map Loaded", "Buffer Map Loaded ", 100);
    progress.CloseProgress();
    progress.ShowStatus(1, " Buffer Map Loaded");
    // The flags are set only after every entry was built, so a cancelled or failed build leaves
    // all of them false.
    buffers.BitmapBufferAllocated = format == kUncompressedFrames;
    buffers.JpegBufferAllocated = format == kCompressedFrames;
    buffers.GrayBufferAllocated = format == kClippedFrames;
    return BufferBuild::Built;
}

bool StoreFrameInBuffer(FrameBuffers& buffers, int format, int32_t n, const FrameBitmap& frame)
{
    // Indices from FrameCapacity up are refused even though entries exist there.
    if (!buffers.Allocated(format) || n < 0 || n >= buffers.FrameCapacity)
        return false;
    const auto i = static_cast<std::size_t>(n);
    switch (format) {
    case kUncompressedFrames: {
        FrameBitmap& entry = buffers.BitmapBuffer[i];
        entry.width = frame.width;
        entry.height = frame.height;
        // Same size as made at Initialize: a copy into the memory already there.
        entry.pixels.assign(frame.pixels.begin(), frame.pixels.end());
        return true;
    }
    case kCompressedFrames:
        // Each store encodes at kDefaultJpegQuality; the frame store later decodes the entry and
        // encodes it again at kFrameStoreJpegQuality.
        buffers.JpegBuffer[i] = EncodeJpeg(frame, kDefaultJpegQuality);
        return true;
    case kClippedFrames:
        StoreGrayFrame(frame, buffers.GrayBuffer[i]);
        return true;
    default:
        return false;
    }
}

Status SaveCapturedFrame(const FrameBitmap& frame, int format, const std::string& dataRoot,
                         int32_t n)
{
    const std::filesystem::path target = StoredFramePath(dataRoot, n);
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    // Compressed frames are written as JPEG and every other format as BMP bytes, under the same
    // frame path.
    if (format == kCompressedFrames)
        return WriteStoreFile(EncodeJpeg(frame, kDefaultJpegQuality), target);
    return WriteStoreFile(EncodeBmp(frame), target);
}

namespace {

Status SaveStoreJpeg(const FrameBitmap& frame, const std::filesystem::path& target)
{
    return WriteStoreFile(EncodeJpeg(frame, kFrameStoreJpegQuality), target);
}

// One frame of the store: its memory entry or its captured file as a JPEG of quality 100.
Status WriteOneFrame(const FrameStoreJob& job, const FrameBuffers& buffers, int32_t n)
{
    const std::filesystem::path target = StoredFramePath(job.dataRoot, n);
    const auto i = static_cast<std::size_t>(n);
    // With onDisc the captured files are the source. JPEG captures stay as they are, and the
    // others are loaded and written again as JPEG over the same path.
    if (job.onDisc) {
        if (job.format == kCompressedFrames)
            return Status::Ok(); // captured as JPEG already
        Result<FrameBitmap> frame = LoadFrameFile(target);
        if (!frame.status.ok)
            return frame.status;
        return SaveStoreJpeg(frame.value, target);
    }
    // From memory each format is turned back into a bitmap before it is encoded; grey frames come
    // out with three equal channels.
    switch (job.format) {
    case kUncompressedFrames:
        return SaveStoreJpeg(buffers.BitmapBuffer[i], target);
    case kCompressedFrames: {
        Result<FrameBitmap> frame = DecodeJpeg(buffers.JpegBuffer[i], target.string());
        if (!frame.status.ok)
            return frame.status;
        return SaveStoreJpeg(frame.value, target);
    }
    case kClippedFrames:
        return SaveStoreJpeg(GrayToFrame(buffers.GrayBuffer[i]), target);
    default:
        return Status::Fail("Frame format " + Num(job.format) + " keeps no frames.");
    }
}

} // namespace

FrameStoreReport WriteFramesToDisc(const FrameStoreJob& job, FrameBuffers& buffers,
                                   SessionProgress& progress, MessageSink& messages)
{
    FrameStoreReport report;
    progress.SetProgress(kStoreCaption, "Allocating Scan Frames to Disc in Progress 0", 0);
    progress.ShowProgress();
    progress.ShowStatus(1, " Allocating Scan Frames to Disc in Progress 0");

    // A negative frame count is taken as 0.
    int32_t frames = std::max(job.frames, 0);
    bool missing = false;
    // Memory must hold an allocated buffer of the job's format with at least `frames` entries;
    // zero frames skip this check.
    if (!job.onDisc) {
        const std::size_t entries = job.format == kUncompressedFrames ? buffers.BitmapBuffer.size()
                                    : job.format == kCompressedFrames ? buffers.JpegBuffer.size()
                                                                      : buffers.GrayBuffer.size();
        if (frames > 0 &&
            (!buffers.Allocated(job.format) || static_cast<std::size_t>(frames) > entries)) {
            messages.ShowMessage("Frame Buffer Empty", MessageIcon::Warning);
            progress.CloseProgress();
            return report;
        }
    } else {
        // The run of captured files ends at the first missing one; only that run is written.
        for (int32_t n = 0; n < frames; ++n) {
            if (!FileExists(StoredFramePath(job.dataRoot, n))) {
                // Later files are not written even if they exist; `missing` makes the run end with
                // "Frame Not Found".
                frames = n;
                missing = true;
                break;
            }
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(job.dataRoot) / "frames", ec);

    // Progress shows index over last index: with 5 frames the last index is 4, and 3 frames done
    // (index 2) shows 50%.
    const int32_t lastIndex = std::max(frames - 1, 0);
    int shownPercent = 0;
    // The report function runs on the calling thread, so the progress calls never come from a
    // worker.
    const std::vector<Status> results = ForEachFrame(
        frames, job.threads, [&](int32_t n) { return WriteOneFrame(job, buffers, n); },
        [&](int32_t done) {
            const int32_t n = done - 1;
            shownPercent = PercentOf(n, lastIndex);
            progress.SetProgress(kStoreCaption, "Allocating Scan Frame " + Num(n), shownPercent);
            progress.ShowStatus(1, " Allocating Scan Frame " + Num(n));
        });
    report.written = frames;
    // Scanning downward leaves written at the lowest failed index and failure holding that frame's
    // message, while failed counts them all. Example: 10 frames failing at 3 and 7 give written 3
    // and failed 2.
    for (int32_t n = frames - 1; n >= 0; --n) {
        const Status& result = results[static_cast<std::size_t>(n)];
        if (!result.ok) {
            report.written = n;
            report.failure = result.message;
            ++report.failed;
        }
    }
    // On failure and on a missing file the buffers are kept; only a complete run frees them.
    if (report.failed > 0) {
        const std::string first = Num(report.written);
        progress.SetProgress(kStoreCaption, "Allocation Failure Scan Frame " + first, shownPercent);
        progress.CloseProgress();
        progress.ShowStatus(2, " Allocation Failure Scan Frame " + first);
        messages.ShowMessage(StoreFailureText(report.failed, frames, report.failure),
                             MessageIcon::Warning);
        return report;
    }
    // The run before the gap was written whole: written equals its length and complete stays
    // false.
    if (missing) {
        messages.ShowMessage("Frame Not Found", MessageIcon::Warning);
        progress.CloseProgress();
        return report;
    }
    const std::string last = Num(lastIndex);
    progress.SetProgress(kStoreCaption, "Allocating Scan Frames to Disc Completed " + last, 100);
    progress.CloseProgress();
    progress.ShowStatus(1, " Allocating Scan Frames to Disc Completed " + last);
    progress.ShowStatus(1, " Releasing Allocated System Memory " + last);
    // The buffers are freed only after every frame is safely in its file.
    FreeFrameBuffers(buffers);
    progress.ShowStatus(1, " Completed " + last);
    report.complete = true;
    return report;
}

Result<FrameBitmap> ReadStoredFrame(const std::string& dataRoot, int32_t n, ReviewCache* cache)
{
    // A negative number fails without touching the cache.
    if (n < 0)
        return {{}, Status::Fail("Scan frame " + Num(n) + " does not exist.")};
    // A hit returns a copy of the cached frame without reading the file. Only a load that
    // succeeded replaces the cache, so a failed load keeps the frame cached before.
    if (cache && cache->CachedReviewFrame == n)
        return {cache->ReviewFrame, Status::Ok()};
    Result<FrameBitmap> frame = LoadFrameFile(StoredFramePath(dataRoot, n));
    if (frame.status.ok && cache) {
        cache->CachedReviewFrame = n;
        cache->ReviewFrame = frame.value;
    }
    return frame;
}

namespace {

// Temporary files "<n>.tmp-XXXXXX" of frame writes that a killed program left unfinished.
void RemoveUnfinishedWrites(const std::string& dataRoot)
{
    const std::filesystem::path folder = std::filesystem::path(dataRoot) / "frames";
    // Paths are gathered first and removed after the loop, since removing while a
    // directory_iterator walks the folder leaves it unspecified whether it sees the change.
    std::vector<std::filesystem::path> unfinished;
    std::error_code ec;
    // Iteration stops at the first error, and a missing folder removes nothing.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::size_t mark = name.find(".tmp-");
        int32_t number = 0;
        // Only names whose part before ".tmp-" is a frame number are taken; other files in the
        // folder stay.
        if (mark != std::string::npos && FrameNumberName(name.substr(0, mark), number))
            unfinished.push_back(it->path());
    }
    for (const std::filesystem::path& path : unfinished)
        std::filesystem::remove(path, ec);
}

} // namespace

DiscFramesCleared ClearDiscFrames(const std::string& dataRoot, SessionProgress& progress)
{
    RemoveUnfinishedWrites(dataRoot);
    DiscFramesCleared cleared;
    for (const int32_t n : StoredFrameNumbers(dataRoot)) {
        progress.ShowStatus(1, " Clearing Allocated Scan Frame " + Num(n));
        std::error_code removeError;
        // A file already gone gives false with no error and counts as neither deleted nor failed.
        if (std::filesystem::remove(StoredFramePath(dataRoot, n), removeError))
            ++cleared.deleted;
        else if (removeError)
            ++cleared.failed;
    }
    return cleared;
}

} // namespace scanner
