#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

#include "common/Status.h"
#include "platform/video/VideoFrame.h"
#include "platform/video/VideoReader.h"

namespace platform {

// The time that paces playback. Tests replace it, so playing a clip takes no real time.
class PlaybackClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~PlaybackClock() = default;
    virtual TimePoint Now() = 0;
    // Returns at `deadline`, or as soon as `stop` is requested.
    virtual void SleepUntil(TimePoint deadline, std::stop_token stop) = 0;
};

// The real clock; the one every player uses unless told otherwise.
PlaybackClock& SystemPlaybackClock();

// What a playing player reports, on its own thread. They must not call back into the player;
// the scanner queues them to its window.
struct PlayerCallbacks {
    std::function<void(VideoFrame frame)> frame;       // each played frame, in order
    std::function<void(int64_t number)> frameProgress; // after each frame: its number
    std::function<void()> endOfStream;                 // the last frame was played
};

// Plays a video file and grabs any of its frames by number. Frame numbers are 0-based. A grab
// moves the playing position: playback goes on after the grabbed frame.
class VideoPlayer {
public:
    explicit VideoPlayer(PlaybackClock& clock = SystemPlaybackClock());
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // Closes any open file, then opens `file` (see VideoReader::Open). On failure the player
    // stays closed.
    common::Status Open(const std::filesystem::path& file);
    bool IsOpen() const;
    // What the open file holds; all zero while closed.
    VideoFileInfo Info() const;

    // Frame `number`, decoded and converted, delivered to the caller only (never through the
    // frame callback), whether the player plays, is paused or stopped.
    common::Result<VideoFrame> GrabFrame(int64_t number);

    // Plays from the current position (from the start when the last frame was played), each
    // frame at its time by the frame rate, on a thread of its own. Fails while closed or
    // playing.
    common::Status Play(PlayerCallbacks callbacks);
    // When Pause() returns no callback runs until Resume(); Resume() goes on from the frame
    // after the last one played or grabbed, without catching up the paused time.
    void Pause();
    void Resume();
    bool Paused() const;
    // True from Play() until the end of the stream was reported or Stop()/Close().
    bool Playing() const;
    // Ends playback; when it returns no callback runs and the thread is gone. The file stays open.
    void Stop();
    // Stop(), then closes the file.
    void Close();

private:
    void Run(std::stop_token stop, PlayerCallbacks callbacks);
    bool WaitWhilePaused(std::unique_lock<std::mutex>& lock, std::stop_token stop);
    bool PlayOne(const PlayerCallbacks& callbacks);

    PlaybackClock& m_clock;
    mutable std::mutex m_mutex; // guards everything below, and is held while a callback runs
    std::condition_variable_any m_changed;
    VideoReader m_reader;
    bool m_paused = false;
    bool m_running = false;
    bool m_rebase = false; // the position moved or playback resumed: restart the pace from now
    std::jthread m_thread;
};

} // namespace platform
