/*
 * Tests the simulated turntable camera, which delivers frames on its own thread through the
 * CameraCallbacks frame function; FrameSink stores them under a mutex and wakes waiters through a
 * condition variable. In the fixture a StepPacer hands out frames one at a time, so NextFrame
 * allows exactly one frame and waits for it. The camera reads its pose from a SimulatedIoBoard, so
 * laser, lamp and turntable commands written to the board show in the next frame, and expected
 * laser columns come from RigLaserColumn at the same scaled settings and angle. Other tests run
 * unpaced at 1000 frames per second or with a pose source that throws.
 */
#include "scanner/rigsim/SimulatedCamera.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/ioboard/SimulatedIoBoard.h"
#include "tests/scanner/rigsim/StepPacer.h"

using namespace scanner;
using platform::BoardReport;
using platform::CameraCallbacks;
using platform::CameraRequest;
using platform::SimulatedIoBoard;
using platform::VideoFrame;
using platform::VideoSize;

namespace {

// Indices into the device's size list checked at 482: 640x480, 800x600, 1280x960, 320x240.
constexpr int kSize640 = 0;
constexpr int kSize800 = 1;
constexpr int kSize320 = 3;

// Keeps the frames the camera delivers.
class FrameSink {
public:
    // The callback captures this, so the sink must outlive any camera using it; notifying while
    // the frame is stored wakes WaitFor.
    CameraCallbacks Callbacks()
    {
        CameraCallbacks callbacks;
        callbacks.frame = [this](VideoFrame&& frame) {
            std::lock_guard lock(m_mutex);
            m_frames.push_back(std::move(frame));
            m_arrived.notify_all();
        };
        return callbacks;
    }
    // A guard against a hang, not a timing: frames arrive as soon as they are allowed.
    bool WaitFor(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        // Returns false once 60 seconds pass without count frames, which the callers turn into a
        // failed expectation.
        return m_arrived.wait_for(lock, std::chrono::seconds(60),
                                  [&] { return m_frames.size() >= count; });
    }
    std::size_t Count()
    {
        std::lock_guard lock(m_mutex);
        return m_frames.size();
    }
    // Returns a copy, so the caller keeps a valid frame while the camera's thread appends more.
    VideoFrame At(std::size_t i)
    {
        std::lock_guard lock(m_mutex);
        return m_frames.at(i);
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<VideoFrame> m_frames;
};

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    int Brightness() const { return red + green + blue; }
};

// Pixels are three bytes in blue, green, red order, so the bytes are read back reversed into Rgb.
Rgb PixelAt(const VideoFrame& frame, int32_t x, int32_t y)
{
    const uint8_t* p = frame.Row(y) + 3 * x;
    return {p[2], p[1], p[0]};
}

// Scans every pixel; a frame with laser and lamp off must stay at or below kRigBackgroundMax
// everywhere.
int MaxBrightness(const VideoFrame& frame)
{
    int brightest = 0;
    for (int32_t y = 0; y < frame.height; ++y)
        for (int32_t x = 0; x < frame.width; ++x)
            brightest = std::max(brightest, PixelAt(frame, x, y).Brightness());
    return brightest;
}

class SimulatedCameraTest : public ::testing::Test {
protected:
    // The pacer is handed over by pointer, so the camera waits on it for each frame; the camera is
    // built over the pose of the already opened board.
    void SetUp() override
    {
        board.FindDevices();
        SimulatedCameraSetup setup;
        setup.scene = Scene();
        setup.pacer = &pacer;
        camera = std::make_unique<SimulatedCamera>(PoseOfBoard(board), setup);
    }

    // The object stands off the turntable axis, so its laser line moves as the table turns.
    static RigSettings Scene()
    {
        RigSettings scene;
        scene.offsetX = 20;
        return scene;
    }

    void StartAt(int size)
    {
        // The refusal messages at 639 show the request fields are device, size index and input.
        ASSERT_TRUE(camera->Start(CameraRequest{0, size, -1}, sink.Callbacks()).ok);
    }

    VideoFrame NextFrame()
    {
        // The count is read before allowing a frame, so At(count) is exactly the frame this call
        // released.
        const std::size_t count = sink.Count();
        pacer.Allow(1);
        EXPECT_TRUE(sink.WaitFor(count + 1));
        return sink.At(count);
    }

