#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/video/CameraSource.h"
#include "scanner/rigsim/SyntheticRig.h"

namespace platform {
class SimulatedIoBoard;
}

namespace scanner {

// Where the simulated rig stands when the camera takes a frame.
struct TurntablePose {
    double angle = 0.0; // degrees, clockwise positive, not wrapped
    bool laserOn = false;
    bool lampOn = false;
};

// Asked once a frame, from the camera's own thread, so it must be safe to call from there.
using TurntablePoseSource = std::function<TurntablePose()>;

// The pose of a simulated board's turntable, laser and lamp. The board must outlive every
// camera streaming from the source.
TurntablePoseSource PoseOfBoard(const platform::SimulatedIoBoard& board);

// How the camera's thread waits for the moment of each frame. Tests pass one that lets frames
// out one at a time, so they never wait in real time.
class FramePacer {
public:
    virtual ~FramePacer() = default;
    // Streaming starts: the clock starts at 0 and an earlier Interrupt() is forgotten.
    virtual void Restart() = 0;
    // Seconds since Restart().
    virtual double Now() = 0;
    // Waits until `seconds` after Restart(); false when Interrupt() ended or ends the wait.
    virtual bool WaitUntil(double seconds) = 0;
    // Ends the current wait and every later one until Restart(). Called from another thread.
    virtual void Interrupt() = 0;
};

// The real pacer: the monotonic clock, a wait that Interrupt() cuts short.
class SteadyFramePacer : public FramePacer {
public:
    void Restart() override;
    double Now() override;
    bool WaitUntil(double seconds) override;
    void Interrupt() override;

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    bool m_interrupted = false;
};

// Frames per turntable revolution the camera tells apart: a tenth of a degree.
inline constexpr int32_t kSimulatedFramesPerTurn = 3600;

// How the simulated camera is built.
struct SimulatedCameraSetup {
    // The scene as drawn in a 320 x 240 frame; its columns, rows and radii scale with the frame
    // size streamed. Its width, height and frames are the camera's own.
    RigSettings scene;
    double framesPerSecond = 30.0;
    FramePacer* pacer = nullptr; // null: the camera's own SteadyFramePacer
};

// The scene's settings for a frame of `size` (see SimulatedCameraSetup::scene).
RigSettings SimulatedRigSettings(const RigSettings& scene, platform::VideoSize size);

// The renderer's frame index showing the turntable at `degrees`, in 0..kSimulatedFramesPerTurn-1.
int32_t SimulatedFrameIndex(double degrees);

// What the camera sees at a pose: the lit object while the lamp is on, the laser line while the
// laser is on (over the lit object when both are), a dark frame with neither.
platform::VideoFrame RenderSimulatedFrame(const RigSettings& rig, const TurntablePose& pose);

// A camera without hardware: one device that films the simulated turntable at the pose its
// source reports, at a chosen frame rate, on a thread of its own.
//
// Start, Stop and the queries belong to the owner's thread. Stop may also be called from a frame
// callback: no frame follows then, and the thread is joined by the next call from outside.
class SimulatedCamera : public platform::CameraSource {
public:
    explicit SimulatedCamera(TurntablePoseSource pose, SimulatedCameraSetup setup = {});
    ~SimulatedCamera() override;
    SimulatedCamera(const SimulatedCamera&) = delete;
    SimulatedCamera& operator=(const SimulatedCamera&) = delete;

    std::vector<platform::CameraDevice> Devices() override;
    common::Status Start(const platform::CameraRequest& request,
                         platform::CameraCallbacks callbacks) override;
    void Stop() override;
    bool Running() const override;
    platform::VideoSize CurrentSize() const override;
    bool Interlaced() const override;
    std::string DeviceName() const override;
    // The simulated camera has no settings: the list is empty and every change fails.
    std::vector<platform::CameraControl> Controls() override;
    common::Status SetControl(uint32_t id, int32_t value) override;

private:
    bool OnOwnThread() const;
    void Stream(RigSettings rig, platform::CameraCallbacks callbacks);
    void DeliverFrames(const RigSettings& rig, const platform::CameraCallbacks& callbacks);

    TurntablePoseSource m_pose;
    SimulatedCameraSetup m_setup;
    std::unique_ptr<SteadyFramePacer> m_ownPacer;
    FramePacer* m_pacer = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    platform::VideoSize m_size; // of the last stream started; written by Start only
};

} // namespace scanner
