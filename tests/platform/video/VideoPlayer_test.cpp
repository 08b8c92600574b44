/*
 * Tests platform::VideoPlayer against a clip written afresh before each test, in which every frame
 * carries its own index so videotest::ReadFrameNumber can tell which picture was decoded. The
 * tests check that Open reports the clip's info, that GrabFrame seeks to any frame, and that
 * threaded playback follows a test clock. A Recorder collects the playback callbacks under a mutex
 * and lets the test thread block until frames or the end arrive. Closed and paused flags, set by
 * the test, are counted against later callbacks to show that nothing is delivered after Close or
 * during Pause. A parameterised table checks that each kind of unplayable file leaves the player
 * closed.
 */
#include "platform/video/VideoPlayer.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <numeric>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include "tests/platform/video/VideoTestClips.h"
#include "tests/support/TempDir.h"

using namespace common;

namespace {

namespace fs = std::filesystem;

// These constants are shared by the fixture and the assertions. At 10 frames per second, frame n
// is expected at n / 10 seconds, so frame 7 is due at 0.7 s and the last frame, 23, at 2.3 s.
constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr int kFrames = 24;
constexpr int kRate = 10;

// What a playing player reported, for the test thread to wait on.
class Recorder {
public:
    // The handlers capture this, so the Recorder must outlive any playback that uses them. Each
    // handler records under m_mutex because it runs on the player's thread, not the test's.
    platform::PlayerCallbacks Callbacks()
    {
        platform::PlayerCallbacks callbacks;
        callbacks.frame = [this](platform::VideoFrame frame) {
            std::lock_guard lock(m_mutex);
            m_frames.push_back(static_cast<int>(frame.number));
            // The decoded pixel content is stored beside frame.number, so the tests can show that
            // the pixels belong to the frame that was reported.
            m_shown.push_back(videotest::ReadFrameNumber(frame));
            // This counts frames delivered after SetClosed. The close tests expect it to stay
            // zero.
            m_afterClose += m_closed ? 1 : 0;
            m_whilePaused += m_paused ? 1 : 0;
            m_changed.notify_all();
        };
        // Progress numbers are recorded without notifying waiters, because no wait depends on
        // them.
        callbacks.frameProgress = [this](int64_t number) {
            std::lock_guard lock(m_mutex);
            m_progress.push_back(static_cast<int>(number));
        };
        callbacks.endOfStream = [this] {
            std::lock_guard lock(m_mutex);
            ++m_ends;
            m_afterClose += m_closed ? 1 : 0;
            m_changed.notify_all();
        };
        return callbacks;
    }
    // There is no timeout, so a player that never delivers count frames hangs the test instead of
    // failing it.
    void WaitForFrames(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_frames.size() >= count; });
    }
    // This returns once at least one end-of-stream has arrived. Ends() then tells whether more
    // than one came.
    void WaitForEnd()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_ends > 0; });
    }
    void SetClosed()
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    void SetPaused(bool paused)
    {
        std::lock_guard lock(m_mutex);
        m_paused = paused;
    }
    // Each accessor returns a copy taken under the lock, so the test can compare it while the
    // player's thread still writes.
    std::vector<int> Frames()
    {
        std::lock_guard lock(m_mutex);
        return m_frames;
    }
    std::vector<int> Shown()
    {
        std::lock_guard lock(m_mutex);
        return m_shown;
    }
    std::vector<int> Progress()
    {
        std::lock_guard lock(m_mutex);
        return m_progress;
    }
    int Ends()
    {
        std::lock_guard lock(m_mutex);
        return m_ends;
    }
    int AfterClose()
    {
        std::lock_guard lock(m_mutex);
        return m_afterClose;
    }
    int WhilePaused()
    {
        std::lock_guard lock(m_mutex);
        return m_whilePaused;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // m_frames holds the reported frame numbers, m_shown the numbers read from the pixels, and
    // m_progress the numbers passed to frameProgress.
    std::vector<int> m_frames, m_shown, m_progress;
    int m_ends = 0, m_afterClose = 0, m_whilePaused = 0;
    bool m_closed = false, m_paused = false;
};

