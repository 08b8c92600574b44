/*
 * Tests VideoRecorder, which takes frames through PushFrame into a bounded queue, encodes them as
 * MJPEG on another thread, and writes an AVI either straight to the target or through a reserved
 * capture file that is copied out at End. The expected order of calls is Prepare, Start, then
 * PushFrame repeatedly, then End, and the tests check what is refused outside that order. Frames
 * carry colours that encode their numbers, so the decoded centre pixel tells which frame landed
 * where. RecordingFile wrappers installed through options.wrapFile simulate a small, failing or
 * full disk. A Gate holds the encoder so the queue can be filled predictably, and
 * ReserveCaptureFile is tested separately for its size, real blocks, progress and failures.
 */
#include "platform/video/VideoRecorder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <gtest/gtest.h>

#include "platform/video/MjpegAvi.h"
#include "tests/support/TempDir.h"

using namespace common;
using namespace platform;

namespace {

namespace fs = std::filesystem;

// One mebibyte. Capture file sizes are given in these units.
constexpr int64_t kMiB = 1024 * 1024;

// A frame whose colour tells its number: blue 10 * n, green 128, red 250 - 10 * n.
VideoFrame NumberedFrame(int32_t width, int32_t height, int n)
{
    // The pixels are stored in blue, green, red order. For frame n = 3, this gives blue 30, green
    // 128 and red 220, which stays within a byte for n up to 25.
    VideoFrame frame = MakeVideoFrame(width, height);
    for (std::size_t i = 0; i < frame.pixels.size(); i += 3) {
        frame.pixels[i] = static_cast<uint8_t>(10 * n);
        frame.pixels[i + 1] = 128;
        frame.pixels[i + 2] = static_cast<uint8_t>(250 - 10 * n);
    }
    frame.number = n;
    return frame;
}

// A frame of noise, which JPEG cannot make small: clips of a known rough size.
VideoFrame NoiseFrame(int32_t width, int32_t height, int n)
{
    VideoFrame frame = MakeVideoFrame(width, height);
    // A linear congruential generator is seeded per frame so frames differ. The top byte of each
    // state becomes one pixel byte.
    uint32_t state = 12345u + static_cast<uint32_t>(n);
    for (uint8_t& byte : frame.pixels) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(state >> 24);
    }
    return frame;
}

