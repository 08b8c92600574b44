/*
 * Checks the markers, learns the frame size from the start frame, readies either the texture strip
 * or the point grid, then loads and processes every frame from StartMarker through StopMarker on a
 * thread pool. Each worker writes only its own slot of the `failures` list, indexed by the frame's
 * offset from the start marker. The calling thread's report step turns finished counts into
 * percentages, passes on pictures and may cancel. CompilePictures lets the workers hand one shown
 * picture to the calling thread, with an atomic flag and a mutex. After the run the first failure
 * in frame order is returned, then a cancel, and only then is the result filled.
 */
#include "scanner/acquisition/compute/msrScanCompile.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

using namespace geometry;

using namespace common;

namespace scanner {

namespace {

// The smallest marker spread a compile accepts: fewer frames cannot close a model.
constexpr int32_t kMinFrameSpread = 6;

} // namespace

std::filesystem::path FramePath(const CompileJob& job, int32_t number)
{
    // Example: number 12 with extension ".jpg" gives frameFolder/12.jpg; with "" it gives
    // frameFolder/12.
    return job.frameFolder / (std::to_string(number) + job.frameExtension);
}

namespace {

// The picture a compile shows as it goes: a worker makes one when asked, the calling thread takes
// it at the next progress step and asks again. Workers never wait for the screen.
class CompilePictures {
public:
    // Starts armed only when a picture callback exists, so without one no worker ever makes a
    // picture.
    explicit CompilePictures(bool wanted) : m_wanted(wanted) {}

    // True for the one worker that is to make the next picture.
    bool Take() { return m_wanted.exchange(false); }
    void Put(FrameBitmap&& shown)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Replaces any picture still waiting, so Collect gets the newest one put.
        m_latest = std::move(shown);
    }
    // The picture made since the last call (empty: none yet); the next one is asked for.
    FrameBitmap Collect()
    {
        FrameBitmap ready;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            ready = std::move(m_latest);
            // Sets the waiting picture back to empty so the next Collect reports none until a
            // worker puts one again.
            m_latest = FrameBitmap{};
        }
        // Re-armed only after the picture is taken, so at most one worker at a time is asked to
        // make one.
        m_wanted = true;
        return ready;
    }

private:
    std::atomic<bool> m_wanted;
    std::mutex m_mutex;
    FrameBitmap m_latest;
};

} // namespace

