#include "platform/video/VideoTranscoder.h"

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/video/VideoPlayer.h"
#include "tests/platform/video/VideoTestClips.h"
#include "tests/support/TempDir.h"

using namespace common;

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr int kFrames = 30;

// What a run reported; the test waits for its completion.
class RunRecorder {
public:
    // `onProgress` runs inside the progress callback, on the run's thread.
    platform::TranscodeCallbacks Callbacks(std::function<void(int)> onProgress = {})
    {
        platform::TranscodeCallbacks callbacks;
        callbacks.started = [this] { Add("started"); };
        callbacks.progress = [this, onProgress](int percent) {
            Add("progress");
            {
                std::lock_guard lock(m_mutex);
                m_percents.push_back(percent);
            }
            if (onProgress)
                onProgress(percent);
        };
        callbacks.completed = [this](Status status) {
            std::lock_guard lock(m_mutex);
            m_events.push_back("completed");
            m_results.push_back(status);
            m_changed.notify_all();
        };
        return callbacks;
    }
    Status WaitForCompletion()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_results.empty(); });
        return m_results.front();
    }
    std::vector<Status> Results()
    {
        std::lock_guard lock(m_mutex);
        return m_results;
    }
    std::vector<int> Percents()
    {
        std::lock_guard lock(m_mutex);
        return m_percents;
    }
    std::vector<std::string> Events()
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    void Add(const char* event)
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(event);
    }
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_events;
    std::vector<int> m_percents;
    std::vector<Status> m_results;
};

class VideoTranscoderTest : public ::testing::Test {
protected:
    void SetUp() override { videotest::WriteNumberedClip(m_source, kFrames, kWidth, kHeight, 10); }

    // Runs a transcoding to its end; the result's status.
    Status Transcode(const platform::TranscodeRequest& request, RunRecorder& recorder)
    {
        platform::VideoTranscoder transcoder;
        const Status started = transcoder.Start(request, recorder.Callbacks());
        if (!started.ok)
            return started;
        return recorder.WaitForCompletion();
    }

    // Checks that `file` is a WMV of the source's frames first .. last, read back by the player.
    void ExpectFrames(const fs::path& file, int first, int last)
    {
        platform::VideoPlayer player;
        ASSERT_TRUE(player.Open(file).ok);
        const platform::VideoFileInfo info = player.Info();
        EXPECT_EQ(info.codecName, "wmv2");
        EXPECT_EQ(info.width, kWidth);
        EXPECT_EQ(info.height, kHeight);
        if (last > first) { // a single frame has no rate to read back
            EXPECT_DOUBLE_EQ(info.frameRate, 10);
        }
        ASSERT_EQ(info.frameCount, last - first + 1);
        std::vector<int> order(static_cast<std::size_t>(info.frameCount));
        std::iota(order.begin(), order.end(), 0);
        std::mt19937 random(11);
        std::shuffle(order.begin(), order.end(), random);
        for (int n : order) {
            const Result<platform::VideoFrame> frame = player.GrabFrame(n);
            ASSERT_TRUE(frame.status.ok) << n << ": " << frame.status.message;
            EXPECT_EQ(videotest::ReadFrameNumber(frame.value), first + n) << n;
        }
    }

    TempDir m_temp;
    const fs::path m_source = m_temp / "turn.take2.avi";
    const fs::path m_target = m_temp / "turn.take2.wmv";
};

TEST_F(VideoTranscoderTest, WholeFileBecomesAWmvWithEveryFrameInPlace)
{
    RunRecorder recorder;
    const Status result = Transcode({m_source, m_target, 0, -1}, recorder);
    ASSERT_TRUE(result.ok) << result.message;
    ExpectFrames(m_target, 0, kFrames - 1);
    const std::vector<std::string> events = recorder.Events();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(), "started");
    EXPECT_EQ(events.back(), "completed");
    const std::vector<int> percents = recorder.Percents();
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(std::adjacent_find(percents.begin(), percents.end()), percents.end());
    EXPECT_EQ(percents.back(), 100);
    EXPECT_EQ(CountTemporaryFiles(m_temp.Path()), 0);
}

