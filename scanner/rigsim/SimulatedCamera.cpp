/*
 * Renders the simulated rig's frames on a thread of the camera's own, at a steady rate. Start
 * checks the request, scales the scene to the chosen size with SimulatedRigSettings, restarts the
 * pacer and starts Stream, which runs DeliverFrames until the pacer is interrupted or m_stopping
 * is set. Each frame asks the pose source for the angle, laser and lamp, and RenderRig picks the
 * texture, laser or dark rendering from them. Stop sets m_stopping and interrupts the pacer, then
 * joins the thread unless it is called from that thread, when a later Start, Stop or the
 * destructor joins it.
 */
#include "scanner/rigsim/SimulatedCamera.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "platform/ioboard/SimulatedIoBoard.h"

using namespace common;
using platform::CameraCallbacks;
using platform::CameraControl;
using platform::CameraDevice;
using platform::CameraRequest;
using platform::VideoFrame;
using platform::VideoSize;

namespace scanner {

namespace {

constexpr const char* kDeviceName = "Simulated Turntable Camera";
constexpr const char* kInputName = "Simulated";
constexpr double kDefaultFramesPerSecond = 30.0;

// The frame size the scene's settings are drawn for.
constexpr double kSceneWidth = 320.0;
constexpr double kSceneHeight = 240.0;

// The first size is the one a request without a size gets; the last is the renderer's own.
const std::vector<VideoSize> kSizes{{640, 480}, {800, 600}, {1280, 960}, {320, 240}};

// Rounds to the nearest whole value, halves away from zero: 5 at scale 1.5 gives 7.5, then 8.
int32_t Scaled(int32_t value, double scale)
{
    return static_cast<int32_t>(std::lround(value * scale));
}

uint8_t AddSaturated(uint8_t a, uint8_t b)
{
    // The sum is taken as int, so it can pass 255 before the clamp: 200 + 100 gives 300, kept at
    // 255.
    return static_cast<uint8_t>(std::min(255, a + b));
}

// The laser adds its light to what the lamp shows.
void AddLaserLine(const RigSettings& rig, int32_t index, RigImage& image)
{
    for (int32_t y = 0; y < rig.height; ++y) {
        uint8_t* row = image.Row(y);
        for (const RigLinePixel& p : RigLinePixels(rig, index, y)) {
            // Three bytes a pixel, in blue, green, red order, as the writes below assume.
            uint8_t* px = row + static_cast<std::size_t>(p.column) * 3u;
            px[0] = AddSaturated(px[0], p.blue);
            px[1] = AddSaturated(px[1], p.green);
            px[2] = AddSaturated(px[2], p.red);
        }
    }
}

RigImage RenderRig(const RigSettings& rig, const TurntablePose& pose)
{
    const int32_t index = SimulatedFrameIndex(pose.angle);
    if (pose.lampOn) {
        RigImage image = RenderTextureFrame(rig, index);
        if (pose.laserOn)
            AddLaserLine(rig, index, image);
        return image;
    }
    if (pose.laserOn)
        return RenderLaserFrame(rig, index);
    // The laser frame's faint background alone: a line of zero brightness draws nothing.
    RigSettings dark = rig;
    // Only the copy is changed; the caller's settings keep their line brightness.
    dark.linePeak = 0;
    return RenderLaserFrame(dark, index);
}

} // namespace

TurntablePoseSource PoseOfBoard(const platform::SimulatedIoBoard& board)
{
    // Holds the board by reference, so each call reads the board's state at that moment.
    return [&board] {
        return TurntablePose{board.TurntableAngle(), board.LaserOn(), board.LampOn()};
    };
}

void SteadyFramePacer::Restart()
{
    std::lock_guard lock(m_mutex);
    m_start = std::chrono::steady_clock::now();
    m_interrupted = false;
}

double SteadyFramePacer::Now()
{
    std::lock_guard lock(m_mutex);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
}

bool SteadyFramePacer::WaitUntil(double seconds)
{
    std::unique_lock lock(m_mutex);
    const auto due = m_start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                   std::chrono::duration<double>(seconds));
    // The predicate makes the wait end early on Interrupt() and return false; a due time already
    // past returns true at once, unless an interrupt is pending.
    return !m_wake.wait_until(lock, due, [this] { return m_interrupted; });
}