// Builds an inclusive range. For example, Range(13, 23) gives the 11 numbers 13 to 23, and
// Range(first, first - 1) is empty.
std::vector<int> Range(int first, int last)
{
    std::vector<int> numbers(static_cast<std::size_t>(last - first + 1));
    std::iota(numbers.begin(), numbers.end(), first);
    return numbers;
}

class VideoPlayerTest : public ::testing::Test {
protected:
    // The numbered clip is rewritten before every test, so no test depends on another's playback
    // position.
    void SetUp() override { videotest::WriteNumberedClip(m_clip, kFrames, kWidth, kHeight, kRate); }
    TempDir m_temp;
    // Members are initialised in declaration order, so m_temp already exists when this path is
    // built inside it.
    const fs::path m_clip = m_temp / "turn.take2.avi";
};

TEST_F(VideoPlayerTest, OpenTellsSizeRateCodecAndFrameCount)
{
    platform::VideoPlayer player;
    ASSERT_TRUE(player.Open(m_clip).ok);
    EXPECT_TRUE(player.IsOpen());
    const platform::VideoFileInfo info = player.Info();
    EXPECT_EQ(info.width, kWidth);
    EXPECT_EQ(info.height, kHeight);
    EXPECT_DOUBLE_EQ(info.frameRate, kRate);
    EXPECT_TRUE(info.frameRateKnown);
    EXPECT_EQ(info.codecName, "mjpeg");
    EXPECT_EQ(info.frameCount, kFrames);
}

TEST_F(VideoPlayerTest, GrabDeliversExactlyTheFrameAskedForInAnyOrder)
{
    platform::VideoPlayer player;
    ASSERT_TRUE(player.Open(m_clip).ok);
    // Every frame is grabbed once, in an order shuffled with the fixed seed 7 so runs repeat.
    // Repeats, the last frame and short forward and backward steps are then appended, so grabbing
    // the same frame twice and stepping back are both covered.
    std::vector<int> order = Range(0, kFrames - 1);
    std::mt19937 random(7);
    std::shuffle(order.begin(), order.end(), random);
    order.insert(order.end(), {0, 0, kFrames - 1, 3, 4, 5, 2});
    for (int n : order) {
        const Result<platform::VideoFrame> frame = player.GrabFrame(n);
        ASSERT_TRUE(frame.status.ok) << n << ": " << frame.status.message;
        EXPECT_EQ(frame.value.number, n);
        EXPECT_EQ(videotest::ReadFrameNumber(frame.value), n);
        EXPECT_EQ(frame.value.width, kWidth);
        EXPECT_EQ(frame.value.height, kHeight);
        // Pixels are packed three bytes each, so a 64 by 48 frame holds 64 * 48 * 3 = 9216 bytes.
        EXPECT_EQ(frame.value.pixels.size(), static_cast<std::size_t>(kWidth * kHeight * 3));
        // The timestamp must follow from the frame rate: frame 15 is at 15 / 10 = 1.5 s.
        EXPECT_DOUBLE_EQ(frame.value.seconds, static_cast<double>(n) / kRate);
    }
}

TEST_F(VideoPlayerTest, GrabOutsideTheFileIsRefusedAndTheNextGrabWorks)
{
    platform::VideoPlayer player;
    ASSERT_TRUE(player.Open(m_clip).ok);
    // One past the last frame, far past it and a negative number are all refused. Each failure
    // returns an empty frame and a message that names the file.
    for (int64_t n : {int64_t{kFrames}, int64_t{kFrames + 100}, int64_t{-1}}) {
        const Result<platform::VideoFrame> frame = player.GrabFrame(n);
        EXPECT_FALSE(frame.status.ok) << n;
        EXPECT_NE(frame.status.message.find(m_clip.string()), std::string::npos);
        EXPECT_TRUE(frame.value.Empty());
    }
    // A refused grab must leave the decoder able to serve the next request.
    const Result<platform::VideoFrame> last = player.GrabFrame(kFrames - 1);
    ASSERT_TRUE(last.status.ok);
    EXPECT_EQ(videotest::ReadFrameNumber(last.value), kFrames - 1);
}