// Written beside the target and renamed, the result still has the permissions of a file the
// program writes (0666 less the umask).
TEST_F(VideoTranscoderTest, TheResultHasTheUsualPermissions)
{
    const mode_t mask = umask(022);
    RunRecorder recorder;
    const Status result = Transcode({m_source, m_target, 0, 1}, recorder);
    umask(mask);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(fs::status(m_target).permissions(), fs::perms::owner_read | fs::perms::owner_write |
                                                      fs::perms::group_read |
                                                      fs::perms::others_read);
}

struct RangeCase {
    const char* name;
    int64_t start, stop;
    int first, last; // the frames the result holds
};

class VideoTranscoderRange : public VideoTranscoderTest,
                             public ::testing::WithParamInterface<RangeCase> {};

TEST_P(VideoTranscoderRange, HoldsExactlyTheFramesAskedFor)
{
    RunRecorder recorder;
    const Status result =
        Transcode({m_source, m_target, GetParam().start, GetParam().stop}, recorder);
    ASSERT_TRUE(result.ok) << result.message;
    ExpectFrames(m_target, GetParam().first, GetParam().last);
}

INSTANTIATE_TEST_SUITE_P(
    Table, VideoTranscoderRange,
    ::testing::Values(RangeCase{"Middle", 5, 14, 5, 14},
                      RangeCase{"StartToTheEnd", 20, -1, 20, kFrames - 1},
                      RangeCase{"StopPastTheEnd", 25, 500, 25, kFrames - 1},
                      RangeCase{"OneFrame", 7, 7, 7, 7},
                      RangeCase{"LastFrame", kFrames - 1, -1, kFrames - 1, kFrames - 1}),
    [](const ::testing::TestParamInfo<RangeCase>& param) { return std::string(param.param.name); });

// A WMV re-encoded again: the transcoder reads its own output, and a range of it.
TEST_F(VideoTranscoderTest, AWmvTranscodesAgain)
{
    RunRecorder first, second;
    ASSERT_TRUE(Transcode({m_source, m_target, 0, -1}, first).ok);
    const Status result = Transcode({m_target, m_temp / "again.wmv", 3, 20}, second);
    ASSERT_TRUE(result.ok) << result.message;
    ExpectFrames(m_temp / "again.wmv", 3, 20);
}

// A single frame in ASF carries no frame rate; the player stands in 25 frames a second and
// says so, rather than take the time stamps' unit (1000 a second) for one.
TEST_F(VideoTranscoderTest, AOneFrameWmvPlaysAtTheStandInRate)
{
    RunRecorder recorder;
    ASSERT_TRUE(Transcode({m_source, m_target, 9, 9}, recorder).ok);
    videotest::TestClock clock(true);
    platform::VideoPlayer player(clock);
    ASSERT_TRUE(player.Open(m_target).ok);
    EXPECT_FALSE(player.Info().frameRateKnown);
    EXPECT_DOUBLE_EQ(player.Info().frameRate, 25);
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> shown;
    bool ended = false;
    platform::PlayerCallbacks callbacks;
    callbacks.frame = [&](platform::VideoFrame frame) {
        std::lock_guard lock(mutex);
        shown.push_back(videotest::ReadFrameNumber(frame));
    };
    callbacks.endOfStream = [&] {
        std::lock_guard lock(mutex);
        ended = true;
        changed.notify_all();
    };
    ASSERT_TRUE(player.Play(callbacks).ok);
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return ended; });
    EXPECT_EQ(shown, std::vector<int>{9});
}

struct RefusalCase {
    const char* name;
    const char* source; // in the test's folder
    const char* target;
    int64_t start, stop;
    const char* messagePart;
};

