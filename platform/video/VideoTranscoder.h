#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "common/Status.h"

namespace platform {

// What to re-encode: frames [startFrame, stopFrame] of `source` (0-based, both included;
// stopFrame -1 or past the end: to the end) into `target`, a .wmv file.
struct TranscodeRequest {
    std::filesystem::path source;
    std::filesystem::path target;
    int64_t startFrame = 0;
    int64_t stopFrame = -1;
};

// What a run reports, on its own thread. `completed` comes last and exactly once for every
// run that started; it carries the failure when the run failed or was stopped.
struct TranscodeCallbacks {
    std::function<void()> started;
    std::function<void(int percent)> progress; // 0 .. 100, each value once, rising
    std::function<void(common::Status result)> completed;
};

// Re-encodes video files into WMV (FFmpeg's "wmv2" in ASF, video only) on a worker thread. The
// result is written beside the target and renamed onto it at the end, so a failed or stopped
// run leaves no partial file, and an existing target is replaced only by a complete one. The
// encoder takes even frame sizes only: an odd width or height loses its last column or row.
class VideoTranscoder {
public:
    VideoTranscoder() = default;
    ~VideoTranscoder();
    VideoTranscoder(const VideoTranscoder&) = delete;
    VideoTranscoder& operator=(const VideoTranscoder&) = delete;

    // Checks the request and starts the run. Refused, with no callback, while a run goes on,
    // when the target is the source itself (by any path), is not a .wmv file or cannot be
    // written in its folder, when the source cannot be read, or when the frame range is not
    // within the source.
    common::Status Start(const TranscodeRequest& request, TranscodeCallbacks callbacks);
    bool Running() const;
    // Ends the run as failed ("stopped"); when it returns no callback runs and the thread is
    // gone. Called from one of the run's callbacks it only asks the run to end there.
    void Stop();

private:
    mutable std::mutex m_mutex;
    bool m_running = false;
    std::jthread m_thread;
};

} // namespace platform
