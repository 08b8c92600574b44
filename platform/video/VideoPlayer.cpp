/*
 * Plays an open VideoReader on a jthread paced by a PlaybackClock, while grabs, pauses and queries
 * arrive from other threads. Every reader call and flag goes through m_mutex. The playing thread
 * holds it except while it sleeps until a frame is due, so callbacks run under it, and a caller
 * that takes the lock knows no callback is running. Whoever moves the position sets m_rebase, and
 * the thread then measures its pace anew from that frame. Stop requests the thread's stop token,
 * which ends both its sleep and its paused wait, then joins it.
 */
#include "platform/video/VideoPlayer.h"

#include <utility>

using namespace common;

namespace platform {
namespace {

namespace fs = std::filesystem;

class SystemClock : public PlaybackClock {
public:
    TimePoint Now() override { return std::chrono::steady_clock::now(); }
    void SleepUntil(TimePoint deadline, std::stop_token stop) override
    {
        std::mutex mutex;
        std::condition_variable_any woken;
        std::unique_lock lock(mutex);
        // The predicate is never true and nothing notifies this private variable, so the wait ends
        // only at the deadline or when `stop` is requested.
        woken.wait_until(lock, stop, deadline, [] { return false; });
    }
};

Status NotOpen()
{
    return Status::Fail("No video file is open in the player.");
}

} // namespace

PlaybackClock& SystemPlaybackClock()
{
    // One clock shared by all players, built on first use.
    static SystemClock clock;
    return clock;
}

VideoPlayer::VideoPlayer(PlaybackClock& clock) : m_clock(clock) {}

VideoPlayer::~VideoPlayer()
{
    // Stops the thread before the reader it uses is destroyed.
    Close();
}

Status VideoPlayer::Open(const fs::path& file)
{
    // Close joins the thread, which needs m_mutex to finish, so it must run before the lock is
    // taken here.
    Close();
    std::lock_guard lock(m_mutex);
    return m_reader.Open(file);
}

bool VideoPlayer::IsOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_reader.IsOpen();
}

VideoFileInfo VideoPlayer::Info() const
{
    std::lock_guard lock(m_mutex);
    return m_reader.Info();
}

Result<VideoFrame> VideoPlayer::GrabFrame(int64_t number)
{
    std::lock_guard lock(m_mutex);
    if (!m_reader.IsOpen())
        return {{}, NotOpen()};
    Result<DecodedFrame> decoded = m_reader.Frame(number);
    // Whatever the outcome, the decoder has moved: a playing thread paces itself anew.
    m_rebase = true;
    if (!decoded.status.ok)
        return {{}, decoded.status};
    return m_reader.ToBgr(decoded.value);
}

Status VideoPlayer::Play(PlayerCallbacks callbacks)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_reader.IsOpen())
            return NotOpen();
        if (m_running)
            return Status::Fail("The player is playing already.");
    }
    // A thread that reported the end of the stream has finished or is about to.
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard lock(m_mutex);
    // Example: a 100-frame file whose last frame was played has NextNumber 100, so playing starts
    // again at frame 0.
    if (m_reader.NextNumber() >= m_reader.Info().frameCount) {
        if (Status status = m_reader.Rewind(); !status.ok)
            return status;
    }
    m_paused = false;
    m_running = true;
    // With a fresh base the first frame is due at once: ahead is 0.
    m_rebase = true;
    m_thread = std::jthread(
        [this, callbacks = std::move(callbacks)](std::stop_token stop) { Run(stop, callbacks); });
    return Status::Ok();
}

void VideoPlayer::Pause()
{
    std::lock_guard lock(m_mutex);
    // Pausing a stopped player leaves m_paused false, so Resume then does nothing.
    m_paused = m_running;
}

void VideoPlayer::Resume()
{
    std::lock_guard lock(m_mutex);
    if (!m_paused)
        return;
    m_paused = false;
    m_rebase = true;
    // Wakes the thread waiting in WaitWhilePaused.
    m_changed.notify_all();
}

bool VideoPlayer::Paused() const
{
    std::lock_guard lock(m_mutex);
    return m_paused;
}

bool VideoPlayer::Playing() const
{
    std::lock_guard lock(m_mutex);
    return m_running;
}

void VideoPlayer::Stop()
{
    // Joins without holding the mutex, since the thread needs it to notice the stop.
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
    std::lock_guard lock(m_mutex);
    m_running = false;
    m_paused = false;
}

void VideoPlayer::Close()
{
    Stop();
    std::lock_guard lock(m_mutex);
    m_reader.Close();
}

bool VideoPlayer::WaitWhilePaused(std::unique_lock<std::mutex>& lock, std::stop_token stop)
{
    // Returns false only when stop was requested while still paused; an unpaused player passes
    // straight through.
    return m_changed.wait(lock, stop, [this] { return !m_paused; });
}

// Frame k after the pace was set is due k frame times later: the pace never drifts, however
// long each frame takes to decode.
void VideoPlayer::Run(std::stop_token stop, PlayerCallbacks callbacks)
{
    PlaybackClock::TimePoint base;
    int64_t baseNumber = 0;
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (!WaitWhilePaused(lock, stop))
            return;
        if (m_rebase) {
            base = m_clock.Now();
            baseNumber = m_reader.NextNumber();
            m_rebase = false;
        }
        // Example: base set at frame 10, next frame 13, rate 25: ahead is 3 / 25 = 0.12 s, so it
        // is due 120 ms after the base. The reader falls back to 25 when the file gives no rate.
        const double ahead =
            static_cast<double>(m_reader.NextNumber() - baseNumber) / m_reader.Info().frameRate;
        const auto due = base + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                    std::chrono::duration<double>(ahead));
        // Unlocked while asleep so Pause, grabs and Stop can take the mutex.
        lock.unlock();
        m_clock.SleepUntil(due, stop);
        lock.lock();
        if (stop.stop_requested())
            return;
        if (m_paused || m_rebase)
            continue; // paused, resumed or moved while asleep: pace this frame anew
        if (!PlayOne(callbacks)) {
            // The thread stays joinable after this; the next Play or Stop joins it.
            m_running = false;
            return;
        }
    }
}

// Decodes and delivers the next frame; at the end of the file (or a part that cannot be read)
// reports the end of the stream and returns false.
bool VideoPlayer::PlayOne(const PlayerCallbacks& callbacks)
{
    // At the end of the file Next succeeds with a null frame, which ends playback below.
    Result<DecodedFrame> decoded = m_reader.Next();
    Result<VideoFrame> frame;
    if (decoded.status.ok && decoded.value.frame != nullptr)
        frame = m_reader.ToBgr(decoded.value);
    if (!decoded.status.ok || decoded.value.frame == nullptr || !frame.status.ok) {
        if (callbacks.endOfStream)
            callbacks.endOfStream();
        return false;
    }
    // Kept before the frame is moved into the callback.
    const int64_t number = frame.value.number;
    if (callbacks.frame)
        callbacks.frame(std::move(frame.value));
    if (callbacks.frameProgress)
        callbacks.frameProgress(number);
    return true;
}

} // namespace platform