class VideoTranscoderRefusal : public VideoTranscoderTest,
                               public ::testing::WithParamInterface<RefusalCase> {};

// Refused before anything starts: no callback, no file written, existing files as they were.
TEST_P(VideoTranscoderRefusal, NothingStartsAndNothingIsWritten)
{
    RunRecorder make;
    ASSERT_TRUE(Transcode({m_source, m_temp / "x.wmv", 0, -1}, make).ok);
    fs::create_directories(m_temp / "sub");
    fs::create_symlink(m_temp / "x.wmv", m_temp / "link.wmv");
    fs::create_hard_link(m_temp / "x.wmv", m_temp / "hard.wmv");
    const std::string before = ReadFileBytes(m_temp / "x.wmv");
    const RefusalCase c = GetParam();
    const fs::path source = m_temp / c.source;
    const fs::path target = m_temp / c.target;
    const bool targetExisted = fs::exists(target);

    platform::VideoTranscoder transcoder;
    RunRecorder recorder;
    const Status status = transcoder.Start({source, target, c.start, c.stop}, recorder.Callbacks());
    EXPECT_FALSE(status.ok);
    EXPECT_NE(status.message.find(c.messagePart), std::string::npos) << status.message;
    EXPECT_FALSE(transcoder.Running());
    transcoder.Stop();
    EXPECT_TRUE(recorder.Events().empty());
    EXPECT_EQ(fs::exists(target), targetExisted);
    EXPECT_EQ(ReadFileBytes(m_temp / "x.wmv"), before);
    EXPECT_EQ(CountTemporaryFiles(m_temp.Path()), 0);
    EXPECT_EQ(CountTemporaryFiles(m_temp / "sub"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, VideoTranscoderRefusal,
    ::testing::Values(
        RefusalCase{"Itself", "x.wmv", "x.wmv", 0, -1, "into itself"},
        RefusalCase{"ItselfOtherSpelling", "x.wmv", "sub/../x.wmv", 0, -1, "into itself"},
        RefusalCase{"ItselfThroughALink", "x.wmv", "link.wmv", 0, -1, "into itself"},
        RefusalCase{"ItselfThroughAHardLink", "hard.wmv", "x.wmv", 0, -1, "into itself"},
        RefusalCase{"StartAfterStop", "turn.take2.avi", "y.wmv", 10, 5, "start"},
        RefusalCase{"NegativeStart", "turn.take2.avi", "y.wmv", -1, 5, "start"},
        RefusalCase{"StartPastTheEnd", "turn.take2.avi", "y.wmv", kFrames, -1, "frames 0 to 29"},
        RefusalCase{"NotWmv", "turn.take2.avi", "y.avi", 0, -1, ".wmv"},
        RefusalCase{"MissingSource", "none.avi", "y.wmv", 0, -1, "none.avi"},
        RefusalCase{"MissingFolder", "turn.take2.avi", "gone/y.wmv", 0, -1, "gone/y.wmv"}),
    [](const ::testing::TestParamInfo<RefusalCase>& param) {
        return std::string(param.param.name);
    });

// Stopped from its own progress report, so it stops at a known point, half-way.
TEST_F(VideoTranscoderTest, StoppedMidRunFailsAndLeavesTheOldTargetAsItWas)
{
    WriteFileBytes(m_target, "an older file");
    platform::VideoTranscoder transcoder;
    RunRecorder recorder;
    ASSERT_TRUE(transcoder
                    .Start({m_source, m_target, 0, -1}, recorder.Callbacks([&](int percent) {
                        if (percent >= 50)
                            transcoder.Stop();
                    }))
                    .ok);
    const Status result = recorder.WaitForCompletion();
    transcoder.Stop();
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find("stopped"), std::string::npos) << result.message;
    EXPECT_LT(recorder.Percents().back(), 100);
    EXPECT_EQ(ReadFileBytes(m_target), "an older file");
    EXPECT_EQ(CountTemporaryFiles(m_temp.Path()), 0);
    EXPECT_FALSE(transcoder.Running());
}

TEST_F(VideoTranscoderTest, StoppedMidRunLeavesNoTarget)
{
    platform::VideoTranscoder transcoder;
    RunRecorder recorder;
    ASSERT_TRUE(
        transcoder
            .Start({m_source, m_target, 0, -1}, recorder.Callbacks([&](int) { transcoder.Stop(); }))
            .ok);
    EXPECT_FALSE(recorder.WaitForCompletion().ok);
    transcoder.Stop();
    EXPECT_FALSE(fs::exists(m_target));
    EXPECT_EQ(CountTemporaryFiles(m_temp.Path()), 0);
}

// Stop from another thread returns only after the run has reported its end, whenever it comes.
TEST_F(VideoTranscoderTest, StopReturnsAfterTheCompletionWasReported)
{
    platform::VideoTranscoder transcoder;
    RunRecorder recorder;
    ASSERT_TRUE(transcoder.Start({m_source, m_target, 0, -1}, recorder.Callbacks()).ok);
    transcoder.Stop();
    const std::vector<Status> results = recorder.Results();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(transcoder.Running());
    EXPECT_EQ(fs::exists(m_target), results.front().ok);
    EXPECT_EQ(CountTemporaryFiles(m_temp.Path()), 0);
}

TEST_F(VideoTranscoderTest, ASecondRunIsRefusedWhileOneGoesOnAndStartsAfterIt)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    platform::VideoTranscoder transcoder;
    RunRecorder first;
    platform::TranscodeCallbacks callbacks = first.Callbacks();
    callbacks.started = [&] {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return release; });
    };
    ASSERT_TRUE(transcoder.Start({m_source, m_target, 0, -1}, callbacks).ok);
    RunRecorder second;
    EXPECT_FALSE(transcoder.Start({m_source, m_temp / "b.wmv", 0, -1}, second.Callbacks()).ok);
    EXPECT_TRUE(transcoder.Running());
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    ASSERT_TRUE(first.WaitForCompletion().ok);
    transcoder.Stop();
    ASSERT_TRUE(transcoder.Start({m_source, m_temp / "b.wmv", 2, 4}, second.Callbacks()).ok);
    ASSERT_TRUE(second.WaitForCompletion().ok);
    transcoder.Stop();
    ExpectFrames(m_temp / "b.wmv", 2, 4);
}

} // namespace