void SteadyFramePacer::Interrupt()
{
    {
        std::lock_guard lock(m_mutex);
        m_interrupted = true;
    }
    // Notified after the lock is released, so the woken thread need not block on the mutex
    // straight away.
    m_wake.notify_all();
}

RigSettings SimulatedRigSettings(const RigSettings& scene, VideoSize size)
{
    // A 640 x 480 stream gives sx = sy = 2, so a centre mark of 160 becomes 320.
    const double sx = size.width / kSceneWidth;
    const double sy = size.height / kSceneHeight;
    RigSettings rig = scene;
    rig.width = size.width;
    rig.height = size.height;
    rig.frames = kSimulatedFramesPerTurn;
    rig.centerMark = Scaled(scene.centerMark, sx);
    rig.topRow = Scaled(scene.topRow, sy);
    rig.bottomRow = Scaled(scene.bottomRow, sy);
    rig.baseRadius = scene.baseRadius * sx;
    rig.waveAmplitude = scene.waveAmplitude * sx;
    rig.wavePeriod = scene.wavePeriod * sy;
    rig.offsetX = scene.offsetX * sx;
    rig.offsetZ = scene.offsetZ * sx;
    // Kept at least 1 so a small frame still has a line to draw.
    rig.lineHalfWidth = std::max(1, Scaled(scene.lineHalfWidth, sx));
    rig.speckleSpacing = Scaled(scene.speckleSpacing, sy);
    return rig;
}

int32_t SimulatedFrameIndex(double degrees)
{
    const double turns = degrees / 360.0;
    // For -90 degrees: turns is -0.25, its floor -1, so fraction is 0.75 and the index 2700.
    const double fraction = turns - std::floor(turns); // 0 <= fraction < 1, also below zero
    const auto index = static_cast<int32_t>(std::lround(fraction * kSimulatedFramesPerTurn));
    // 359.99999 degrees rounds to 3600, which wraps to index 0.
    return index % kSimulatedFramesPerTurn; // a hair below a full turn rounds up to it
}

VideoFrame RenderSimulatedFrame(const RigSettings& rig, const TurntablePose& pose)
{
    VideoFrame frame;
    // Only the bitmap part is set; DeliverFrames fills in the number and time.
    static_cast<common::FrameBitmap&>(frame) = RenderRig(rig, pose);
    return frame;
}

SimulatedCamera::SimulatedCamera(TurntablePoseSource pose, SimulatedCameraSetup setup)
    : m_pose(std::move(pose)), m_setup(std::move(setup))
{
    // Written negated so that NaN, like zero or a negative rate, takes the default.
    if (!(m_setup.framesPerSecond > 0.0))
        m_setup.framesPerSecond = kDefaultFramesPerSecond;
    if (!m_pose)
        m_pose = [] { return TurntablePose{}; };
    // A pacer from the setup is not owned and must outlive the camera; only the fallback one is.
    m_pacer = m_setup.pacer;
    if (!m_pacer) {
        m_ownPacer = std::make_unique<SteadyFramePacer>();
        m_pacer = m_ownPacer.get();
    }
}

SimulatedCamera::~SimulatedCamera()
{
    Stop();
}

std::vector<CameraDevice> SimulatedCamera::Devices()
{
    return {CameraDevice{kDeviceName, "", kSizes, {kInputName}}};
}

bool SimulatedCamera::OnOwnThread() const
{
    // With no thread running the id is that of no thread, so this is false on every thread.
    return std::this_thread::get_id() == m_thread.get_id();
}