    // Asserts the board accepted the report, ending the test at once if not.
    void Send(const BoardReport& command) { ASSERT_TRUE(board.WriteDevice(0, command).ok); }
    void SetLaser(bool on) { Send({0x01, static_cast<uint8_t>(on ? 0x08 : 0x00)}); }
    void SetLamp(bool on) { Send({0x02, static_cast<uint8_t>(on ? 0x20 : 0x00)}); }

    // Motor pulses of 0.9 degrees, clockwise for a positive count; the step command rewrites the
    // laser line, so each keeps the laser as it is.
    void Turn(int pulses)
    {
        // 100 pulses give the 90 degrees used at 524; one step report is sent per pulse.
        const auto laser = static_cast<uint8_t>(board.LaserOn() ? 0x08 : 0x00);
        const auto clockwise = static_cast<uint8_t>(pulses > 0 ? 0x01 : 0x00);
        for (int i = 0; i < std::abs(pulses); ++i)
            Send({0x0B, static_cast<uint8_t>(laser | clockwise), 0x00, 0x01, 0xFF});
    }

    // Scales the scene for a frame size as SimulatedRigSettings is tested to do at 731.
    RigSettings RigAt(VideoSize size) const { return SimulatedRigSettings(Scene(), size); }

    int32_t ExpectedColumn(const RigSettings& rig, int32_t row) const
    {
        // Converts the board's current angle to a frame index and rounds the line's column on that
        // row to the nearest pixel; -1 when the line misses the row.
        const std::optional<double> column =
            RigLaserColumn(rig, SimulatedFrameIndex(board.TurntableAngle()), row);
        return column ? static_cast<int32_t>(std::lround(*column)) : -1;
    }

    SimulatedIoBoard board;
    StepPacer pacer;
    FrameSink sink;
    std::unique_ptr<SimulatedCamera> camera; // last: stops before the others go
};

TEST_F(SimulatedCameraTest, OffersOneDeviceWithItsSizesAndInput)
{
    const std::vector<platform::CameraDevice> devices = camera->Devices();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].name, "Simulated Turntable Camera");
    EXPECT_EQ(devices[0].path, "");
    EXPECT_EQ(devices[0].sizes,
              (std::vector<VideoSize>{{640, 480}, {800, 600}, {1280, 960}, {320, 240}}));
    EXPECT_EQ(devices[0].inputs, std::vector<std::string>{"Simulated"});
    EXPECT_FALSE(camera->Running());
    EXPECT_EQ(camera->CurrentSize(), VideoSize{});
    EXPECT_EQ(camera->DeviceName(), "");
}

TEST_F(SimulatedCameraTest, FramesHaveTheRequestedSizeAndCountUp)
{
    StartAt(kSize800);
    EXPECT_TRUE(camera->Running());
    EXPECT_EQ(camera->CurrentSize(), (VideoSize{800, 600}));
    EXPECT_EQ(camera->DeviceName(), "Simulated Turntable Camera");
    EXPECT_FALSE(camera->Interlaced());
    for (int64_t n = 0; n < 3; ++n) {
        const VideoFrame frame = NextFrame();
        EXPECT_EQ(frame.width, 800);
        EXPECT_EQ(frame.height, 600);
        EXPECT_EQ(frame.pixels.size(), 800u * 600u * 3u);
        EXPECT_EQ(frame.number, n);
        EXPECT_DOUBLE_EQ(frame.seconds, n / 30.0);
    }
}

TEST_F(SimulatedCameraTest, LaserLineOnlyWhileTheLaserIsOnAndWhereTheTurntablePutsIt)
{
    StartAt(kSize640);
    const RigSettings rig = RigAt({640, 480});
    const int32_t middle = (rig.topRow + rig.bottomRow) / 2;

    EXPECT_LE(MaxBrightness(NextFrame()), kRigBackgroundMax) << "laser and lamp off: dark";

    SetLaser(true);
    VideoFrame frame = NextFrame();
    const int32_t before = ExpectedColumn(rig, middle);
    for (int32_t row = rig.topRow; row <= rig.bottomRow; row += 20) {
        const Rgb p = PixelAt(frame, ExpectedColumn(rig, row), row);
        EXPECT_GT(p.red, 200) << row;
        EXPECT_GT(p.red, p.green + p.blue) << row;
    }

    Turn(100); // 90 degrees
    frame = NextFrame();
    const int32_t after = ExpectedColumn(rig, middle);
    // The line must move more than two half-widths plus margin, so the old and new line areas
    // cannot overlap and the dark check at the old column is meaningful.
    ASSERT_GT(std::abs(after - before), 2 * (rig.lineHalfWidth + 1));
    EXPECT_GT(PixelAt(frame, after, middle).red, 200);
    EXPECT_LE(PixelAt(frame, before, middle).Brightness(), kRigBackgroundMax);

    SetLaser(false);
    frame = NextFrame();
    EXPECT_LE(PixelAt(frame, after, middle).Brightness(), kRigBackgroundMax);
    EXPECT_LE(MaxBrightness(frame), kRigBackgroundMax);
}

