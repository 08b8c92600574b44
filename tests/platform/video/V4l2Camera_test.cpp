/*
 * Drives V4l2Camera against a fake V4L2 device that LD_PRELOAD loads into the test program, and
 * looks the fake's control functions up by name with dlsym. SetUp gives each test a temporary
 * folder holding one fake capture node and some decoys, and hands the node to the fake. A test
 * then starts the camera, releases a counted number of frames with Allow, waits while Reports
 * collects them from the camera's thread, and stops. ExpectReleased then checks that no
 * descriptor, mapping or stream is left.
 */
#include "platform/video/V4l2Camera.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <linux/videodev2.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/platform/video/fake_v4l2/FakeV4l2.h"
#include "tests/support/TempDir.h"

using namespace platform;

namespace {

namespace fs = std::filesystem;

// The loader takes preloaded libraries only when a program starts, so the program starts itself
// once more with the fake device preloaded, before any test runs. The sanitizer's runtime then
// no longer comes first among the libraries, which it accepts when told.
bool PreloadFakeDevice()
{
    // This variable is set only in the process that execv started, so that run goes on to the
    // tests instead of starting itself again.
    if (std::getenv("FAKE_V4L2_PRELOADED") != nullptr)
        return true;
    const char* preload = std::getenv("LD_PRELOAD");
    // The fake goes first, so its functions are found before those of any library already
    // preloaded.
    const std::string libraries =
        std::string(FAKE_V4L2_LIBRARY) +
        (preload != nullptr && *preload != '\0' ? ":" + std::string(preload) : "");
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string options = (asan != nullptr && *asan != '\0' ? std::string(asan) + ":" : "") +
                                "verify_asan_link_order=0";
    ::setenv("LD_PRELOAD", libraries.c_str(), 1);
    ::setenv("ASAN_OPTIONS", options.c_str(), 1);
    ::setenv("FAKE_V4L2_PRELOADED", "1", 1);
    // Each argument in /proc/self/cmdline ends with a nul byte, so the loop takes one C string per
    // argument and stops after the last nul. The same arguments, such as a test filter, reach the
    // second run.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string line(std::istreambuf_iterator<char>(in), {});
    std::vector<std::string> arguments;
    for (std::size_t at = 0; at < line.size(); at = line.find('\0', at) + 1)
        arguments.emplace_back(line.c_str() + at);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    ::execv("/proc/self/exe", argv.data());
    return false; // the tests report the missing device
}

// Runs during static initialisation, so the re-run happens before any test.
const bool g_preloaded = PreloadFakeDevice();

template <class Function> Function Fake(const char* name)
{
    // RTLD_DEFAULT searches every loaded library, so a null result means the fake is absent. SetUp
    // checks for that before any test calls through the result.
    return reinterpret_cast<Function>(::dlsym(RTLD_DEFAULT, name));
}

// What the camera reported from its thread. Waiting is bounded only to turn a hang into a
// failure; a working camera reports long before.
class Reports {
public:
    // The callbacks capture this, so a Reports must outlive any stream it is given to. Frames and
    // losses wake the waiters, while logs are only collected.
    CameraCallbacks Callbacks()
    {
        CameraCallbacks callbacks;
        callbacks.frame = [this](VideoFrame&& frame) {
            std::lock_guard lock(m_mutex);
            frames.push_back(std::move(frame));
            m_changed.notify_all();
        };
        callbacks.lost = [this] {
            std::lock_guard lock(m_mutex);
            ++lost;
            m_changed.notify_all();
        };
        callbacks.log = [this](VideoLogSeverity severity, const std::string& text) {
            std::lock_guard lock(m_mutex);
            logs.push_back(std::string(SeverityText(severity)) + " " + text);
        };
        return callbacks;
    }

    bool WaitForFrames(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        // Returns false if 30 seconds pass first, and the tests assert on that.
        return m_changed.wait_for(lock, std::chrono::seconds(30),
                                  [&] { return frames.size() >= count; });
    }

    bool WaitForLoss()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return lost > 0; });
    }

    // Read these only after the camera stopped or while waiting says they are there.
    std::vector<VideoFrame> frames;
    int lost = 0;
    std::vector<std::string> logs;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

struct Bgr {
    int blue, green, red;
};

Bgr PixelAt(const VideoFrame& frame, int x, int y)
{
    // Row points at the first byte of row y, and each pixel takes three bytes.
    const uint8_t* p = frame.Row(y) + x * 3;
    return {p[0], p[1], p[2]};
}