// The centre pixel of a JPEG image as blue, green, red.
std::vector<int> CentreColour(const std::vector<uint8_t>& jpeg)
{
    // Returns an empty vector if the codec cannot open or the JPEG does not decode.
    // ExpectFrameNumber turns that into a failure through its size check.
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::vector<int> colour;
    if (avcodec_open2(context, codec, nullptr) >= 0 &&
        av_new_packet(packet, static_cast<int>(jpeg.size())) >= 0) {
        std::copy(jpeg.begin(), jpeg.end(), packet->data);
        if (avcodec_send_packet(context, packet) >= 0 &&
            avcodec_receive_frame(context, frame) >= 0) {
            // The decoded frame is converted to packed BGR at the same size with point sampling,
            // so its byte order matches what NumberedFrame wrote.
            SwsContext* scaler = sws_getContext(frame->width, frame->height,
                                                static_cast<AVPixelFormat>(frame->format),
                                                frame->width, frame->height, AV_PIX_FMT_BGR24,
                                                SWS_POINT, nullptr, nullptr, nullptr);
            std::vector<uint8_t> bgr(static_cast<std::size_t>(frame->width) * frame->height * 3);
            uint8_t* planes[1] = {bgr.data()};
            const int strides[1] = {frame->width * 3};
            sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
            sws_freeContext(scaler);
            // For a 64 by 48 frame, the centre pixel is at (24 * 64 + 32) * 3 = 4704 bytes.
            const std::size_t at =
                (static_cast<std::size_t>(frame->height / 2) * frame->width + frame->width / 2) * 3;
            colour = {bgr[at], bgr[at + 1], bgr[at + 2]};
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return colour;
}

void ExpectFrameNumber(const std::vector<uint8_t>& jpeg, int n)
{
    // The tolerance of 6 on each channel allows for JPEG's lossy rounding of a flat colour.
    const std::vector<int> colour = CentreColour(jpeg);
    ASSERT_EQ(colour.size(), 3u);
    EXPECT_NEAR(colour[0], 10 * n, 6);
    EXPECT_NEAR(colour[1], 128, 6);
    EXPECT_NEAR(colour[2], 250 - 10 * n, 6);
}

void ExpectClip(const fs::path& clip, int frames, int32_t width, int32_t height)
{
    // The clip is read back with ReadAviInfo to check the frame count, the size and the mjpeg
    // codec.
    const Result<AviInfo> info = ReadAviInfo(clip);
    ASSERT_TRUE(info.status.ok) << info.status.message;
    EXPECT_EQ(info.value.frameCount, frames);
    EXPECT_EQ(info.value.width, width);
    EXPECT_EQ(info.value.height, height);
    EXPECT_EQ(info.value.codecName, "mjpeg");
}

// The frame rate is fixed at 10. Every other request field keeps its default unless a test sets
// it.
RecordingRequest Request(const fs::path& target, int32_t width, int32_t height)
{
    RecordingRequest request;
    request.target = target;
    request.width = width;
    request.height = height;
    request.frameRate = 10;
    return request;
}

// Room for every frame of a test, so none is dropped however slow the encoder is.
RecorderOptions RoomyQueue()
{
    // 256 frames is more than any test here pushes (at most 60), so no frame is dropped for lack
    // of queue room.
    RecorderOptions options;
    options.queueFrames = 256;
    return options;
}

// A disk with room for `allowance` bytes past what the recording first reserved (its header
// and index room): reservations beyond fail as a full disk does.
class SmallDisk : public RecordingFile {
public:
    SmallDisk(std::unique_ptr<RecordingFile> real, int64_t allowance)
        : m_real(std::move(real)), m_allowance(allowance)
    {
    }
    int Reserve(int64_t end) override
    {
        // The first Reserve fixes the limit at its end plus the allowance. For example, if the
        // first reservation ends at 1000 with an allowance of 204800, any later reservation ending
        // past 205800 returns ENOSPC.
        if (m_limit < 0)
            m_limit = end + m_allowance;
        return end > m_limit ? ENOSPC : m_real->Reserve(end);
    }
    int WriteAt(int64_t offset, const uint8_t* data, std::size_t size) override
    {
        // Writes always pass through, so only Reserve runs out of room.
        return m_real->WriteAt(offset, data, size);
    }

private:
    std::unique_ptr<RecordingFile> m_real;
    int64_t m_allowance;
    int64_t m_limit = -1;
};

// A disk that fails writes past `limit` bytes with an input/output error.
class BrokenDisk : public RecordingFile {
public:
    BrokenDisk(std::unique_ptr<RecordingFile> real, int64_t limit)
        : m_real(std::move(real)), m_limit(limit)
    {
    }
    int Reserve(int64_t end) override { return m_real->Reserve(end); }
    int WriteAt(int64_t offset, const uint8_t* data, std::size_t size) override
    {
        // A write fails if any part of it would pass the limit, even when it starts below it. With
        // a limit of 307200, a write at offset 300000 of 10000 bytes ends at 310000 and gets EIO.
        if (offset + static_cast<int64_t>(size) > m_limit)
            return EIO;
        return m_real->WriteAt(offset, data, size);
    }

private:
    std::unique_ptr<RecordingFile> m_real;
    int64_t m_limit;
};

// ---- ReserveCaptureFile

TEST(ReserveCaptureFile, MakesTheFileWithItsBlocksAndReportsProgressUpTo100)
{
    TempDir temp;
    const fs::path file = temp / "video" / "raf";
    std::vector<int> seen;
    // The size is given in MiB. The folder "video" is not made beforehand, so the call must create
    // it.
    const Status status = ReserveCaptureFile(file, 70, [&](int p) { seen.push_back(p); });
    ASSERT_TRUE(status.ok) << status.message;
    EXPECT_EQ(static_cast<int64_t>(fs::file_size(file)), 70 * kMiB);
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // st_blocks counts 512-byte units, so the allocated space must cover all 70 MiB, not just the
    // file's length.
    EXPECT_GE(static_cast<int64_t>(info.st_blocks) * 512, 70 * kMiB); // not a sparse file
    ASSERT_GE(seen.size(), 3u);                                       // 70 MiB take three steps
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), 100);
}