Status SimulatedCamera::Start(const CameraRequest& request, CameraCallbacks callbacks)
{
    const std::string name = kDeviceName;
    // The thread delivering a frame cannot wait for itself to end.
    if (m_thread.joinable() && OnOwnThread())
        return Status::Fail("The " + name + " cannot be restarted from its own frame delivery.");
    // Stopping first means a request that fails the checks below still leaves no stream running.
    Stop();
    if (request.device != 0)
        return Status::Fail("There is no camera " + std::to_string(request.device) + ": only the " +
                            name + " is present.");
    const int sizeCount = static_cast<int>(kSizes.size());
    // -1 means no size was chosen; the max below then picks the first size.
    if (request.size < -1 || request.size >= sizeCount)
        return Status::Fail("The " + name + " has no frame size " + std::to_string(request.size) +
                            ".");
    if (request.input < -1 || request.input > 0)
        return Status::Fail("The " + name + " has no input " + std::to_string(request.input) + ".");
    const VideoSize size = kSizes[static_cast<std::size_t>(std::max(request.size, 0))];
    // Both are reset before the thread starts, so an Interrupt from the last Stop cannot end the
    // first wait.
    m_stopping = false;
    m_pacer->Restart();
    m_size = size;
    try {
        // The thread gets its own copy of the scaled settings and the callbacks; creating it may
        // throw, which fails Start.
        m_thread = std::thread(&SimulatedCamera::Stream, this,
                               SimulatedRigSettings(m_setup.scene, size), std::move(callbacks));
    } catch (const std::exception& e) {
        return Status::Fail("Cannot start the " + name + ": " + e.what());
    }
    return Status::Ok();
}

void SimulatedCamera::Stream(RigSettings rig, CameraCallbacks callbacks)
{
    // An exception leaving the thread would end the program: it ends the stream instead.
    try {
        DeliverFrames(rig, callbacks);
    } catch (const std::exception& e) {
        // Running() reads false from now on, though the thread stays joinable until joined.
        m_stopping = true; // no longer running; the owner's next call joins the thread
        if (callbacks.log)
            callbacks.log(platform::VideoLogSeverity::Error,
                          std::string("The ") + kDeviceName + " stopped: " + e.what());
    }
}

void SimulatedCamera::DeliverFrames(const RigSettings& rig, const CameraCallbacks& callbacks)
{
    // At 30 frames a second the period is 1/30 s. Frame 0 is due at once; if its callback returns
    // at 0.1 s, the next is due at 0.1 s rather than at 1/30 s.
    const double period = 1.0 / m_setup.framesPerSecond;
    double due = 0.0;
    // The stop flag is checked after each wait too, as Stop may come while no wait is under way.
    for (int64_t number = 0; m_pacer->WaitUntil(due) && !m_stopping; ++number) {
        VideoFrame frame = RenderSimulatedFrame(rig, m_pose());
        frame.number = number;
        frame.seconds = due;
        if (callbacks.frame)
            callbacks.frame(std::move(frame));
        // A late frame moves the schedule on rather than letting frames pile up in a burst.
        due = std::max(due + period, m_pacer->Now());
    }
}

void SimulatedCamera::Stop()
{
    if (!m_thread.joinable())
        return;
    // Set before the interrupt so that a frame already rendering is the last one delivered.
    m_stopping = true;
    m_pacer->Interrupt();
    // From a frame callback the thread cannot wait for itself: it ends as the callback returns,
    // and the next Start, Stop from outside or the destructor joins it.
    if (OnOwnThread())
        return;
    m_thread.join();
}

bool SimulatedCamera::Running() const
{
    // False after Stop from a frame callback or after the stream failed, though the thread still
    // waits to be joined.
    return m_thread.joinable() && !m_stopping;
}

VideoSize SimulatedCamera::CurrentSize() const
{
    return Running() ? m_size : VideoSize{};
}

bool SimulatedCamera::Interlaced() const
{
    return false;
}

std::string SimulatedCamera::DeviceName() const
{
    return Running() ? kDeviceName : "";
}

std::vector<CameraControl> SimulatedCamera::Controls()
{
    return {};
}

Status SimulatedCamera::SetControl(uint32_t id, int32_t)
{
    // The value is never used; every id fails.
    return Status::Fail(std::string("The ") + kDeviceName + " has no setting " +
                        std::to_string(id) + ".");
}

} // namespace scanner
