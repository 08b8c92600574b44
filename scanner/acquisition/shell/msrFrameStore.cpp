/*
 * Manages the numbered frame files in the data root's "frames" folder: it builds their paths,
 * takes the store's lock, counts the unbroken run from 0, lists every frame number present and
 * deletes them all with progress. ClearBufferFramesOnClose asks the user first, then calls
 * ClearStoredFrames. ClearStoredFrames gets the numbers from StoredFrameNumbers, which filters
 * names through FrameNumberName, so frames after a gap are deleted too. Progress is reported
 * through optional callbacks that Call skips when they are empty.
 */
#include "scanner/acquisition/shell/msrFrameStore.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "common/MessageSink.h"
#include "common/NumberFormat.h"
#include "platform/system/ExclusiveLock.h"

using namespace common;

namespace scanner {

namespace {

constexpr const char* kClearingCaption = "Clearing Buffer Frames";

bool FileExists(const std::filesystem::path& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// Calls f only when it is non-empty, so any member of FrameClearingProgress may be left unset.
template <class F, class... Args> void Call(const F& f, Args&&... args)
{
    if (f)
        f(std::forward<Args>(args)...);
}

} // namespace

std::filesystem::path StoredFramePath(const std::string& dataRoot, int number)
{
    return std::filesystem::path(dataRoot) / "frames" / std::to_string(number);
}

std::filesystem::path FrameStoreLockPath(const std::string& dataRoot)
{
    return std::filesystem::path(dataRoot) / "frames" / ".lock";
}

Result<bool> HoldFrameStore(platform::ExclusiveLock& hold, const std::string& dataRoot)
{
    const std::filesystem::path file = FrameStoreLockPath(dataRoot);
    std::error_code ec;
    // create_directories returns false both when the folder already exists and when it fails; only
    // a set error code counts as a failure.
    if (!std::filesystem::create_directories(file.parent_path(), ec) && ec)
        return {false, Status::Fail("Cannot create " + file.parent_path().string() + ": " +
                                    ec.message() + ".")};
    return hold.TryAcquire(file);
}

int CountStoredFrames(const std::string& dataRoot)
{
    int count = 0;
    // Stops at the first missing number. With files 0, 1, 2 and 4 the result is 3. An error from
    // exists() also counts as missing.
    while (FileExists(StoredFramePath(dataRoot, count)))
        ++count;
    return count;
}

bool FrameNumberName(const std::string& name, int32_t& number)
{
    // "0" is frame 0, but "07" is rejected, so each number has exactly one accepted name.
    if (name.empty() || (name.size() > 1 && name[0] == '0'))
        return false;
    const char* end = name.data() + name.size();
    const auto [ptr, ec] = std::from_chars(name.data(), end, number);
    // ptr == end rejects names with trailing text such as "12.jpg". An overflow sets ec, and the
    // >= 0 test rejects a leading minus, which from_chars accepts for signed types.
    return ec == std::errc{} && ptr == end && number >= 0;
}

std::vector<int32_t> StoredFrameNumbers(const std::string& dataRoot)
{
    const std::filesystem::path folder = std::filesystem::path(dataRoot) / "frames";
    std::vector<int32_t> numbers;
    std::error_code ec;
    // A directory error ends the loop quietly and returns whatever numbers were read, possibly
    // none.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        int32_t number = 0;
        if (FrameNumberName(it->path().filename().string(), number))
            numbers.push_back(number);
    }
    // Sorted because directory iteration order is unspecified.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

FrameClearing ClearStoredFrames(const std::string& dataRoot, const FrameClearingProgress& progress)
{
    FrameClearing result;
    const std::vector<int32_t> numbers = StoredFrameNumbers(dataRoot);
    result.frames = static_cast<int>(numbers.size());
    Call(progress.set, kClearingCaption, "Clearing Buffer Frame ", 0);
    Call(progress.show);
    // The window and the events are looked after when the percentage moves, not for every frame:
    // each pump may repaint the preview, and a session stores thousands of frames.
    int shown = -1;
    for (int i = 0; i < result.frames; ++i) {
        std::error_code ec;
        // remove() answers false without an error for a file that vanished meanwhile: gone too.
        std::filesystem::remove(StoredFramePath(dataRoot, numbers[i]), ec);
        if (ec)
            ++result.failed;
        // The percentage comes from the files already passed, so the loop never reaches 100 and
        // the final line reports it. With 400 frames, i = 2 gives 0.5, which rounds up to 1.
        const int percent = RoundHalfUp(static_cast<double>(i) / result.frames * 100.0);
        if (percent == shown)
            continue;
        shown = percent;
        Call(progress.set, kClearingCaption,
             "Clearing Buffer Frame " + std::to_string(percent) + "% Completed", percent);
        Call(progress.pumpEvents);
    }
    if (result.failed == 0)
        Call(progress.set, kClearingCaption, "Clearing Buffer Frame 100% Completed", 100);
    else
        Call(progress.set, kClearingCaption,
             "Clearing Buffer Frames: " + std::to_string(result.failed) + " Not Deleted", 100);
    Call(progress.pause, 250);
    Call(progress.close);
    return result;
}

FrameClearing ClearBufferFramesOnClose(const std::string& dataRoot, MessageSink& messages,
                                       const FrameClearingProgress& progress)
{
    FrameClearing result;
    // An empty store asks nothing, and offered stays false.
    if (StoredFrameNumbers(dataRoot).empty())
        return result;
    const MessageAnswer answer =
        messages.AskYesNoCancel("Clear Scan Session Buffer Frames on Disc Before Closing?");
    // No and Cancel both skip the clearing, but the question still counts as offered.
    if (answer != MessageAnswer::Yes) {
        result.offered = true;
        return result;
    }
    result = ClearStoredFrames(dataRoot, progress);
    result.offered = true;
    result.cleared = true;
    if (result.failed > 0)
        messages.ShowMessage(std::to_string(result.failed) + " of " +
                                 std::to_string(result.frames) +
                                 " Buffer Frames Could Not Be Deleted from " + dataRoot + "frames",
                             MessageIcon::Warning);
    return result;
}

} // namespace scanner