Status CompileFrameStore(const CompileJob& job, ScannerStore& store, FrameBitmap& textureBitmap,
                         CompileResult& result, unsigned threads, const CompileProgress& progress,
                         const CompilePicture& picture)
{
    // Reset first, so a failed call leaves zeros rather than a previous compile's sizes.
    result = CompileResult{};
    if (job.StartMarker < 0 || job.StartMarker >= job.StopMarker)
        return Status::Fail("Start Frame Or Stop Frame Not Set Correctly");
    const int32_t frameCount = job.StopMarker - job.StartMarker;
    // Example: markers 10 and 14 give a spread of 4, below 6, and fail.
    if (frameCount < kMinFrameSpread)
        return Status::Fail("Insufficiant Frame Spread");
    if (frameCount > kMaxScannerFrames)
        return Status::Fail("A compile of " + std::to_string(frameCount) + " frames exceeds the " +
                            std::to_string(kMaxScannerFrames) +
                            " frames a scan can hold; move the markers closer together.");

    Result<FrameBitmap> first = LoadFrameFile(FramePath(job, job.StartMarker));
    if (!first.status.ok)
        return first.status;
    const int32_t width = first.value.width;
    const int32_t height = first.value.height;
    // Only the size is kept; the start frame is loaded again by the run as offset 0.
    first.value = FrameBitmap{};
    const bool turned = job.settings.Orientation != FrameOrientation::NoRotation;

    const bool texture = job.settings.kind == ScanKind::Texture;
    if (texture) {
        // Example: 640 x 480 frames with a turn give a strip 480... no: a turned strip is `width`
        // high, 640 rows, and frameCount columns.
        textureBitmap = MakeFrame(frameCount, turned ? width : height);
    } else {
        const int32_t rows = std::max(width, height);
        // Rows are the larger image side, 640 for 640 x 480 frames; the grid is reallocated only
        // when none exists or its rows differ from that plus kGridMargin.
        if (!store.PointGridAllocated || store.grid.rows != rows + kGridMargin)
            AllocPointGrid(store, rows);
        // Cleared even when reused, so no point from an earlier compile survives.
        InitPointGrid(store, rows);
    }

    // Both markers are included: markers 10 and 110 give offsets 0 to 100, 101 frames.
    const int32_t total = frameCount + 1;
    std::vector<Status> failures(static_cast<std::size_t>(total));
    int lastPercent = -1;
    CompilePictures pictures(static_cast<bool>(picture));
    // `k` is the frame's offset from the start marker and also its slot in `failures`.
    auto compileFrame = [&](int64_t k) {
        const int32_t number = job.StartMarker + static_cast<int32_t>(k);
        Result<FrameBitmap> frame = LoadFrameFile(FramePath(job, number));
        Status& failure = failures[static_cast<std::size_t>(k)];
        if (!frame.status.ok) {
            failure = frame.status;
        } else if (frame.value.width != width || frame.value.height != height) {
            failure = Status::Fail("Frame " + FramePath(job, number).string() + " is " +
                                   std::to_string(frame.value.width) + "x" +
                                   std::to_string(frame.value.height) +
                                   " pixels, unlike the start frame's " + std::to_string(width) +
                                   "x" + std::to_string(height) + ".");
        } else {
            FrameProcessFlags flags;
            flags.Compiling = true;
            flags.CompileFrameIndex = static_cast<int32_t>(k);
            FrameOutputs outputs;
            outputs.grid = texture ? nullptr : &store.grid;
            outputs.TextureBitmap = texture ? &textureBitmap : nullptr;
            FrameBitmap shown;
            // True for only one worker between two Collect calls; the others process without an
            // Image1 output.
            const bool showing = pictures.Take();
            outputs.Image1 = showing ? &shown : nullptr;
            ProcessFrame(std::move(frame.value), job.settings, flags, outputs);
            if (showing)
                pictures.Put(std::move(shown));
        }
    };
    // Told on the calling thread whenever the percentage moves; false cancels.
    auto report = [&](int64_t finished) {
        // With neither callback there is nothing to show or ask, and the run never cancels.
        if (!progress && !picture)
            return true;
        // Example: 50 of 101 frames done gives 5000 / 101 = 49 percent; callbacks run only when
        // this number changes.
        const int percent = static_cast<int>(finished * 100 / total);
        if (percent == lastPercent)
            return true;
        lastPercent = percent;
        if (picture) {
            // Collect also asks the workers for the next picture.
            const FrameBitmap shown = pictures.Collect();
            if (!shown.Empty())
                picture(shown);
        }
        // With only a picture callback the run never cancels.
        return !progress || progress(percent);
    };
    const bool cancelled = !ParallelForEach(total, threads, compileFrame, report);
    // The first failing frame in frame order, whichever thread met it first.
    result.FramesFailed = static_cast<int32_t>(
        std::count_if(failures.begin(), failures.end(), [](const Status& s) { return !s.ok; }));
    // A frame failure is returned ahead of a cancel, so the message names the frame.
    for (const Status& failure : failures) {
        if (!failure.ok)
            return failure;
    }
    if (cancelled)
        return Status::Fail("The compile was cancelled.");
    // Sizes and the processed count are set only on success; FramesFailed is set either way.
    result.FrameWidth = width;
    result.FrameHeight = height;
    result.FramesProcessed = total;
    return Status::Ok();
}

} // namespace scanner