TEST(ReserveCaptureFile, MoreThanTheDiskHoldsFailsNamingTheFileAndLeavesNoFile)
{
    TempDir temp;
    struct statvfs disk {};
    ASSERT_EQ(statvfs(temp.Path().c_str(), &disk), 0);
    // This is the space available to an unprivileged user, in whole MiB.
    const int64_t freeMiB = static_cast<int64_t>(disk.f_bavail) * disk.f_frsize / kMiB;
    // The size is passed as an int of MiB. The test is skipped when free space plus 1024 MiB would
    // not fit in one.
    if (freeMiB + 1024 > INT32_MAX)
        GTEST_SKIP() << "the temporary folder's disk is too large to overfill";
    const fs::path file = temp / "raf";
    int last = -1;
    // Asking for 1024 MiB more than is free must fail partway through.
    const Status status =
        ReserveCaptureFile(file, static_cast<int>(freeMiB + 1024), [&](int p) { last = p; });
    EXPECT_FALSE(status.ok);
    EXPECT_NE(status.message.find(file.string()), std::string::npos) << status.message;
    EXPECT_NE(status.message.find("No space left"), std::string::npos) << status.message;
    EXPECT_FALSE(fs::exists(file));
    // Progress must never have reached 100 on a failed reservation.
    EXPECT_LT(last, 100);
}

TEST(ReserveCaptureFile, NoSizeFails)
{
    TempDir temp;
    // A size of zero MiB is refused, and no file is created.
    EXPECT_FALSE(ReserveCaptureFile(temp / "raf", 0).ok);
    EXPECT_FALSE(fs::exists(temp / "raf"));
}

// ---- Recording

struct RecordCase {
    const char* name;
    bool captureFile;
    int frames;
};

class RecordClip : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordClip, EveryFrameReadsBackInOrder)
{
    const RecordCase c = GetParam();
    TempDir temp;
    RecordingRequest request = Request(temp / "clip.avi", 64, 48);
    if (c.captureFile) {
        request.captureFile = temp / "raf";
        // A 1 MiB capture file is reserved for the cases that record through one.
        ASSERT_TRUE(ReserveCaptureFile(request.captureFile, 1).ok);
    }
    std::vector<std::pair<CopyStage, int>> copy;
    RecorderCallbacks callbacks;
    callbacks.copyProgress = [&](CopyStage stage, int p) { copy.emplace_back(stage, p); };
    VideoRecorder recorder(callbacks, RoomyQueue());
    ASSERT_TRUE(recorder.Prepare(request).ok);
    // A frame pushed between Prepare and Start is refused.
    EXPECT_FALSE(recorder.PushFrame(NumberedFrame(64, 48, 0))); // held until started
    ASSERT_TRUE(recorder.Start().ok);
    for (int n = 0; n < c.frames; ++n)
        EXPECT_TRUE(recorder.PushFrame(NumberedFrame(64, 48, n)));
    const Result<RecordingSummary> ended = recorder.End();
    ASSERT_TRUE(ended.status.ok) << ended.status.message;
    EXPECT_TRUE(ended.value.started);
    EXPECT_FALSE(ended.value.diskFull);
    EXPECT_EQ(ended.value.framesWritten, c.frames);
    EXPECT_EQ(ended.value.droppedFrames, 0);
    // FramesWritten on the recorder must agree with the summary returned by End.
    EXPECT_EQ(recorder.FramesWritten(), c.frames);