TEST_F(VideoPlayerTest, PlayDeliversEveryFrameInOrderAtTheFrameRateThenTheEnd)
{
    // TestClock(true) lets every wait pass at once while recording each deadline the player asked
    // for.
    videotest::TestClock clock(true);
    platform::VideoPlayer player(clock);
    ASSERT_TRUE(player.Open(m_clip).ok);
    Recorder recorder;
    ASSERT_TRUE(player.Play(recorder.Callbacks()).ok);
    recorder.WaitForEnd();
    EXPECT_EQ(recorder.Frames(), Range(0, kFrames - 1));
    EXPECT_EQ(recorder.Shown(), Range(0, kFrames - 1));
    // frameProgress must report the same sequence as the frames themselves.
    EXPECT_EQ(recorder.Progress(), Range(0, kFrames - 1));
    EXPECT_EQ(recorder.Ends(), 1);
    const std::vector<platform::PlaybackClock::TimePoint> deadlines = clock.Deadlines();
    // Only the first kFrames deadlines are checked; the clock may have recorded more.
    ASSERT_GE(deadlines.size(), static_cast<std::size_t>(kFrames));
    for (std::size_t k = 0; k < static_cast<std::size_t>(kFrames); ++k) {
        // Deadlines are compared with the first one. Deadline k should fall k / 10 s after it, so
        // k = 5 gives 0.5 s, within 1e-6.
        const double seconds = std::chrono::duration<double>(deadlines[k] - deadlines[0]).count();
        EXPECT_NEAR(seconds, static_cast<double>(k) / kRate, 1e-6) << k;
    }
    player.Close();
    EXPECT_FALSE(player.Playing());
}

TEST_F(VideoPlayerTest, PlayAfterTheEndStartsAgainAndAfterAGrabGoesOnBehindIt)
{
    videotest::TestClock clock(true);
    platform::VideoPlayer player(clock);
    ASSERT_TRUE(player.Open(m_clip).ok);
    Recorder first;
    ASSERT_TRUE(player.Play(first.Callbacks()).ok);
    first.WaitForEnd();
    // Reaching the end stops playback by itself, so the next Play is accepted and starts again
    // from frame 0.
    EXPECT_FALSE(player.Playing());

    Recorder again;
    ASSERT_TRUE(player.Play(again.Callbacks()).ok);
    again.WaitForEnd();
    EXPECT_EQ(again.Shown(), Range(0, kFrames - 1));

    // Grabbing frame 17 moves the play position, so the following Play continues from 18 to 23.
    ASSERT_TRUE(player.GrabFrame(17).status.ok);
    Recorder behind;
    ASSERT_TRUE(player.Play(behind.Callbacks()).ok);
    behind.WaitForEnd();
    EXPECT_EQ(behind.Shown(), Range(18, kFrames - 1));
}

