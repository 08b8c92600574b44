#include "platform/video/VideoRecorder.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/PendingFile.h"
#include "platform/video/MjpegAviStream.h"

using namespace common;

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCopyChunk = 4 * 1024 * 1024;
constexpr int32_t kLargestSide = 16384;

std::string ErrnoText(int error)
{
    return std::generic_category().message(error);
}

Status CannotWrite(const fs::path& file, int error)
{
    return Status::Fail("Cannot write " + file.string() + ": " + ErrnoText(error) + ".");
}

// Copies [0, length) of `from` to the start of `to`, telling each new percentage.
int CopyBytes(int from, RecordingFile& out, int64_t length, const std::function<void(int)>& percent)
{
    std::vector<uint8_t> buffer(kCopyChunk);
    int shown = 0;
    for (int64_t done = 0; done < length;) {
        const auto want = static_cast<std::size_t>(
            std::min<int64_t>(static_cast<int64_t>(buffer.size()), length - done));
        const ssize_t got = pread(from, buffer.data(), want, done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got < 0 ? errno : EIO;
        const int rc = out.WriteAt(done, buffer.data(), static_cast<std::size_t>(got));
        if (rc != 0)
            return rc;
        done += got;
        const int now = static_cast<int>(done * 100 / length);
        if (now != shown && percent)
            percent(now);
        shown = now;
    }
    return 0;
}

int CloseChecked(int& descriptor)
{
    if (descriptor < 0)
        return 0;
    const int rc = close(descriptor) == 0 ? 0 : errno;
    descriptor = -1;
    return rc;
}

} // namespace

struct VideoRecorder::State {
    enum class Phase { Idle, Prepared, Running };

    RecorderCallbacks callbacks;
    RecorderOptions options;

    // Owned by the controlling thread; the encoder thread uses `stream` and `file` only
    // between Start() and the join in End().
    Phase phase = Phase::Idle;
    RecordingRequest request;
    int output = -1;          // the file the clip is written into: the capture file, or `direct`'s
    PendingFile direct;       // beside the target; becomes the target
    int64_t captureSize = -1; // the capture file's size before recording; -1: none
    std::unique_ptr<RecordingFile> file;
    std::unique_ptr<MjpegAviStream> stream;
    std::thread encoder;
    RecordingSummary last;

    // Shared with the camera's thread, under `mutex`.
    std::mutex mutex;
    std::condition_variable wake; // a frame is queued, or the encoder is to stop
    std::condition_variable idle; // no PushFrame() is copying a frame
    std::deque<VideoFrame> queue;
    std::vector<std::vector<uint8_t>> spare; // frame buffers to reuse, saving page faults
    int copying = 0;
    bool accepting = false;
    bool stopping = false;

    std::atomic<int64_t> written{0};
    std::atomic<int64_t> dropped{0};
    std::atomic<int64_t> refused{0};

    // Written by the encoder thread, read after its join.
    bool stopped = false;
    bool diskFull = false;
    std::string encodeFailure;

    Status OpenOutput();
    void CloseOutput();
    std::unique_ptr<RecordingFile> FileOver(int descriptor);
    void EncodeLoop();
    void Encode(const VideoFrame& frame);
    void StopAccepting();
    void Recycle(std::vector<uint8_t>&& buffer);
    void JoinEncoder();
    Status Finish();
    Status PlaceDirect();
    Status PlaceFromCapture();
};

Status VideoRecorder::State::OpenOutput()
{
    if (request.captureFile.empty()) {
        const Status created = direct.Create(request.target);
        output = direct.Descriptor();
        return created;
    }
    // Never truncated: the recording goes into the blocks reserved for it.
    output = open(request.captureFile.c_str(), O_RDWR | O_CLOEXEC);
    struct stat info {};
    if (output < 0 || fstat(output, &info) != 0)
        return CannotWrite(request.captureFile, errno);
    captureSize = info.st_size;
    return Status::Ok();
}

std::unique_ptr<RecordingFile> VideoRecorder::State::FileOver(int descriptor)
{
    std::unique_ptr<RecordingFile> over = std::make_unique<DescriptorRecordingFile>(descriptor);
    return options.wrapFile ? options.wrapFile(std::move(over)) : std::move(over);
}