void ExpectNear(const Bgr& actual, const Bgr& expected, int tolerance, const std::string& where)
{
    EXPECT_NEAR(actual.blue, expected.blue, tolerance) << where;
    EXPECT_NEAR(actual.green, expected.green, tolerance) << where;
    EXPECT_NEAR(actual.red, expected.red, tolerance) << where;
}

// The sizes the fake device offers in the formats the camera reads, as Devices() lists them.
constexpr int kSize320 = 0;
constexpr int kSize640 = 1;
constexpr int kSize1280 = 2;

class V4l2CameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A missing re-run or a missing fake fails here once, instead of as odd results in each
        // test.
        ASSERT_TRUE(g_preloaded && Fake<FakeV4l2ResetFunction>("FakeV4l2Reset") != nullptr)
            << "the fake device library " << FAKE_V4L2_LIBRARY << " was not preloaded";
        fs::create_directories(m_temp / "dev");
        // The node's file is empty and only has to exist in the listed folder.
        WriteFileBytes(Device(), "");
        // Entries that are not capture devices: a plain file named like one, and other names.
        WriteFileBytes(m_temp / "dev/video1", "");
        WriteFileBytes(m_temp / "dev/vbi0", "");
        WriteFileBytes(m_temp / "dev/videox", "");
        Fake<FakeV4l2ResetFunction>("FakeV4l2Reset")(Device().c_str());
    }

    fs::path Device() const { return m_temp / "dev/video0"; }
    FakeV4l2Stats Stats() const { return Fake<FakeV4l2StatsFunction>("FakeV4l2GetStats")(); }
    void Allow(long count) const
    {
        Fake<FakeV4l2AllowFramesFunction>("FakeV4l2AllowFrames")(count);
    }

    // Nothing of the device is held: no descriptor, no mapping, no stream.
    void ExpectReleased() const
    {
        const FakeV4l2Stats stats = Stats();
        EXPECT_EQ(stats.openDescriptors, 0);
        EXPECT_EQ(stats.mappedBuffers, 0);
        EXPECT_EQ(stats.streaming, 0);
    }

    TempDir m_temp;
    Reports m_reports;
    // Declared after m_temp and m_reports, so it is built once the folder path exists. It is
    // destroyed before them, while the Reports its callbacks write to is still alive.
    V4l2Camera m_camera{m_temp / "dev"};
};

// The YUYV frame n: a red quarter on the left, then gray rising by one each row and frame.
void ExpectYuyvPattern(const VideoFrame& frame, long n)
{
    for (int y = 0; y < frame.height; y += 37) {
        // Every 37th row is sampled. The device's luma runs from 16 to 235, and full-range gray
        // stretches it by 255 / 219. Row 37 of frame 2 has luma 55, giving gray (55 - 16) x 255 /
        // 219 = 45.4, rounded 45, with a tolerance of 1.
        const int luma = 16 + (y + static_cast<int>(n)) % 220;
        const int gray = static_cast<int>((luma - 16) * 255.0 / 219.0 + 0.5);
        const std::string where = "frame " + std::to_string(n) + " row " + std::to_string(y);
        // The red quarter is checked exactly at the first pixel of the row, and the gray at the
        // last.
        ExpectNear(PixelAt(frame, 0, y), {0, 0, 254}, 0, where + " left");
        ExpectNear(PixelAt(frame, frame.width - 1, y), {gray, gray, gray}, 1, where + " right");
    }
}

// The JPEG frame n: red, green over blue, white, and a gray of 40 + 20 * (n % 10).
void ExpectJpegPattern(const VideoFrame& frame, long n)
{
    // Four bands, each a quarter of the width, are sampled at their middles a quarter and three
    // quarters of the way down. The tolerance of 8 allows for JPEG's loss. Frame 3's gray is 40 +
    // 20 x 3 = 100.
    const int band = frame.width / 4;
    const int gray = 40 + 20 * static_cast<int>(n % 10);
    const std::string where = "frame " + std::to_string(n);
    for (int y : {frame.height / 4, frame.height * 3 / 4}) {
        const bool top = y < frame.height / 2;
        ExpectNear(PixelAt(frame, band / 2, y), {0, 0, 255}, 8, where + " red");
        ExpectNear(PixelAt(frame, band + band / 2, y), top ? Bgr{0, 255, 0} : Bgr{255, 0, 0}, 8,
                   where + (top ? " green" : " blue"));
        ExpectNear(PixelAt(frame, 2 * band + band / 2, y), {255, 255, 255}, 8, where + " white");
        ExpectNear(PixelAt(frame, 3 * band + band / 2, y), {gray, gray, gray}, 8, where + " gray");
    }
}

