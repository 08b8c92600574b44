#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <stop_token>
#include <vector>

#include "platform/video/VideoFrame.h"
#include "platform/video/VideoPlayer.h"

// Clips whose frames show their own number, for tests of reading video back.
namespace videotest {

// A frame showing `number` (0 .. 255) as eight black or white columns, bit 7 at the left, so
// the number survives lossy compression.
platform::VideoFrame NumberedFrame(int width, int height, int number);

// The number NumberedFrame drew into `frame`; -1 when the frame is empty.
int ReadFrameNumber(const platform::VideoFrame& frame);

// Writes frames 0 .. frames-1 as a Motion-JPEG AVI at `frameRate` through the layer's own
// writer (via a series of bitmaps in a folder beside `target`). Fails the test on error.
void WriteNumberedClip(const std::filesystem::path& target, int frames, int width, int height,
                       int frameRate = 10);

// A clock for the player that never waits in real time. Free-running, each sleep returns at
// once; stepped, each sleep waits for a step the test allows (or for the player's stop).
class TestClock : public platform::PlaybackClock {
public:
    explicit TestClock(bool freeRunning) : m_free(freeRunning) {}
    TimePoint Now() override;
    void SleepUntil(TimePoint deadline, std::stop_token stop) override;

    void Allow(int steps);
    void RunFree();
    std::vector<TimePoint> Deadlines() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable_any m_changed;
    bool m_free;
    int m_steps = 0;
    TimePoint m_now{};
    std::vector<TimePoint> m_deadlines;
};

} // namespace videotest