TEST_F(SimulatedCameraTest, LampLightsTheObjectAndTheLaserAddsItsLineOverIt)
{
    StartAt(kSize320);
    const RigSettings rig = RigAt({320, 240});
    const int32_t middle = (rig.topRow + rig.bottomRow) / 2;
    SetLamp(true);
    const VideoFrame lit = NextFrame();
    const int32_t column = ExpectedColumn(rig, middle);
    // Lamp-lit surface is at least 40 in each colour; the dark frame stays at or below 24.
    EXPECT_GE(PixelAt(lit, column, middle).Brightness(), 120);
    // Red below 250 shows no line is drawn, while the laser line later gives exactly 255 there.
    EXPECT_LT(PixelAt(lit, column, middle).red, 250) << "no laser line while the laser is off";

    SetLaser(true);
    const VideoFrame both = NextFrame();
    EXPECT_EQ(PixelAt(both, column, middle).red, 255);
    // Everything away from the line is the lit picture unchanged.
    for (int32_t y = 0; y < rig.height; ++y) {
        const int32_t lineAt = ExpectedColumn(rig, y);
        for (int32_t x = 0; x < rig.width; ++x) {
            // Skips pixels within lineHalfWidth + 1 of the line on that row; rows the line misses
            // (-1) are compared whole.
            if (lineAt >= 0 && std::abs(x - lineAt) <= rig.lineHalfWidth + 1)
                continue;
            const Rgb a = PixelAt(both, x, y);
            const Rgb b = PixelAt(lit, x, y);
            ASSERT_TRUE(a.red == b.red && a.green == b.green && a.blue == b.blue) << x << "," << y;
        }
    }
}

TEST_F(SimulatedCameraTest, TurningTheBoardTurnsTheObject)
{
    StartAt(kSize320);
    SetLamp(true);
    const VideoFrame start = NextFrame();
    Turn(100);
    const VideoFrame turned = NextFrame();
    EXPECT_NE(turned.pixels, start.pixels);
    Turn(-100);
    const VideoFrame back = NextFrame();
    // Turning back restores the same bytes, so the picture depends on the angle and not on the
    // frame number or time.
    EXPECT_EQ(back.pixels, start.pixels);
}

TEST_F(SimulatedCameraTest, StopIsSynchronousAndAStartAtAnotherSizeCountsAfresh)
{
    StartAt(kSize640);
    EXPECT_EQ(NextFrame().number, 0);
    // The camera's thread now waits for its next frame; Stop must end that wait.
    camera->Stop();
    EXPECT_FALSE(camera->Running());
    EXPECT_EQ(camera->CurrentSize(), VideoSize{});
    // Were the thread still streaming, these allowed frames would arrive; the count stays at one.
    pacer.Allow(3);
    EXPECT_EQ(sink.Count(), 1u) << "no frame after Stop";

    StartAt(kSize320);
    EXPECT_EQ(camera->CurrentSize(), (VideoSize{320, 240}));
    const VideoFrame frame = NextFrame();
    EXPECT_EQ(frame.width, 320);
    EXPECT_EQ(frame.height, 240);
    EXPECT_EQ(frame.number, 0);
    camera.reset(); // the destructor stops a running camera
    EXPECT_EQ(sink.Count(), 2u);
}