    ExpectClip(request.target, c.frames, 64, 48);
    EXPECT_DOUBLE_EQ(ReadAviInfo(request.target).value.frameRate, 10);
    const auto jpegs = ReadMjpegFrames(request.target);
    ASSERT_TRUE(jpegs.status.ok);
    ASSERT_EQ(jpegs.value.size(), static_cast<std::size_t>(c.frames));
    ExpectFrameNumber(jpegs.value.front(), 0);
    ExpectFrameNumber(jpegs.value.back(), c.frames - 1);
    // No temporary file may remain beside the target once End has finished.
    EXPECT_EQ(CountTemporaryFiles(temp.Path()), 0);

    if (!c.captureFile) {
        EXPECT_TRUE(copy.empty());
        return;
    }
    // Ready for the next recording at the size it was reserved with.
    EXPECT_EQ(static_cast<int64_t>(fs::file_size(request.captureFile)), kMiB);
    ASSERT_GE(copy.size(), 2u);
    // The copy out of the capture file reports (Started, 0) first, (Completed, 100) last and never
    // goes backwards in between.
    EXPECT_EQ(copy.front(), std::make_pair(CopyStage::Started, 0));
    EXPECT_EQ(copy.back(), std::make_pair(CopyStage::Completed, 100));
    for (std::size_t i = 1; i < copy.size(); ++i)
        EXPECT_LE(copy[i - 1].second, copy[i].second);
}

// Each row gives a name, whether to record through a capture file, and the number of frames to
// record.
INSTANTIATE_TEST_SUITE_P(Table, RecordClip,
                         ::testing::Values(RecordCase{"Direct", false, 20},
                                           RecordCase{"ThroughCaptureFile", true, 20},
                                           RecordCase{"OneFrame", false, 1},
                                           RecordCase{"OneFrameThroughCaptureFile", true, 1}),
                         [](const ::testing::TestParamInfo<RecordCase>& param) {
                             return std::string(param.param.name);
                         });

// A recorded clip, written beside its target and renamed, has the permissions of a file the
// program writes (0666 less the umask), not the private ones of the temporary it was.
TEST(VideoRecorder, TheClipHasTheUsualPermissions)
{
    // With umask 022, the expected mode is 0666 & ~022 = 0644, which is read and write for the
    // owner and read for everyone else. The old mask is restored afterwards.
    const mode_t mask = umask(022);
    for (const bool throughCapture : {false, true}) {
        TempDir temp;
        RecordingRequest request = Request(temp / "clip.avi", 32, 32);
        if (throughCapture) {
            request.captureFile = temp / "raf";
            ASSERT_TRUE(ReserveCaptureFile(request.captureFile, 1).ok);
        }
        VideoRecorder recorder;
        ASSERT_TRUE(recorder.Prepare(request).ok);
        ASSERT_TRUE(recorder.Start().ok);
        ASSERT_TRUE(recorder.PushFrame(NoiseFrame(32, 32, 0)));
        ASSERT_TRUE(recorder.End().status.ok);
        EXPECT_EQ(fs::status(request.target).permissions(),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                      fs::perms::others_read)
            << throughCapture;
    }
    umask(mask);
}

TEST(VideoRecorder, ClipLargerThanTheCaptureFileIsCopiedWholeAndTheFileKeepsItsSize)
{
    TempDir temp;
    RecordingRequest request = Request(temp / "clip.avi", 320, 240);
    // Noise at quality 100 makes 30 frames of 320 by 240 larger than the 1 MiB capture file. The
    // test asserts this below.
    request.quality = 100;
    request.captureFile = temp / "raf";
    ASSERT_TRUE(ReserveCaptureFile(request.captureFile, 1).ok);
    VideoRecorder recorder({}, RoomyQueue());
    ASSERT_TRUE(recorder.Prepare(request).ok);
    ASSERT_TRUE(recorder.Start().ok);
    for (int n = 0; n < 30; ++n)
        ASSERT_TRUE(recorder.PushFrame(NoiseFrame(320, 240, n)));
    const Result<RecordingSummary> ended = recorder.End();
    ASSERT_TRUE(ended.status.ok) << ended.status.message;
    EXPECT_GT(fs::file_size(request.target), static_cast<uintmax_t>(kMiB));
    ExpectClip(request.target, 30, 320, 240);
    // The capture file returns to its reserved size of 1 MiB, ready for the next recording.
    EXPECT_EQ(static_cast<int64_t>(fs::file_size(request.captureFile)), kMiB);
}