TEST_F(VideoPlayerTest, PauseHoldsFramesBackAGrabIsTheCallersAndResumeGoesOnBehindIt)
{
    // With TestClock(false), the player's frame waits pass only as the test calls Allow, so the
    // test controls how many frames are shown.
    videotest::TestClock clock(false);
    platform::VideoPlayer player(clock);
    ASSERT_TRUE(player.Open(m_clip).ok);
    Recorder recorder;
    ASSERT_TRUE(player.Play(recorder.Callbacks()).ok);
    // Five steps are allowed, and the test then waits for frames 0 to 4 to arrive.
    clock.Allow(5);
    recorder.WaitForFrames(5);

    player.Pause();
    // This is set only after Pause returns. From here until SetPaused(false), any frame callback
    // counts in WhilePaused.
    recorder.SetPaused(true);
    EXPECT_TRUE(player.Paused());
    clock.Allow(3); // time goes on, but nothing plays
    // The grab returns frame 12 to the caller directly. It must not be passed to the frame
    // callback.
    const Result<platform::VideoFrame> grabbed = player.GrabFrame(12);
    ASSERT_TRUE(grabbed.status.ok);
    EXPECT_EQ(videotest::ReadFrameNumber(grabbed.value), 12);
    EXPECT_EQ(recorder.Frames(), Range(0, 4)); // the grab went to the caller only

    // The flag is cleared before Resume, so a frame delivered right after Resume is not counted as
    // one shown while paused.
    recorder.SetPaused(false);
    player.Resume();
    EXPECT_FALSE(player.Paused());
    // RunFree lets every remaining wait pass, so playback can run to the end.
    clock.RunFree();
    recorder.WaitForEnd();
    // Frames 5 to 12 are never shown. Frame 12 was grabbed, so playback resumes behind it at 13,
    // giving 0 to 4 and then 13 to 23.
    std::vector<int> expected = Range(0, 4);
    const std::vector<int> rest = Range(13, kFrames - 1);
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(recorder.Shown(), expected);
    EXPECT_EQ(recorder.WhilePaused(), 0);
}

TEST_F(VideoPlayerTest, CloseWhileWaitingForTheNextFrameReturnsAndNothingFollows)
{
    videotest::TestClock clock(false); // no step is ever allowed: the player waits for frame 0
    Recorder recorder;
    {
        platform::VideoPlayer player(clock);
        ASSERT_TRUE(player.Open(m_clip).ok);
        ASSERT_TRUE(player.Play(recorder.Callbacks()).ok);
        EXPECT_TRUE(player.Playing());
        // Close must return even though the player's thread is blocked on the clock, where no step
        // will ever be allowed.
        player.Close();
        recorder.SetClosed();
        EXPECT_FALSE(player.IsOpen());
        EXPECT_FALSE(player.Playing());
        EXPECT_FALSE(player.GrabFrame(0).status.ok);
    }
    // These checks run after the player is destroyed. Neither frame 0 nor an end-of-stream may
    // ever have arrived.
    EXPECT_TRUE(recorder.Frames().empty());
    EXPECT_EQ(recorder.Ends(), 0);
}

TEST_F(VideoPlayerTest, CloseWhilePlayingOrPausedEndsEveryCallbackBeforeItReturns)
{
    // The same check runs once while playing and once while paused, each time with a fresh clock,
    // recorder and player.
    for (bool pause : {false, true}) {
        videotest::TestClock clock(true);
        Recorder recorder;
        platform::VideoPlayer player(clock);
        ASSERT_TRUE(player.Open(m_clip).ok);
        ASSERT_TRUE(player.Play(recorder.Callbacks()).ok);
        recorder.WaitForFrames(1);
        if (pause)
            player.Pause();
        player.Close();
        recorder.SetClosed();
        EXPECT_FALSE(player.Playing());
        // This stays zero only if Close waits out any callback still running before it returns.
        EXPECT_EQ(recorder.AfterClose(), 0);
    }
}

TEST_F(VideoPlayerTest, APlayerThatPlaysIsDestroyedSafely)
{
    videotest::TestClock clock(true);
    Recorder recorder;
    {
        // The player is destroyed while it plays freely, without calling Close. The recorder is
        // declared outside this scope, so it outlives the player, and no callback may reach it
        // once the destructor has returned.
        platform::VideoPlayer player(clock);
        ASSERT_TRUE(player.Open(m_clip).ok);
        ASSERT_TRUE(player.Play(recorder.Callbacks()).ok);
        recorder.WaitForFrames(1);
    }
    recorder.SetClosed();
    EXPECT_EQ(recorder.AfterClose(), 0);
}