TEST_F(V4l2CameraTest, ListsTheCaptureDeviceWithItsReadableSizesAndInputs)
{
    const std::vector<CameraDevice> devices = m_camera.Devices();

    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].name, "Fake Turntable Camera");
    EXPECT_EQ(devices[0].path, Device().string());
    // YUYV and JPEG sizes merged, sorted, once each; the NV12 size is left out.
    const std::vector<VideoSize> sizes = {{320, 240}, {640, 480}, {1280, 960}};
    EXPECT_EQ(devices[0].sizes, sizes);
    EXPECT_EQ(devices[0].inputs, (std::vector<std::string>{"Camera", "Composite"}));
    // Listing opens the device and must close it again.
    ExpectReleased();
}

TEST_F(V4l2CameraTest, ListsTheUsualSizesAStepwiseRangeReachesAndStreamsOne)
{
    Fake<FakeV4l2StepwiseYuyvFunction>("FakeV4l2StepwiseYuyv")(1);
    const std::vector<CameraDevice> devices = m_camera.Devices();

    // The range's ends and the usual sizes on its steps (720 is off the width steps, 1024 x 768
    // beyond the range), with the JPEG sizes.
    ASSERT_EQ(devices.size(), 1u);
    const std::vector<VideoSize> sizes = {{160, 120}, {320, 240}, {352, 288},
                                          {640, 480}, {800, 600}, {1280, 960}};
    ASSERT_EQ(devices[0].sizes, sizes);

    // Index 2 of this new list is 352 x 288, a size only the stepwise YUYV range supplies.
    ASSERT_TRUE(m_camera.Start({0, 2, -1}, m_reports.Callbacks()).ok);
    EXPECT_EQ(Stats().pixelFormat, V4L2_PIX_FMT_YUYV);
    Allow(1);
    ASSERT_TRUE(m_reports.WaitForFrames(1));
    m_camera.Stop();
    ASSERT_EQ(m_reports.frames[0].width, 352);
    ASSERT_EQ(m_reports.frames[0].height, 288);
    ExpectYuyvPattern(m_reports.frames[0], 0);
}

TEST_F(V4l2CameraTest, StreamsYuyvFramesAsBgrRowsNumberedFromZero)
{
    // The request names the first device, the 640 x 480 size and input 0.
    ASSERT_TRUE(m_camera.Start({0, kSize640, 0}, m_reports.Callbacks()).ok);
    // Offered after JPEG, YUYV is still the format chosen: it costs nothing to decode.
    EXPECT_EQ(Stats().pixelFormat, V4L2_PIX_FMT_YUYV);
    EXPECT_TRUE(m_camera.Running());
    EXPECT_EQ(m_camera.CurrentSize(), (VideoSize{640, 480}));
    EXPECT_EQ(m_camera.DeviceName(), "Fake Turntable Camera");
    EXPECT_FALSE(m_camera.Interlaced());
    // Listing the devices meanwhile leaves the stream alone.
    EXPECT_EQ(m_camera.Devices().size(), 1u);

    // Three frames are allowed, and exactly three must have arrived once Stop returns.
    Allow(3);
    ASSERT_TRUE(m_reports.WaitForFrames(3));
    m_camera.Stop();

    ASSERT_EQ(m_reports.frames.size(), 3u);
    ASSERT_FALSE(m_reports.logs.empty());
    EXPECT_EQ(m_reports.logs[0],
              "INFO The camera " + Device().string() + " runs at 30 frames a second.");
    for (std::size_t i = 0; i < 3; ++i) {
        const VideoFrame& frame = m_reports.frames[i];
        EXPECT_EQ(frame.number, static_cast<int64_t>(i));
        // The driver's stamps, a thirtieth of a second apart, counted from the first frame.
        EXPECT_NEAR(frame.seconds, 0.033333 * static_cast<double>(i), 1e-6);
        ASSERT_EQ(frame.width, 640);
        ASSERT_EQ(frame.height, 480);
        ASSERT_EQ(frame.pixels.size(), 640u * 480u * 3u);
        ExpectYuyvPattern(frame, static_cast<long>(i));
    }
    // After Stop the camera reports no size and no device name.
    EXPECT_FALSE(m_camera.Running());
    EXPECT_EQ(m_camera.CurrentSize(), VideoSize{});
    EXPECT_EQ(m_camera.DeviceName(), "");
    ExpectReleased();
}