TEST(VideoRecorder, EndedBeforeStartKeepsTheTargetAsItWasAndLeavesNothingBehind)
{
    // The test runs with no earlier file and with an earlier clip in place.
    for (const bool existing : {false, true}) {
        TempDir temp;
        const fs::path target = temp / "clip.avi";
        if (existing)
            WriteFileBytes(target, "an earlier clip");
        VideoRecorder recorder;
        ASSERT_TRUE(recorder.Prepare(Request(target, 32, 32)).ok);
        EXPECT_TRUE(recorder.Prepared());
        // End without Start reports started as false and leaves the target untouched.
        const Result<RecordingSummary> ended = recorder.End();
        EXPECT_TRUE(ended.status.ok);
        EXPECT_FALSE(ended.value.started);
        EXPECT_FALSE(recorder.Prepared());
        EXPECT_EQ(fs::exists(target), existing);
        if (existing) {
            EXPECT_EQ(ReadFileBytes(target), "an earlier clip");
        }
        EXPECT_EQ(CountTemporaryFiles(temp.Path()), 0);
    }
}

TEST(VideoRecorder, FramesOfAnotherSizeAreRefusedAndCounted)
{
    TempDir temp;
    VideoRecorder recorder({}, RoomyQueue());
    ASSERT_TRUE(recorder.Prepare(Request(temp / "c.avi", 64, 48)).ok);
    ASSERT_TRUE(recorder.Start().ok);
    // A frame of the right size is accepted. Swapped dimensions, an empty frame and a correctly
    // sized frame whose pixels were cut to 10 bytes are refused, which makes three refusals.
    EXPECT_TRUE(recorder.PushFrame(NumberedFrame(64, 48, 0)));
    EXPECT_FALSE(recorder.PushFrame(NumberedFrame(48, 64, 1)));
    EXPECT_FALSE(recorder.PushFrame(VideoFrame{}));
    VideoFrame short_ = NumberedFrame(64, 48, 2);
    short_.pixels.resize(10);
    EXPECT_FALSE(recorder.PushFrame(short_));
    EXPECT_TRUE(recorder.PushFrame(NumberedFrame(64, 48, 3)));
    EXPECT_EQ(recorder.RefusedFrames(), 3);
    const Result<RecordingSummary> ended = recorder.End();
    ASSERT_TRUE(ended.status.ok);
    EXPECT_EQ(ended.value.refusedFrames, 3);
    EXPECT_EQ(ended.value.droppedFrames, 0);
    // Only frames 0 and 3 reach the clip, so its last frame is 3.
    ExpectClip(temp / "c.avi", 2, 64, 48);
    ExpectFrameNumber(ReadMjpegFrames(temp / "c.avi").value.back(), 3);
}

// Holds the encoder in its first frame until opened.
class Gate {
public:
    // The encoder calls this through beforeEncode. It marks itself entered, then blocks until the
    // test calls Open.
    void WaitOpen()
    {
        std::unique_lock lock(m_mutex);
        m_entered = true;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_open; });
    }
    // The test waits here until the encoder has taken a frame and is blocked.
    void WaitEntered()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_entered; });
    }
    void Open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_open = false;
};