// Opening a second file while the first plays ends the first: none of its frames follows.
TEST_F(VideoPlayerTest, OpeningAnotherFileWhilePlayingEndsTheFirst)
{
    // The second clip, with 5 frames at 32 by 16 and 25 per second, differs from the first in
    // every reported field, so Info shows which file is open.
    const fs::path other = m_temp / "other.avi";
    videotest::WriteNumberedClip(other, 5, 32, 16, 25);
    videotest::TestClock clock(false);
    platform::VideoPlayer player(clock);
    ASSERT_TRUE(player.Open(m_clip).ok);
    Recorder recorder;
    ASSERT_TRUE(player.Play(recorder.Callbacks()).ok);
    clock.Allow(2);
    recorder.WaitForFrames(2);
    // Open is called while frames of the first clip are still due. It must stop that playback
    // before it returns.
    ASSERT_TRUE(player.Open(other).ok);
    recorder.SetClosed();
    EXPECT_FALSE(player.Playing());
    EXPECT_EQ(player.Info().frameCount, 5);
    EXPECT_EQ(player.Info().width, 32);
    // These extra clock steps would let the first file's frames through if its playback were still
    // running.
    clock.Allow(100);
    const Result<platform::VideoFrame> frame = player.GrabFrame(3);
    ASSERT_TRUE(frame.status.ok);
    EXPECT_EQ(videotest::ReadFrameNumber(frame.value), 3);
    EXPECT_EQ(recorder.AfterClose(), 0);
}

TEST_F(VideoPlayerTest, PlayIsRefusedWhilePlayingAndWhenClosed)
{
    videotest::TestClock clock(false);
    platform::VideoPlayer player(clock);
    Recorder recorder;
    EXPECT_FALSE(player.Play(recorder.Callbacks()).ok);
    ASSERT_TRUE(player.Open(m_clip).ok);
    ASSERT_TRUE(player.Play(recorder.Callbacks()).ok);
    EXPECT_FALSE(player.Play(recorder.Callbacks()).ok);
    player.Close();
}