TEST_F(SimulatedCameraTest, AFrameCallbackMayStopTheCameraButNotRestartIt)
{
    common::Status restart;
    CameraCallbacks callbacks = sink.Callbacks();
    // The sink's frame function is copied into keep before callbacks.frame is replaced, so each
    // frame still reaches the sink after the restart attempt.
    callbacks.frame = [&, keep = callbacks.frame](VideoFrame&& frame) {
        // Runs on the camera's own thread, where Start is refused with a status; Stop there ends
        // the stream without waiting for the thread.
        restart = camera->Start(CameraRequest{0, kSize320, -1}, {});
        camera->Stop();
        keep(std::move(frame));
    };
    ASSERT_TRUE(camera->Start(CameraRequest{0, kSize320, -1}, callbacks).ok);
    NextFrame();
    EXPECT_FALSE(restart.ok);
    EXPECT_EQ(restart.message,
              "The Simulated Turntable Camera cannot be restarted from its own frame delivery.");
    EXPECT_FALSE(camera->Running());
    EXPECT_EQ(camera->CurrentSize(), VideoSize{});
    // Two more allowed frames still produce nothing after the callback's Stop.
    pacer.Allow(2);
    camera->Stop(); // joins the thread the callback could not
    EXPECT_EQ(sink.Count(), 1u);
    StartAt(kSize640);
    EXPECT_EQ(NextFrame().width, 640);
}

TEST_F(SimulatedCameraTest, StartingARunningCameraRestartsIt)
{
    StartAt(kSize640);
    EXPECT_EQ(NextFrame().number, 0);
    // Starting again stops the old stream; the new one runs at the new size and numbers frames
    // from 0.
    StartAt(kSize320);
    const VideoFrame frame = NextFrame();
    EXPECT_EQ(frame.width, 320);
    EXPECT_EQ(frame.number, 0);
}

struct BadRequest {
    CameraRequest request;
    const char* message;
};

TEST_F(SimulatedCameraTest, RefusesDevicesSizesAndInputsItDoesNotHave)
{
    const std::vector<BadRequest> cases{
        {{1, -1, -1}, "There is no camera 1: only the Simulated Turntable Camera is present."},
        {{0, 4, -1}, "The Simulated Turntable Camera has no frame size 4."},
        {{0, -2, -1}, "The Simulated Turntable Camera has no frame size -2."},
        {{0, 0, 1}, "The Simulated Turntable Camera has no input 1."},
    };
    // Each refused Start leaves the camera stopped; a size index of -2 is refused like one past
    // the end.
    for (const BadRequest& c : cases) {
        const common::Status status = camera->Start(c.request, sink.Callbacks());
        EXPECT_FALSE(status.ok);
        EXPECT_EQ(status.message, c.message);
        EXPECT_FALSE(camera->Running());
    }
}

TEST_F(SimulatedCameraTest, HasNoSettings)
{
    StartAt(kSize320);
    EXPECT_TRUE(camera->Controls().empty());
    const common::Status status = camera->SetControl(1, 5);
    EXPECT_FALSE(status.ok);
    EXPECT_EQ(status.message, "The Simulated Turntable Camera has no setting 1.");
}

TEST(SimulatedCamera, StreamsOnTheSteadyClock)
{
    SimulatedCameraSetup setup;
    setup.framesPerSecond = 1000.0;
    // No pose source and no pacer: the camera paces itself by the steady clock.
    SimulatedCamera camera(nullptr, setup);
    FrameSink sink;
    ASSERT_TRUE(camera.Start(CameraRequest{0, kSize320, 0}, sink.Callbacks()).ok);
    EXPECT_TRUE(sink.WaitFor(3));
    camera.Stop();
    const std::size_t count = sink.Count();
    // The last frame's number equals the count minus one, so frames are numbered without gaps.
    EXPECT_EQ(sink.At(count - 1).number, static_cast<int64_t>(count - 1));
}