void VideoRecorder::State::CloseOutput()
{
    stream.reset();
    file.reset();
    // Back to its reserved size, whatever the recording added, for the next recording.
    struct stat info {};
    if (captureSize >= 0 && fstat(output, &info) == 0 && info.st_size > captureSize)
        (void)ftruncate(output, captureSize);
    if (direct.Pending()) {
        direct.Discard();
        output = -1;
    }
    CloseChecked(output);
    captureSize = -1;
}

void VideoRecorder::State::Recycle(std::vector<uint8_t>&& buffer)
{
    std::lock_guard lock(mutex);
    if (spare.size() < options.queueFrames + 1)
        spare.push_back(std::move(buffer));
}

void VideoRecorder::State::StopAccepting()
{
    std::lock_guard lock(mutex);
    accepting = false;
}

void VideoRecorder::State::Encode(const VideoFrame& frame)
{
    if (options.beforeEncode)
        options.beforeEncode(frame);
    // Nothing may leave the encoder thread: a frame without memory ends the recording instead.
    StreamWrite outcome = StreamWrite::EncodeFailed;
    try {
        outcome = stream->Write(frame);
    } catch (const std::bad_alloc&) {
        encodeFailure = "out of memory";
    }
    if (outcome == StreamWrite::Written) {
        ++written;
        return;
    }
    // The recording stops here; what is queued behind this frame is lost with it.
    stopped = true;
    ++dropped;
    StopAccepting();
    if (outcome == StreamWrite::EncodeFailed) {
        if (encodeFailure.empty())
            encodeFailure = stream->LastError();
        return;
    }
    diskFull = true;
    if (callbacks.diskFull)
        callbacks.diskFull();
}

void VideoRecorder::State::EncodeLoop()
{
    for (;;) {
        VideoFrame frame;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return !queue.empty() || stopping; });
            if (queue.empty())
                return;
            frame = std::move(queue.front());
            queue.pop_front();
        }
        // After a stop the frames still queued, or queued by a PushFrame() that was copying
        // as the stop came, are lost: counted, not encoded.
        if (!stopped)
            Encode(frame);
        else
            ++dropped;
        Recycle(std::move(frame.pixels));
    }
}

void VideoRecorder::State::JoinEncoder()
{
    {
        std::unique_lock lock(mutex);
        accepting = false;
        idle.wait(lock, [&] { return copying == 0; });
        stopping = true;
    }
    wake.notify_all();
    if (encoder.joinable())
        encoder.join();
}

Status VideoRecorder::State::PlaceDirect()
{
    // The reservation runs ahead of the clip; the file ends where the clip does.
    if (ftruncate(output, stream->Size()) != 0)
        return CannotWrite(request.target, errno);
    output = -1; // closed by the placing, whichever way it ends
    return direct.Publish();
}

Status VideoRecorder::State::PlaceFromCapture()
{
    const int64_t length = stream->Size();
    const auto report = [&](CopyStage stage, int percent) {
        if (callbacks.copyProgress)
            callbacks.copyProgress(stage, percent);
    };
    report(CopyStage::Started, 0);
    PendingFile copy;
    const Status created = copy.Create(request.target);
    int rc = 0;
    if (created.ok) {
        // Room for the whole clip first, so a full disk shows before any copying.
        const std::unique_ptr<RecordingFile> out = FileOver(copy.Descriptor());
        rc = out->Reserve(length);
        if (rc == 0)
            rc = CopyBytes(output, *out, length,
                           [&](int percent) { report(CopyStage::Progress, percent); });
        if (ftruncate(copy.Descriptor(), length) != 0 && rc == 0)
            rc = errno;
    }
    report(CopyStage::Completed, 100);
    if (!created.ok)
        return created;
    if (rc != 0)
        return CannotWrite(request.target, rc);
    return copy.Publish();
}

Status VideoRecorder::State::Finish()
{
    Status status = stream->Finish();
    if (status.ok)
        status = captureSize >= 0 ? PlaceFromCapture() : PlaceDirect();
    if (status.ok && !encodeFailure.empty())
        status = Status::Fail("Cannot record into " + request.target.string() + ": " +
                              encodeFailure + ".");
    return status;
}

VideoRecorder::VideoRecorder(RecorderCallbacks callbacks, RecorderOptions options)
    : m_state(std::make_unique<State>())
{
    m_state->callbacks = std::move(callbacks);
    m_state->options = std::move(options);
    m_state->options.queueFrames = std::max<std::size_t>(m_state->options.queueFrames, 1);
}

VideoRecorder::~VideoRecorder()
{
    (void)End();
}