// An audio track alone, in an AVI: a file the player can read but not show.
void WriteAudioOnlyAvi(const fs::path& file)
{
    AVFormatContext* output = nullptr;
    // This allocates the output context for the avi muxer. The file itself is opened separately by
    // avio_open below.
    ASSERT_GE(avformat_alloc_output_context2(&output, nullptr, "avi", file.c_str()), 0);
    AVStream* stream = avformat_new_stream(output, nullptr);
    // The stream is mono 16-bit PCM at 8000 Hz, so each sample takes two bytes, which is the
    // block_align of 2.
    stream->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    stream->codecpar->codec_id = AV_CODEC_ID_PCM_S16LE;
    stream->codecpar->sample_rate = 8000;
    stream->codecpar->block_align = 2;
    stream->codecpar->bits_per_coded_sample = 16;
    av_channel_layout_default(&stream->codecpar->ch_layout, 1);
    // Timestamps count samples, in units of 1/8000 s.
    stream->time_base = AVRational{1, 8000};
    ASSERT_GE(avio_open(&output->pb, file.c_str(), AVIO_FLAG_WRITE), 0);
    ASSERT_GE(avformat_write_header(output, nullptr), 0);
    AVPacket* packet = av_packet_alloc();
    // Four silent packets are written, each 1600 bytes, or 800 samples (0.1 s). Their timestamps
    // are 0, 800, 1600 and 2400.
    for (int i = 0; i < 4; ++i) {
        ASSERT_GE(av_new_packet(packet, 1600), 0);
        std::memset(packet->data, 0, 1600);
        packet->stream_index = 0;
        packet->pts = packet->dts = i * 800;
        packet->duration = 800;
        ASSERT_GE(av_write_frame(output, packet), 0);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    av_write_trailer(output);
    avio_closep(&output->pb);
    avformat_free_context(output);
}

// The clip with the frame size in every JPEG frame header replaced.
void WriteClipWithFrameSize(const fs::path& good, const fs::path& bad, int width, int height)
{
    // The whole clip is read into memory. Each occurrence of the marker is patched in place, and
    // the search resumes one byte after the last match.
    std::string bytes = ReadFileBytes(good);
    const std::string marker("\xFF\xC0\x00\x11\x08", 5); // baseline JPEG frame header
    int patched = 0;
    for (std::size_t at = bytes.find(marker); at != std::string::npos;
         at = bytes.find(marker, at + 1), ++patched) {
        // The height and then the width follow the five marker bytes, each high byte first. Height
        // 16 gives 0x00 0x10, and width 20000 gives 0x4E 0x20.
        bytes[at + 5] = static_cast<char>(height >> 8);
        bytes[at + 6] = static_cast<char>(height & 0xFF);
        bytes[at + 7] = static_cast<char>(width >> 8);
        bytes[at + 8] = static_cast<char>(width & 0xFF);
    }
    // If no header is found, the test fails, so this case cannot quietly become a copy of the good
    // clip.
    ASSERT_GT(patched, 0);
    WriteFileBytes(bad, bytes);
}

// Each row has a name, which becomes the test's name, and a make function that builds the file
// called file in the temporary folder, possibly from the good clip.
struct OpenRefusal {
    const char* name;
    std::function<void(const fs::path& good, const fs::path& bad)> make;
    const char* file;
};

class VideoPlayerRefusal : public ::testing::TestWithParam<OpenRefusal> {};

// A file that cannot be played leaves the player closed, even when another file was open.
TEST_P(VideoPlayerRefusal, LeavesThePlayerClosed)
{
    TempDir temp;
    const fs::path good = temp / "good.avi";
    // A valid 4-frame clip at 32 by 16 is opened first, to show that a failed Open also closes the
    // file that was already open.
    videotest::WriteNumberedClip(good, 4, 32, 16);
    const fs::path bad = temp / GetParam().file;
    GetParam().make(good, bad);
    platform::VideoPlayer player;
    ASSERT_TRUE(player.Open(good).ok);

    const Status status = player.Open(bad);
    EXPECT_FALSE(status.ok);
    // On failure, the message prints in full so the missing path can be seen.
    EXPECT_NE(status.message.find(bad.string()), std::string::npos) << status.message;
    EXPECT_FALSE(player.IsOpen());
    EXPECT_EQ(player.Info().width, 0);
    EXPECT_EQ(player.Info().height, 0);
    EXPECT_EQ(player.Info().frameCount, 0);
    EXPECT_FALSE(player.GrabFrame(0).status.ok);
    Recorder recorder;
    EXPECT_FALSE(player.Play(recorder.Callbacks()).ok);
}

INSTANTIATE_TEST_SUITE_P(
    Table, VideoPlayerRefusal,
    ::testing::Values(
        OpenRefusal{"Missing", [](const fs::path&, const fs::path&) {}, "none.avi"},
        OpenRefusal{"Empty", [](const fs::path&, const fs::path& bad) { WriteFileBytes(bad, ""); },
                    "empty.avi"},
        OpenRefusal{"NotAClip",
                    [](const fs::path&, const fs::path& bad) { WriteFileBytes(bad, "RIFF...."); },
                    "junk.avi"},
        OpenRefusal{"OtherExtension",
                    [](const fs::path& good, const fs::path& bad) { fs::copy_file(good, bad); },
                    "good.mkv"},
        OpenRefusal{"NoVideo", [](const fs::path&, const fs::path& bad) { WriteAudioOnlyAvi(bad); },
                    "sound.avi"},
        OpenRefusal{"HugeFrames",
                    [](const fs::path& good, const fs::path& bad) {
                        // Every frame header is given a width of 20000 while keeping height 16.
                        WriteClipWithFrameSize(good, bad, 20000, 16);
                    },
                    "huge.avi"},
        OpenRefusal{"NoRows",
                    [](const fs::path& good, const fs::path& bad) {
                        // Every frame header keeps width 32 but is given a height of zero.
                        WriteClipWithFrameSize(good, bad, 32, 0);
                    },
                    "flat.avi"}),
    [](const ::testing::TestParamInfo<OpenRefusal>& param) {
        // The row's name becomes the instance suffix, giving test names such as
        // Table/VideoPlayerRefusal.LeavesThePlayerClosed/Missing.
        return std::string(param.param.name);
    });

} // namespace