namespace {

class VideoTranscoderSize : public ::testing::TestWithParam<std::pair<int, int>> {};

// Camera sizes need not suit the encoder's blocks; an odd size loses its last column or row.
TEST_P(VideoTranscoderSize, AnyFrameSizeTranscodes)
{
    const auto [width, height] = GetParam();
    TempDir temp;
    videotest::WriteNumberedClip(temp / "odd.avi", 6, width, height, 10);
    platform::VideoTranscoder transcoder;
    RunRecorder recorder;
    ASSERT_TRUE(
        transcoder.Start({temp / "odd.avi", temp / "odd.wmv", 0, -1}, recorder.Callbacks()).ok);
    const Status result = recorder.WaitForCompletion();
    ASSERT_TRUE(result.ok) << result.message;
    platform::VideoPlayer player;
    ASSERT_TRUE(player.Open(temp / "odd.wmv").ok);
    EXPECT_EQ(player.Info().width, width & ~1);
    EXPECT_EQ(player.Info().height, height & ~1);
    const Result<platform::VideoFrame> frame = player.GrabFrame(4);
    ASSERT_TRUE(frame.status.ok);
    EXPECT_EQ(videotest::ReadFrameNumber(frame.value), 4);
}

INSTANTIATE_TEST_SUITE_P(Table, VideoTranscoderSize,
                         ::testing::Values(std::pair{50, 30}, std::pair{66, 34},
                                           std::pair{67, 35}));

} // namespace