Status VideoRecorder::Prepare(const RecordingRequest& request)
{
    State& s = *m_state;
    if (s.phase != State::Phase::Idle)
        return Status::Fail("Cannot record into " + request.target.string() +
                            ": a recording is under way.");
    if (request.width <= 0 || request.height <= 0 || request.width > kLargestSide ||
        request.height > kLargestSide)
        return Status::Fail("Cannot record into " + request.target.string() +
                            ": the frame size is not usable.");
    s.request = request;
    s.written = 0;
    s.dropped = 0;
    s.refused = 0;
    s.stopped = false;
    s.diskFull = false;
    s.encodeFailure.clear();
    Status status = s.OpenOutput();
    if (status.ok) {
        s.file = s.FileOver(s.output);
        s.stream = std::make_unique<MjpegAviStream>();
        const fs::path& name = request.captureFile.empty() ? request.target : request.captureFile;
        status = s.stream->Open(*s.file, name.string(), request.width, request.height,
                                request.frameRate, request.quality);
    }
    if (!status.ok) {
        s.CloseOutput();
        return status;
    }
    s.phase = State::Phase::Prepared;
    return Status::Ok();
}

Status VideoRecorder::Start()
{
    State& s = *m_state;
    if (s.phase == State::Phase::Running)
        return Status::Ok();
    if (s.phase != State::Phase::Prepared)
        return Status::Fail("Cannot start recording: no recording is prepared.");
    {
        std::lock_guard lock(s.mutex);
        s.queue.clear();
        s.stopping = false;
        s.accepting = true;
    }
    try {
        s.encoder = std::thread([&s] { s.EncodeLoop(); });
    } catch (const std::system_error& error) {
        s.StopAccepting();
        return Status::Fail("Cannot start recording into " + s.request.target.string() + ": " +
                            error.what() + ".");
    }
    s.phase = State::Phase::Running;
    return Status::Ok();
}

bool VideoRecorder::PushFrame(const VideoFrame& frame)
{
    State& s = *m_state;
    std::vector<uint8_t> buffer;
    std::size_t bytes = 0;
    {
        std::lock_guard lock(s.mutex);
        if (!s.accepting)
            return false;
        bytes = static_cast<std::size_t>(s.request.width) * s.request.height * 3u;
        if (frame.width != s.request.width || frame.height != s.request.height ||
            frame.pixels.size() < bytes) {
            ++s.refused;
            return false;
        }
        if (s.queue.size() + static_cast<std::size_t>(s.copying) >= s.options.queueFrames) {
            ++s.dropped;
            return false;
        }
        ++s.copying; // holds a place in the queue while the frame is copied outside the lock
        if (!s.spare.empty()) {
            buffer = std::move(s.spare.back());
            s.spare.pop_back();
        }
    }
    VideoFrame copy;
    copy.width = frame.width;
    copy.height = frame.height;
    copy.number = frame.number;
    copy.seconds = frame.seconds;
    copy.pixels = std::move(buffer);
    copy.pixels.assign(frame.pixels.begin(),
                       frame.pixels.begin() + static_cast<std::ptrdiff_t>(bytes));
    {
        std::lock_guard lock(s.mutex);
        --s.copying;
        s.queue.push_back(std::move(copy));
    }
    s.wake.notify_one();
    s.idle.notify_all();
    return true;
}

int64_t VideoRecorder::FramesWritten() const
{
    return m_state->written;
}

int64_t VideoRecorder::DroppedFrames() const
{
    return m_state->dropped;
}

int64_t VideoRecorder::RefusedFrames() const
{
    return m_state->refused;
}

bool VideoRecorder::Prepared() const
{
    return m_state->phase != State::Phase::Idle;
}

Result<RecordingSummary> VideoRecorder::End()
{
    State& s = *m_state;
    if (s.phase == State::Phase::Idle)
        return {s.last, Status::Ok()};
    const bool started = s.phase == State::Phase::Running;
    Status status;
    if (started) {
        s.JoinEncoder();
        status = s.Finish();
    }
    s.CloseOutput(); // a recording ended before it started leaves nothing behind
    {
        std::lock_guard lock(s.mutex);
        s.spare = {}; // a few frames' worth of memory, not kept between recordings
    }
    s.phase = State::Phase::Idle;
    s.last = RecordingSummary{started, s.diskFull, s.written, s.dropped, s.refused};
    return {s.last, status};
}

} // namespace platform