TEST(VideoRecorder, FramesFindingTheQueueFullAreDroppedAndCountedWithoutWaiting)
{
    TempDir temp;
    Gate gate;
    RecorderOptions options;
    // The queue holds two frames, so two pushes fit while the encoder is blocked.
    options.queueFrames = 2;
    options.beforeEncode = [&](const VideoFrame&) { gate.WaitOpen(); };
    VideoRecorder recorder({}, options);
    ASSERT_TRUE(recorder.Prepare(Request(temp / "c.avi", 32, 32)).ok);
    ASSERT_TRUE(recorder.Start().ok);
    ASSERT_TRUE(recorder.PushFrame(NumberedFrame(32, 32, 0)));
    gate.WaitEntered(); // the encoder holds frame 0; the queue is empty
    EXPECT_TRUE(recorder.PushFrame(NumberedFrame(32, 32, 1)));
    EXPECT_TRUE(recorder.PushFrame(NumberedFrame(32, 32, 2)));
    // With frames 1 and 2 queued, frames 3, 4 and 5 are dropped. PushFrame returns false at once
    // instead of waiting.
    for (int n = 3; n < 6; ++n)
        EXPECT_FALSE(recorder.PushFrame(NumberedFrame(32, 32, n)));
    EXPECT_EQ(recorder.DroppedFrames(), 3);
    gate.Open();
    const Result<RecordingSummary> ended = recorder.End();
    ASSERT_TRUE(ended.status.ok);
    // Only frames 0, 1 and 2 are written, so the clip's last frame is 2.
    EXPECT_EQ(ended.value.framesWritten, 3);
    EXPECT_EQ(ended.value.droppedFrames, 3);
    ExpectClip(temp / "c.avi", 3, 32, 32);
    ExpectFrameNumber(ReadMjpegFrames(temp / "c.avi").value.back(), 2);
}

TEST(VideoRecorder, FullDiskStopsTheRecordingOnceAndKeepsAPlayableClipOfWhatCameBefore)
{
    for (const bool captureFile : {false, true}) {
        SCOPED_TRACE(captureFile ? "capture file" : "direct");
        TempDir temp;
        RecordingRequest request = Request(temp / "c.avi", 160, 120);
        if (captureFile) {
            request.captureFile = temp / "raf";
            ASSERT_TRUE(ReserveCaptureFile(request.captureFile, 1).ok);
        }
        std::atomic<int> events{0};
        RecorderCallbacks callbacks;
        callbacks.diskFull = [&] { ++events; };
        RecorderOptions options = RoomyQueue();
        options.wrapFile = [](std::unique_ptr<RecordingFile> real) {
            // Each file has room for 200 KiB past its first reservation. The test expects 60 noise
            // frames of 160 by 120 to fill that partway.
            return std::make_unique<SmallDisk>(std::move(real), 200 * 1024);
        };
        VideoRecorder recorder(callbacks, options);
        ASSERT_TRUE(recorder.Prepare(request).ok);
        ASSERT_TRUE(recorder.Start().ok);
        // This counts only the frames PushFrame accepted.
        int pushed = 0;
        for (int n = 0; n < 60; ++n)
            pushed += recorder.PushFrame(NoiseFrame(160, 120, n)) ? 1 : 0;
        const Result<RecordingSummary> ended = recorder.End();
        ASSERT_TRUE(ended.status.ok) << ended.status.message;
        // The diskFull callback fires exactly once, even though later frames also find no room.
        EXPECT_EQ(events, 1);
        EXPECT_TRUE(ended.value.diskFull);
        EXPECT_GT(ended.value.framesWritten, 0);
        EXPECT_LT(ended.value.framesWritten, 60);
        // Every frame taken is either in the clip or counted as lost.
        EXPECT_EQ(ended.value.framesWritten + ended.value.droppedFrames, pushed);
        ExpectClip(request.target, static_cast<int>(ended.value.framesWritten), 160, 120);
        // Once End has returned, PushFrame refuses frames.
        EXPECT_FALSE(recorder.PushFrame(NoiseFrame(160, 120, 0)));
    }
}

