#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "common/Status.h"
#include "platform/video/RecordingFile.h"
#include "platform/video/VideoFrame.h"

namespace platform {

// What to record and where.
struct RecordingRequest {
    std::filesystem::path target; // the clip, Motion-JPEG in AVI
    int32_t width = 0;            // of every frame recorded
    int32_t height = 0;
    int frameRate = 30; // frames per second, 1 .. 60
    int quality = 85;   // JPEG quality, 25 .. 100
    // A file made by ReserveCaptureFile: the recording goes into its reserved blocks and is
    // copied to the target at the end. Empty: the target is written directly.
    std::filesystem::path captureFile;
};

// The copy of a recording out of the capture file, as End() does it.
enum class CopyStage { Started, Progress, Completed };

// The callbacks must not call back into the recorder (End() waits for the thread they run on).
struct RecorderCallbacks {
    // The disk is full or refused a write while recording: the recording stopped there. Called
    // at most once a recording, from the encoder thread, never after End() returned.
    std::function<void()> diskFull;
    // The copy out of the capture file, on the thread calling End(): Started at 0, Progress
    // with each new percentage, then Completed at 100, also when the copy failed (End() tells).
    std::function<void(CopyStage stage, int percent)> copyProgress;
};

// Knobs of the recorder; the hooks let tests play a slow encoder or a full disk.
struct RecorderOptions {
    std::size_t queueFrames = 8; // frames waiting for the encoder before new ones are dropped
    // Called on the encoder thread before each frame is encoded.
    std::function<void(const VideoFrame& frame)> beforeEncode;
    // Wraps each file a recording writes: the one it records into (the capture file or the
    // target's), then, with a capture file, the target's copy.
    std::function<std::unique_ptr<RecordingFile>(std::unique_ptr<RecordingFile> file)> wrapFile;
};

// How a recording ended.
struct RecordingSummary {
    bool started = false;  // false: ended while waiting to start, nothing was kept
    bool diskFull = false; // stopped early by a full disk; the clip holds what came before
    int64_t framesWritten = 0;
    int64_t droppedFrames = 0; // arrived while the encoder was behind, or lost at a full disk
    int64_t refusedFrames = 0; // of another size than the recording's
};

// Records camera frames into a Motion-JPEG AVI clip. Prepare() sets the encoder up and holds
// ("ready to start"); Start() lets frames in; PushFrame() hands them over from the camera's
// thread without waiting for the encoder, which runs on a thread of its own; End() finishes the
// clip so it plays. The clip is written beside the target and takes its place at the end, so
// a recording ended before it started leaves the target as it was.
class VideoRecorder {
public:
    explicit VideoRecorder(RecorderCallbacks callbacks = {}, RecorderOptions options = {});
    ~VideoRecorder(); // ends a recording under way as End() does
    VideoRecorder(const VideoRecorder&) = delete;
    VideoRecorder& operator=(const VideoRecorder&) = delete;

    // Opens the files and the encoder, writes the clip's header and waits for Start(). Fails,
    // naming the file, when a file cannot be opened or written or the request is not sound.
    common::Status Prepare(const RecordingRequest& request);

    // Starts the prepared recording.
    common::Status Start();

    // Queues a copy of the frame for the encoder. False when it is not taken: no recording
    // running, another size (counted as refused), or the queue is full (counted as dropped).
    bool PushFrame(const VideoFrame& frame);

    // Counts of the current (or last) recording, readable from any thread at any time.
    int64_t FramesWritten() const;
    int64_t DroppedFrames() const;
    int64_t RefusedFrames() const;

    // True from Prepare() to End().
    bool Prepared() const;

    // Encodes what is queued, writes the index, copies out of the capture file (reporting
    // progress) and puts the clip in place. When it returns no thread runs and no callback
    // comes. Without a recording it does nothing and returns the last summary.
    common::Result<RecordingSummary> End();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace platform