TEST_F(V4l2CameraTest, DecodesJpegFramesWithoutHuffmanTablesAtASizeOnlyJpegOffers)
{
    // Only the JPEG format offers this size, so the camera must pick MJPEG.
    ASSERT_TRUE(m_camera.Start({0, kSize1280, -1}, m_reports.Callbacks()).ok);
    EXPECT_EQ(Stats().pixelFormat, V4L2_PIX_FMT_MJPEG);
    Allow(2);
    ASSERT_TRUE(m_reports.WaitForFrames(2));
    m_camera.Stop();

    ASSERT_EQ(m_reports.frames.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        ASSERT_EQ(m_reports.frames[i].width, 1280);
        ASSERT_EQ(m_reports.frames[i].height, 960);
        ExpectJpegPattern(m_reports.frames[i], static_cast<long>(i));
    }
    ExpectReleased();
}

TEST_F(V4l2CameraTest, TakesJpegWhenTheDeviceOffersNoYuyv)
{
    // With YUYV withdrawn, the list holds only the JPEG sizes, so index 0 now means 640 x 480.
    Fake<FakeV4l2OfferYuyvFunction>("FakeV4l2OfferYuyv")(0);
    const std::vector<CameraDevice> devices = m_camera.Devices();
    ASSERT_EQ(devices.size(), 1u);
    ASSERT_EQ(devices[0].sizes, (std::vector<VideoSize>{{640, 480}, {1280, 960}}));

    ASSERT_TRUE(m_camera.Start({0, 0, -1}, m_reports.Callbacks()).ok);
    EXPECT_EQ(Stats().pixelFormat, V4L2_PIX_FMT_MJPEG);
    Allow(1);
    ASSERT_TRUE(m_reports.WaitForFrames(1));
    m_camera.Stop();
    ExpectJpegPattern(m_reports.frames[0], 0);
}

TEST_F(V4l2CameraTest, StartingAgainAtAnotherSizeRestartsTheStreamAtThatSize)
{
    ASSERT_TRUE(m_camera.Start({0, kSize320, -1}, m_reports.Callbacks()).ok);
    Allow(1);
    ASSERT_TRUE(m_reports.WaitForFrames(1));

    Reports second;
    // A second Start while the first stream runs, with fresh Reports. The first stream must stop
    // after its one frame, and the new stream numbers its frames from 0 again.
    ASSERT_TRUE(m_camera.Start({0, kSize1280, -1}, second.Callbacks()).ok);
    EXPECT_EQ(m_camera.CurrentSize(), (VideoSize{1280, 960}));
    Allow(1);
    ASSERT_TRUE(second.WaitForFrames(1));
    m_camera.Stop();

    ASSERT_EQ(m_reports.frames.size(), 1u);
    EXPECT_EQ(m_reports.frames[0].width, 320);
    EXPECT_EQ(m_reports.frames[0].height, 240);
    ExpectYuyvPattern(m_reports.frames[0], 0);
    ASSERT_EQ(second.frames.size(), 1u);
    EXPECT_EQ(second.frames[0].number, 0);
    EXPECT_EQ(second.frames[0].width, 1280);
    EXPECT_EQ(second.frames[0].height, 960);
    ExpectJpegPattern(second.frames[0], 0);
    ExpectReleased();
}