TEST(VideoRecorder, FailingWritesAreTheDiskFullEventAndEndFailsNamingTheTarget)
{
    TempDir temp;
    const fs::path target = temp / "c.avi";
    WriteFileBytes(target, "an earlier clip");
    std::atomic<int> events{0};
    RecorderCallbacks callbacks;
    callbacks.diskFull = [&] { ++events; };
    RecorderOptions options = RoomyQueue();
    options.wrapFile = [](std::unique_ptr<RecordingFile> real) {
        // Every write that would reach past 300 KiB fails with EIO.
        return std::make_unique<BrokenDisk>(std::move(real), 300 * 1024);
    };
    VideoRecorder recorder(callbacks, options);
    ASSERT_TRUE(recorder.Prepare(Request(target, 160, 120)).ok);
    ASSERT_TRUE(recorder.Start().ok);
    for (int n = 0; n < 60; ++n)
        (void)recorder.PushFrame(NoiseFrame(160, 120, n));
    const Result<RecordingSummary> ended = recorder.End();
    // End fails because the clip could not be written. The message names the target, the earlier
    // clip is kept as it was, and no temporary file remains.
    EXPECT_FALSE(ended.status.ok);
    EXPECT_NE(ended.status.message.find("c.avi"), std::string::npos) << ended.status.message;
    // A write error is reported through the same diskFull callback, and only once.
    EXPECT_EQ(events, 1);
    EXPECT_TRUE(ended.value.diskFull);
    EXPECT_EQ(ReadFileBytes(target), "an earlier clip");
    EXPECT_EQ(CountTemporaryFiles(temp.Path()), 0);
}

// A disk with no room at all, from the start.
class FullDisk : public RecordingFile {
public:
    // Every reservation and every write returns ENOSPC.
    int Reserve(int64_t) override { return ENOSPC; }
    int WriteAt(int64_t, const uint8_t*, std::size_t) override { return ENOSPC; }
};

TEST(VideoRecorder, NoRoomForTheCopyOutOfTheCaptureFileFailsAndKeepsTheTargetAsItWas)
{
    TempDir temp;
    RecordingRequest request = Request(temp / "c.avi", 32, 32);
    request.captureFile = temp / "raf";
    ASSERT_TRUE(ReserveCaptureFile(request.captureFile, 1).ok);
    WriteFileBytes(request.target, "an earlier clip");
    std::vector<CopyStage> stages;
    RecorderCallbacks callbacks;
    callbacks.copyProgress = [&](CopyStage stage, int) { stages.push_back(stage); };
    RecorderOptions options = RoomyQueue();
    int files = 0; // the first is the capture file, the second the target's copy
    // The first wrapped file is the real capture file. The second, the copy to the target, is a
    // FullDisk.
    options.wrapFile = [&](std::unique_ptr<RecordingFile> real) -> std::unique_ptr<RecordingFile> {
        return ++files == 1 ? std::move(real) : std::make_unique<FullDisk>();
    };
    VideoRecorder recorder(callbacks, options);
    ASSERT_TRUE(recorder.Prepare(request).ok);
    ASSERT_TRUE(recorder.Start().ok);
    ASSERT_TRUE(recorder.PushFrame(NumberedFrame(32, 32, 0)));
    const Result<RecordingSummary> ended = recorder.End();
    EXPECT_FALSE(ended.status.ok);
    EXPECT_NE(ended.status.message.find(request.target.string()), std::string::npos)
        << ended.status.message;
    EXPECT_NE(ended.status.message.find("No space left"), std::string::npos);
    // Exactly two files were wrapped: the capture file and the target copy.
    EXPECT_EQ(files, 2);
    ASSERT_FALSE(stages.empty());
    EXPECT_EQ(stages.front(), CopyStage::Started);
    // Copy progress still ends with Completed when the copy fails.
    EXPECT_EQ(stages.back(), CopyStage::Completed); // the progress window closes either way
    EXPECT_EQ(ReadFileBytes(request.target), "an earlier clip");
    EXPECT_EQ(CountTemporaryFiles(temp.Path()), 0);
    // The capture file is returned to its reserved 1 MiB even after a failed copy.
    EXPECT_EQ(static_cast<int64_t>(fs::file_size(request.captureFile)), kMiB);
}