// The board's owner turns the table and switches the lamp while the camera's thread reads them:
// a thread sanitizer build reports any unguarded access.
TEST(SimulatedCamera, FilmsTheBoardWhileItsOwnerDrivesIt)
{
    SimulatedIoBoard board;
    board.FindDevices();
    SimulatedCameraSetup setup;
    setup.framesPerSecond = 1000.0;
    SimulatedCamera camera(PoseOfBoard(board), setup);
    FrameSink sink;
    ASSERT_TRUE(camera.Start(CameraRequest{0, kSize320, 0}, sink.Callbacks()).ok);
    // 400 step reports of 0.9 degrees give a full turn; 0x09 combines the laser and clockwise
    // values used by Turn, and the lamp toggles each round.
    for (int i = 0; i < 400; ++i) {
        ASSERT_TRUE(board.WriteDevice(0, {0x0B, 0x09, 0x00, 0x01, 0xFF}).ok);
        ASSERT_TRUE(board.WriteDevice(0, {0x02, static_cast<uint8_t>(i % 2 ? 0x20 : 0)}).ok);
    }
    // Waiting for two more frames makes the camera read the board after all the commands before
    // the angle is checked.
    EXPECT_TRUE(sink.WaitFor(sink.Count() + 2));
    camera.Stop();
    EXPECT_NEAR(board.TurntableAngle(), 360.0, 1e-9);
}

TEST(SimulatedCamera, AFailingFrameEndsTheStreamWithAnErrorInsteadOfTheProgram)
{
    // The pose function throws on the first frame; the camera catches it on its thread and reports
    // it once through log at Error severity instead of ending the program.
    SimulatedCamera camera([]() -> TurntablePose { throw std::runtime_error("no pose"); });
    std::promise<std::string> logged;
    CameraCallbacks callbacks;
    callbacks.log = [&](platform::VideoLogSeverity severity, const std::string& text) {
        EXPECT_EQ(severity, platform::VideoLogSeverity::Error);
        logged.set_value(text);
    };
    ASSERT_TRUE(camera.Start(CameraRequest{0, kSize320, 0}, callbacks).ok);
    // Blocks until the camera's thread has logged, then checks the text combines the camera name
    // with the exception's message.
    EXPECT_EQ(logged.get_future().get(), "The Simulated Turntable Camera stopped: no pose");
    camera.Stop();
    EXPECT_FALSE(camera.Running());
}

TEST(SteadyFramePacer, InterruptEndsAWaitUntilRestarted)
{
    SteadyFramePacer pacer;
    // Interrupt makes WaitUntil return false at once, even for a target an hour away; after
    // Restart a target of 0 is already past, so it returns true.
    pacer.Restart();
    pacer.Interrupt();
    EXPECT_FALSE(pacer.WaitUntil(3600.0));
    pacer.Restart();
    EXPECT_TRUE(pacer.WaitUntil(0.0));
    EXPECT_GE(pacer.Now(), 0.0);
}

TEST(SimulatedFrameIndex, MapsTenthsOfADegreeOntoOneTurn)
{
    // Degrees map to tenths rounded to the nearest, wrapped into 0 to 3599: 359.99 rounds to 3600
    // and wraps to 0, -0.1 wraps to 3599, 450 wraps to 900.
    const std::vector<std::pair<double, int32_t>> cases{
        {0.0, 0},    {0.1, 1},     {90.0, 900},   {359.9, 3599},
        {359.99, 0}, {-0.1, 3599}, {-90.0, 2700}, {450.0, 900},
    };
    for (const auto& [degrees, index] : cases)
        EXPECT_EQ(SimulatedFrameIndex(degrees), index) << degrees;
}

TEST(SimulatedRigSettings, ScalesTheSceneWithTheFrame)
{
    RigSettings scene;
    scene.offsetX = 20;
    // At 320x240 the scene comes back unscaled; at 640x480 every pixel measure doubles, so offsetX
    // 20 becomes 40.
    const RigSettings same = SimulatedRigSettings(scene, {320, 240});
    EXPECT_EQ(same.centerMark, scene.centerMark);
    EXPECT_EQ(same.frames, kSimulatedFramesPerTurn);
    const RigSettings big = SimulatedRigSettings(scene, {640, 480});
    EXPECT_EQ(big.width, 640);
    EXPECT_EQ(big.height, 480);
    EXPECT_EQ(big.centerMark, 2 * scene.centerMark);
    EXPECT_EQ(big.topRow, 2 * scene.topRow);
    EXPECT_EQ(big.bottomRow, 2 * scene.bottomRow);
    EXPECT_DOUBLE_EQ(big.baseRadius, 2 * scene.baseRadius);
    EXPECT_DOUBLE_EQ(big.offsetX, 40.0);
    // The line sits at the same place relative to the frame at either size.
    EXPECT_NEAR(*RigLaserColumn(big, 0, 2 * 120) / 2, *RigLaserColumn(same, 0, 120), 0.5);
}

} // namespace