TEST_F(V4l2CameraTest, LeavesOutAJpegFrameOfAnotherSizeAndSaysSoOnce)
{
    // The fake's frame 1 comes at another size, and without YUYV every frame goes through the JPEG
    // decoder. Three frames are served and two delivered.
    Fake<FakeV4l2WrongSizeAtFunction>("FakeV4l2WrongSizeAt")(1);
    Fake<FakeV4l2OfferYuyvFunction>("FakeV4l2OfferYuyv")(0);
    ASSERT_TRUE(m_camera.Start({0, 0, -1}, m_reports.Callbacks()).ok);
    Allow(3);
    ASSERT_TRUE(m_reports.WaitForFrames(2));
    m_camera.Stop();

    EXPECT_EQ(Stats().served, 3);
    ASSERT_EQ(m_reports.frames.size(), 2u);
    // Delivered frames are numbered in delivery order, so the device's third frame is number 1.
    EXPECT_EQ(m_reports.frames[1].number, 1);
    ExpectJpegPattern(m_reports.frames[1], 2); // the device's third frame
    int warnings = 0;
    for (const std::string& line : m_reports.logs)
        warnings +=
            line.rfind("WARNING", 0) == 0 && line.find(Device().string()) != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

TEST_F(V4l2CameraTest, KeepsTheDevicesSizeWhenNoneIsAsked)
{
    // A size of -1 keeps the device's current size. That is 640 x 480 at first, then 320 x 240
    // once a start has set it, even after Stop.
    ASSERT_TRUE(m_camera.Start({0, -1, -1}, m_reports.Callbacks()).ok);
    EXPECT_EQ(m_camera.CurrentSize(), (VideoSize{640, 480}));
    ASSERT_TRUE(m_camera.Start({0, kSize320, -1}, m_reports.Callbacks()).ok);
    m_camera.Stop();

    ASSERT_TRUE(m_camera.Start({0, -1, -1}, m_reports.Callbacks()).ok);
    EXPECT_EQ(m_camera.CurrentSize(), (VideoSize{320, 240}));
}

TEST_F(V4l2CameraTest, SelectsTheRequestedInputAndReportsItsInterlacedFrames)
{
    // Input index 1 is the one the fake reports as interlaced.
    ASSERT_TRUE(m_camera.Start({0, kSize640, 1}, m_reports.Callbacks()).ok);
    EXPECT_EQ(Stats().input, 1);
    EXPECT_TRUE(m_camera.Interlaced());
    m_camera.Stop();

    ASSERT_TRUE(m_camera.Start({0, kSize640, 0}, m_reports.Callbacks()).ok);
    EXPECT_EQ(Stats().input, 0);
    EXPECT_FALSE(m_camera.Interlaced());
}

TEST_F(V4l2CameraTest, RefusesADeviceSizeOrInputItDoesNotHave)
{
    struct Case {
        CameraRequest request;
        std::string named;
    };
    // Messages count from one, so device index 1 reads as camera number 2. A size of -2, below the
    // -1 that means keep, is refused as well.
    const Case cases[] = {{{1, -1, -1}, "camera number 2"},
                          {{0, 3, -1}, "frame size number 4"},
                          {{0, -1, 2}, "input number 3"},
                          {{0, -2, -1}, "frame size"}};
    for (const Case& c : cases) {
        const common::Status status = m_camera.Start(c.request, m_reports.Callbacks());
        EXPECT_FALSE(status.ok);
        EXPECT_NE(status.message.find(c.named), std::string::npos) << status.message;
        EXPECT_FALSE(m_camera.Running());
        // A refused start must leave nothing of the device open.
        ExpectReleased();
    }
}

TEST_F(V4l2CameraTest, OffersIntegerAndOnOffControlsAndClampsWhatItSets)
{
    // With no stream there are no controls and nothing can be set.
    EXPECT_TRUE(m_camera.Controls().empty());
    EXPECT_FALSE(m_camera.SetControl(V4L2_CID_BRIGHTNESS, 1).ok);
    ASSERT_TRUE(m_camera.Start({0, kSize640, -1}, m_reports.Callbacks()).ok);

    // The read-only gain and the menu of mains frequencies are not offered.
    const std::vector<CameraControl> controls = m_camera.Controls();
    ASSERT_EQ(controls.size(), 3u);
    EXPECT_EQ(controls[0].name, "Brightness");
    EXPECT_EQ(controls[0].minimum, -64);
    EXPECT_EQ(controls[0].maximum, 64);
    EXPECT_EQ(controls[0].value, 0);
    EXPECT_FALSE(controls[0].boolean);
    EXPECT_EQ(controls[1].name, "Contrast");
    EXPECT_EQ(controls[1].step, 5);
    EXPECT_EQ(controls[1].defaultValue, 50);
    EXPECT_EQ(controls[2].name, "Gain, Automatic");
    EXPECT_TRUE(controls[2].boolean);
    EXPECT_EQ(controls[2].value, 1);

    // The device refuses values off its range or steps; the camera moves them onto both.
    struct Case {
        uint32_t id;
        int32_t asked;
        int32_t held;
    };
    // Brightness clamps to -64..64. Contrast moves onto its steps of 5: 52 goes to 50, 53 to 55
    // and 99 to 100. The on-off control takes any nonzero value as 1.
    const Case cases[] = {{V4L2_CID_BRIGHTNESS, 100, 64}, {V4L2_CID_BRIGHTNESS, -100, -64},
                          {V4L2_CID_BRIGHTNESS, 7, 7},    {V4L2_CID_CONTRAST, 52, 50},
                          {V4L2_CID_CONTRAST, 53, 55},    {V4L2_CID_CONTRAST, 99, 100},
                          {V4L2_CID_AUTOGAIN, 0, 0},      {V4L2_CID_AUTOGAIN, 5, 1}};
    for (const Case& c : cases) {
        EXPECT_TRUE(m_camera.SetControl(c.id, c.asked).ok) << c.id << " " << c.asked;
        EXPECT_EQ(Fake<FakeV4l2ControlValueFunction>("FakeV4l2ControlValue")(c.id), c.held)
            << c.id << " " << c.asked;
    }
    // Controls that are not offered cannot be set either.
    EXPECT_FALSE(m_camera.SetControl(V4L2_CID_POWER_LINE_FREQUENCY, 0).ok);
    EXPECT_FALSE(m_camera.SetControl(V4L2_CID_GAIN, 10).ok);
    // The list reads back the value the device now holds, the last brightness set.
    EXPECT_EQ(m_camera.Controls()[0].value, 7);
}

// How an unplugged device shows itself: its descriptor reports an error when waited on, or it
// reports a frame that then cannot be taken.
class V4l2CameraLossTest : public V4l2CameraTest, public ::testing::WithParamInterface<int> {};

TEST_P(V4l2CameraLossTest, AVanishingDeviceEndsTheStreamAndIsReportedOnce)
{
    ASSERT_TRUE(m_camera.Start({0, kSize640, -1}, m_reports.Callbacks()).ok);
    Allow(2);
    ASSERT_TRUE(m_reports.WaitForFrames(2));
    // Two frames come first, so the loss happens mid-stream.
    Fake<FakeV4l2VanishFunction>("FakeV4l2Vanish")(GetParam());
    ASSERT_TRUE(m_reports.WaitForLoss());
    EXPECT_FALSE(m_camera.Running());
    EXPECT_TRUE(m_camera.Controls().empty());

    // Stopping after a loss, and stopping twice, must neither fail nor report the loss again.
    m_camera.Stop();
    m_camera.Stop();
    EXPECT_EQ(m_reports.lost, 1);
    EXPECT_EQ(m_reports.frames.size(), 2u);
    ExpectReleased();
    // Gone from the list, though its file is still there.
    EXPECT_TRUE(m_camera.Devices().empty());
}

// Parameter 1 makes waiting on the descriptor fail, and 0 makes taking the frame fail.
INSTANTIATE_TEST_SUITE_P(Ways, V4l2CameraLossTest, ::testing::Values(1, 0),
                         [](const ::testing::TestParamInfo<int>& way) {
                             return way.param != 0 ? std::string("WaitFails")
                                                   : std::string("TakingFails");
                         });

TEST_F(V4l2CameraTest, StoppingFromACallbackEndsTheStreamWithoutWaitingForItself)
{
    CameraCallbacks callbacks = m_reports.Callbacks();
    auto frame = callbacks.frame;
    // Stop runs on the camera's own thread inside the frame callback, so it must end the stream
    // without waiting for that thread. No frame after the first may be delivered. The lambda
    // captures the local `frame` by reference, and that local lives until the test ends.
    callbacks.frame = [&](VideoFrame&& delivered) {
        m_camera.Stop();
        frame(std::move(delivered));
    };
    ASSERT_TRUE(m_camera.Start({0, kSize640, -1}, std::move(callbacks)).ok);
    Allow(5);
    ASSERT_TRUE(m_reports.WaitForFrames(1));
    EXPECT_FALSE(m_camera.Running());

    m_camera.Stop();
    EXPECT_EQ(m_reports.frames.size(), 1u);
    ExpectReleased();
}

TEST_F(V4l2CameraTest, DestroyingARunningCameraReleasesTheDevice)
{
    {
        V4l2Camera camera(m_temp / "dev");
        ASSERT_TRUE(camera.Start({0, kSize640, -1}, m_reports.Callbacks()).ok);
        // Frames are still flowing when the camera goes out of scope, so its destructor must end a
        // live stream.
        Allow(100);
        ASSERT_TRUE(m_reports.WaitForFrames(1));
    }
    ExpectReleased();
    m_camera.Stop(); // harmless when nothing runs
}

} // namespace