TEST(VideoRecorder, EndTwiceIsHarmlessAndANewRecordingCanFollow)
{
    TempDir temp;
    VideoRecorder recorder({}, RoomyQueue());
    // End with nothing prepared succeeds.
    EXPECT_TRUE(recorder.End().status.ok); // nothing recorded yet
    ASSERT_TRUE(recorder.Prepare(Request(temp / "a.avi", 32, 32)).ok);
    // A second Prepare is refused while a recording is already prepared.
    EXPECT_FALSE(recorder.Prepare(Request(temp / "b.avi", 32, 32)).ok);
    ASSERT_TRUE(recorder.Start().ok);
    for (int n = 0; n < 4; ++n)
        ASSERT_TRUE(recorder.PushFrame(NumberedFrame(32, 32, n)));
    ASSERT_TRUE(recorder.End().status.ok);
    // A second End succeeds and reports the same summary again, with 4 frames written.
    const Result<RecordingSummary> again = recorder.End();
    EXPECT_TRUE(again.status.ok);
    EXPECT_EQ(again.value.framesWritten, 4);
    ExpectClip(temp / "a.avi", 4, 32, 32);
    // Start after End is refused until a new Prepare.
    EXPECT_FALSE(recorder.Start().ok);

    ASSERT_TRUE(recorder.Prepare(Request(temp / "b.avi", 32, 32)).ok);
    // A new Prepare resets the written count to zero.
    EXPECT_EQ(recorder.FramesWritten(), 0);
    ASSERT_TRUE(recorder.Start().ok);
    ASSERT_TRUE(recorder.PushFrame(NumberedFrame(32, 32, 7)));
    ASSERT_TRUE(recorder.End().status.ok);
    ExpectClip(temp / "b.avi", 1, 32, 32);
}

TEST(VideoRecorder, DestroyedWhileRecordingLeavesAPlayableClip)
{
    TempDir temp;
    {
        // The recorder is destroyed without End. Its destructor must still finish a clip of all 5
        // frames.
        VideoRecorder recorder({}, RoomyQueue());
        ASSERT_TRUE(recorder.Prepare(Request(temp / "c.avi", 32, 32)).ok);
        ASSERT_TRUE(recorder.Start().ok);
        for (int n = 0; n < 5; ++n)
            ASSERT_TRUE(recorder.PushFrame(NumberedFrame(32, 32, n)));
    }
    ExpectClip(temp / "c.avi", 5, 32, 32);
    EXPECT_EQ(CountTemporaryFiles(temp.Path()), 0);
}

TEST(VideoRecorder, UnusableRequestsFailNamingTheFile)
{
    TempDir temp;
    VideoRecorder recorder;
    // The capture file is named but was never reserved, so Prepare fails and the message names it.
    RecordingRequest missingCapture = Request(temp / "c.avi", 32, 32);
    missingCapture.captureFile = temp / "raf";
    const Status noCapture = recorder.Prepare(missingCapture);
    EXPECT_FALSE(noCapture.ok);
    EXPECT_NE(noCapture.message.find("raf"), std::string::npos) << noCapture.message;
    // A target whose folder does not exist is refused, and the message names the clip.
    const Status noFolder = recorder.Prepare(Request(temp / "none" / "c.avi", 32, 32));
    EXPECT_FALSE(noFolder.ok);
    EXPECT_NE(noFolder.message.find("c.avi"), std::string::npos) << noFolder.message;
    // A width of zero is refused.
    EXPECT_FALSE(recorder.Prepare(Request(temp / "c.avi", 0, 32)).ok);
    // After these failures, the recorder is not prepared, and Start is refused.
    EXPECT_FALSE(recorder.Prepared());
    EXPECT_FALSE(recorder.Start().ok);
    EXPECT_EQ(CountTemporaryFiles(temp.Path()), 0);
}

} // namespace
