#include "scanner/rigsim/SimulatedScanSession.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "platform/ioboard/SimulatedIoBoard.h"
#include "scanner/acquisition/compute/msrRecordMapsPM.h"
#include "scanner/acquisition/msrScannerCore.h"
#include "scanner/acquisition/shell/msrFrameStore.h"
#include "scanner/rigsim/SimulatedCamera.h"

using namespace common;

namespace scanner {

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

FrameBitmap ToBitmap(platform::VideoFrame&& frame)
{
    FrameBitmap bitmap;
    bitmap.width = frame.width;
    bitmap.height = frame.height;
    bitmap.pixels = std::move(frame.pixels);
    return bitmap;
}

// Answers Yes to the questions that let a session go on and, when asked to, to the offer of the
// 3D preview; No to the others; and keeps every text.
class ScriptedSink : public MessageSink {
public:
    void ShowMessage(const std::string& text, MessageIcon) override { texts.push_back(text); }
    MessageAnswer AskYesNo(const std::string& text) override
    {
        texts.push_back(text);
        const bool yes = text.find("Proceed") != std::string::npos ||
                         (preview && text == "Display Raw 3D Model Build of Scan?");
        return yes ? MessageAnswer::Yes : MessageAnswer::No;
    }
    MessageAnswer AskYesNoCancel(const std::string& text) override { return AskYesNo(text); }

    std::vector<std::string> texts;
    bool preview = false;
};

// The longest stretch the thread running the session went without a chance to handle a window
// event. It has one at each pump of the event queue and all the time it rests in the event loop
// (waiting for the next camera frame, or in a wait that lets events run).
class StallMeter {
public:
    // Measuring starts now, with the thread at work.
    void Start()
    {
        m_measuring = true;
        m_resting = false;
        m_lastChance = Clock::now();
    }
    // Measuring ends now.
    void End()
    {
        Rest();
        m_measuring = false;
    }
    // The thread handles the events waiting now.
    void Pump()
    {
        Rest();
        Work();
    }
    // The thread rests in the event loop from now on, ready for any event...
    void Rest()
    {
        if (!m_measuring || m_resting)
            return;
        m_longestMs = std::max(m_longestMs, MsSince(m_lastChance));
        m_resting = true;
    }
    // ...until now.
    void Work()
    {
        if (!m_measuring || !m_resting)
            return;
        m_resting = false;
        m_lastChance = Clock::now();
    }
    double LongestMs() const { return m_longestMs; }

private:
    bool m_measuring = false;
    bool m_resting = false;
    Clock::time_point m_lastChance;
    double m_longestMs = 0.0;
};

// The rig's clock as the program's runs it: real time, and waits during which the thread
// handles the window's events (here it has none, so it rests).
class RealRigClock : public RigClock {
public:
    explicit RealRigClock(StallMeter& meter) : m_meter(meter) {}
    void Sleep(int milliseconds) override
    {
        m_meter.Rest();
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        m_meter.Work();
    }
    int64_t TickCount() override
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   Clock::now().time_since_epoch())
            .count();
    }

private:
    StallMeter& m_meter;
};

// The rig's labels go nowhere; its pumps of the event queue are measured.
class QuietRigDisplay : public RigDisplay {
public:
    explicit QuietRigDisplay(StallMeter& meter) : m_meter(meter) {}
    void SetUsbStatus(const std::string&) override {}
    void SetStepLabel(const std::string&) override {}
    void ClearBoardInfo() override {}
    void AddBoardInfo(const std::string&) override {}
    void SetParallelStatus(const std::string&) override {}
    void PumpEvents() override { m_meter.Pump(); }
    void OutputSwitched(RigOutput, bool) override {}

private:
    StallMeter& m_meter;
};

// A camera frame and the turntable angle it shows.
struct PosedFrame {
    FrameBitmap frame;
    double angle = 0.0;
};

// The frames of the threaded camera on their way to the session. Delivery off drops every frame
// queued or being taken; a frame whose pose was taken before delivery came on again is dropped
// too, as it may show the turntable before it moved.
class FrameQueue {
public:
    // Notes the pose of the frame the camera takes now.
    TurntablePose Pose(const TurntablePose& pose)
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_posed.push_back({pose.angle, m_generation});
        return pose;
    }
    void Deliver(platform::VideoFrame&& frame)
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        if (m_posed.empty())
            return;
        const auto [angle, generation] = m_posed.front();
        m_posed.pop_front();
        if (!m_delivery || generation != m_generation)
            return;
        m_frames.push_back({ToBitmap(std::move(frame)), angle});
        m_wake.notify_all();
    }
    void SetDelivery(bool on)
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        if (on && !m_delivery)
            ++m_generation;
        m_delivery = on;
        if (!on) {
            // Frames the handler did not take before the turntable moves: the camera was faster.
            m_lost += static_cast<int32_t>(m_frames.size());
            m_frames.clear();
        }
    }
    std::optional<PosedFrame> Next(std::chrono::milliseconds wait)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        if (!m_wake.wait_for(hold, wait, [this] { return !m_frames.empty(); }))
            return std::nullopt;
        PosedFrame next = std::move(m_frames.front());
        m_frames.pop_front();
        return next;
    }
    int32_t Lost()
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        return m_lost;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::pair<double, int64_t>> m_posed;
    std::deque<PosedFrame> m_frames;
    bool m_delivery = true;
    int64_t m_generation = 0;
    int32_t m_lost = 0;
};

// The program around the scanner's core on the simulated rig: no window, the simulated board,
// and the threaded camera's queue as the video.
class SimulatedSessionHost : public SessionScreen, public SessionVideo {
public:
    SimulatedSessionHost(platform::SimulatedIoBoard& board, FrameQueue& queue, StallMeter& meter)
        : m_board(board), m_queue(queue), m_meter(meter), m_clock(meter), m_display(meter)
    {
    }

    // The settings a user would choose for `setup`, and the rig's board, clock and display.
    void SetUp(const SimulatedScanSetup& setup, ScannerCore& scanner)
    {
        ProcessSettings& process = scanner.Settings().process;
        process.PcControl = setup.pcControl;
        process.UseParallelPort = false;
        process.BufferOnDisc = setup.onDisc;
        process.MemorySizeMB = setup.memoryMB;
        process.ScanResolution = setup.steps;
        process.StackFilter = setup.stackFilter;
        process.FrameFormat = setup.frameFormat;
        process.ScanKind = setup.scanKind;
        DeviceInterfaceSettings& device = scanner.Settings().device;
        device.Rig.StepAngleSteps = m_board.Setup().motorFullSteps;
        device.Rig.StepMode = 8; // eighth steps: at least one pulse a frame up to 2000 frames
        device.Rig.DriveRatio = m_board.Setup().driveRatio;
        device.Rig.UsbStepDelay = UsbDelayForRate(setup.usbStepRate);
        device.Rig.UsbClockwise = true;
        device.SettleTimeMs = setup.settleMs;
        scanner.AttachRig({&m_board, nullptr, &m_clock, &m_display, &sink});
    }

    // SessionScreen: the time the frame store takes to be written is measured; the capture
    // ends there.
    void SetProgress(const std::string& caption, const std::string&, int) override
    {
        if (caption == "Allocating Progress" && !m_writing) {
            m_meter.End();
            m_writing = true;
            m_writeStart = Clock::now();
        }
    }
    void PumpEvents() override { m_meter.Pump(); }
    void CloseProgress() override
    {
        if (m_writing) {
            m_writing = false;
            storeWriteMs += MsSince(m_writeStart);
        }
    }
    MessageSink& Messages() override { return sink; }
    void Sleep(int milliseconds) override { m_clock.Sleep(milliseconds); }
    // The preview without a 3D view: the core builds the model, nothing shows it.
    void BuildFromCompiledScan(const ScannerStore& compiled) override
    {
        if (core != nullptr)
            previewBuilt = core->BuildPreviewFromCompiledScan(compiled, {}, measures);
    }

    // SessionVideo.
    void SetFrameDelivery(bool on) override { m_queue.SetDelivery(on); }
    void CloseVideoMode() override
    {
        if (closeVideo)
            closeVideo();
    }
    void PausePlayer() override {}
    int64_t PlayerSliderPosition() override { return 0; }
    void GrabPlayerFrame(int64_t) override {}

    ScriptedSink sink;
    ScannerCore* core = nullptr;
    PreviewMeasures measures;
    Status previewBuilt = Status::Fail("No preview was built.");
    std::function<void()> closeVideo;
    double storeWriteMs = 0;

private:
    platform::SimulatedIoBoard& m_board;
    FrameQueue& m_queue;
    StallMeter& m_meter;
    RealRigClock m_clock;
    QuietRigDisplay m_display;
    bool m_writing = false;
    Clock::time_point m_writeStart;
};

// The motor step commands the board was sent.
int64_t StepCommands(const platform::SimulatedIoBoard& board)
{
    const auto& commands = board.Commands();
    return std::count_if(commands.begin(), commands.end(),
                         [](const platform::BoardReport& c) { return c[0] == 0x0B; });
}

std::optional<int32_t> CameraSizeIndex(SimulatedCamera& camera, int32_t width, int32_t height)
{
    const std::vector<platform::CameraDevice> devices = camera.Devices();
    if (devices.empty())
        return std::nullopt;
    const auto& sizes = devices.front().sizes;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        if (sizes[i].width == width && sizes[i].height == height)
            return static_cast<int32_t>(i);
    }
    return std::nullopt;
}

// Counts the stored frames that repeat the angle before them or miss their step's angle.
void CheckAngles(const std::vector<double>& angles, int32_t steps, SimulatedScanResult& result)
{
    for (std::size_t k = 0; k < angles.size(); ++k) {
        if (k > 0 && angles[k] == angles[k - 1])
            ++result.framesRepeated;
        const double expected = 360.0 * static_cast<double>(k) / steps;
        if (std::fabs(std::fabs(angles[k]) - expected) > 1e-6)
            ++result.framesMisplaced;
    }
}

} // namespace

SimulatedScanResult RunSimulatedScan(const SimulatedScanSetup& setup)
{
    SimulatedScanResult result;
    platform::SimulatedIoBoard board;
    board.FindDevices();
    FrameQueue queue;
    StallMeter meter;
    SimulatedSessionHost host(board, queue, meter);
    result.rig = SimulatedRigSettings(setup.scene, {setup.width, setup.height});
    const RigSettings& rig = result.rig;

    // The scanner's core, as the main window holds it, with the rig around it.
    ScannerCore core;
    core.Attach(host, &host, nullptr);
    host.SetUp(setup, core);
    host.core = &core;
    host.sink.preview = setup.buildPreview;
    ScannerState& state = core.State();
    ScanSession& session = core.Session();
    state.folders.DataRoot = setup.dataRoot;
    state.video.LiveVideoOn = true;
    state.video.FrameWidth = setup.width;
    state.video.FrameHeight = setup.height;
    CompileSettingsControls& controls = state.CompileWindow.controls;
    controls.AngleSlider.Position = rig.cameraAngle;
    controls.CenterSlider = {0, setup.width, rig.centerMark};
    controls.IsolationSlider.Position = setup.isolationLevel;
    controls.OrientationIndex = 0;
    core.SetThreads(setup.threads);

    // Without PC Control the user turns the table by hand, a step's angle for each stored frame,
    // and has switched the laser or the lamp on by hand.
    std::atomic<double> handAngle{0.0};
    if (!setup.pcControl) {
        const bool texture = setup.scanKind == kTextureScan;
        (void)board.WriteDevice(0, {0x01, static_cast<uint8_t>(texture ? 0x00 : 0x08)});
        (void)board.WriteDevice(0, {0x02, static_cast<uint8_t>(texture ? 0x20 : 0x00)});
    }
    auto pose = [&] {
        const double angle = setup.pcControl ? board.TurntableAngle() : handAngle.load();
        return TurntablePose{angle, board.LaserOn(), board.LampOn()};
    };
    auto render = [&] { return ToBitmap(RenderSimulatedFrame(rig, pose())); };
    // Live video keeps the last camera frame there; Initialize measures it.
    core.Frames().GrabbedFrame = render();

    std::unique_ptr<SimulatedCamera> camera;
    if (setup.cameraFramesPerSecond > 0) {
        SimulatedCameraSetup cameraSetup;
        cameraSetup.scene = setup.scene;
        cameraSetup.framesPerSecond = setup.cameraFramesPerSecond;
        camera = std::make_unique<SimulatedCamera>([&queue, &pose] { return queue.Pose(pose()); },
                                                   cameraSetup);
        host.closeVideo = [&camera] { camera->Stop(); };
    }
    auto fail = [&](const std::string& text) {
        result.status = Status::Fail(text);
        result.messages = host.sink.texts;
        return result;
    };

    session.InitializeSession();
    if (!state.session.SessionInitialized)
        return fail("Initialize refused");
    result.bufferBytes = session.Buffers().Bytes();
    const int64_t commandsBeforeStart = StepCommands(board);
    meter.Start();
    session.StartSession();
    if (!state.session.Capturing)
        return fail("Start refused");

    const Clock::time_point captureStart = Clock::now();
    std::vector<double> storedAngles;
    const int64_t maxFrames = int64_t{setup.steps} * (std::max(setup.stackFilter, 0) + 2) + 100;
    // Each frame as live video hands it over; a free-running turn ends with Stop once the hand
    // has turned the table all round.
    auto take = [&](FrameBitmap& frame, double angle) {
        const int32_t before = state.session.FrameCounter;
        core.FrameSink().CaptureFrame(frame);
        if (state.session.FrameCounter == before)
            return;
        storedAngles.push_back(angle);
        handAngle = 360.0 * state.session.FrameCounter / setup.steps;
        if (!setup.pcControl && state.session.Capturing &&
            state.session.FrameCounter >= setup.steps)
            session.StopSession();
    };
    if (camera) {
        const std::optional<int32_t> size = CameraSizeIndex(*camera, setup.width, setup.height);
        if (!size)
            return fail("The simulated camera has no " + std::to_string(setup.width) + " x " +
                        std::to_string(setup.height) + " size");
        platform::CameraCallbacks callbacks;
        callbacks.frame = [&queue](platform::VideoFrame&& frame) {
            queue.Deliver(std::move(frame));
        };
        const Status started = camera->Start({0, *size, -1}, callbacks);
        if (!started.ok)
            return fail(started.message);
        for (int64_t i = 0; i < maxFrames && state.session.Capturing; ++i) {
            // Waiting for the camera, the thread rests in the event loop.
            meter.Rest();
            std::optional<PosedFrame> next = queue.Next(std::chrono::seconds(5));
            meter.Work();
            if (!next)
                return fail("The simulated camera stopped delivering frames");
            take(next->frame, next->angle);
        }
        camera->Stop();
        result.framesLost = queue.Lost();
    } else {
        for (int64_t i = 0; i < maxFrames && state.session.Capturing; ++i) {
            // The camera's work, done elsewhere in the program: the thread rests meanwhile.
            meter.Rest();
            const double angle = pose().angle;
            FrameBitmap frame = render();
            meter.Work();
            take(frame, angle);
        }
    }
    meter.End();
    result.longestStallMs = meter.LongestMs();
    result.captureMs = MsSince(captureStart) - host.storeWriteMs;
    result.storeWriteMs = host.storeWriteMs;
    result.framesCaptured = state.session.FrameCounter;
    result.stepCommands = StepCommands(board) - commandsBeforeStart;
    CheckAngles(storedAngles, setup.steps, result);
    // A session whose frames could not all be stored ends early or without a store; its boxes
    // say why.
    if (state.session.Capturing)
        return fail("The session did not stop after a full turn");
    const int32_t stored = std::min(CountStoredFrames(setup.dataRoot), state.session.FrameCounter);
    if (stored < setup.steps || !state.session.SessionStopped)
        return fail("The session stored " + std::to_string(stored) + " of " +
                    std::to_string(setup.steps) + " frames");

    CompileSettings& markers = state.CompileWindow.values;
    markers.StartMarker = 0;
    markers.StopMarker = state.CompileWindow.controls.GotoFrameSlider.Max;
    markers.StartMarkerSet = true;
    markers.StopMarkerSet = true;
    result.StartMarker = markers.StartMarker;
    result.StopMarker = markers.StopMarker;
    const Clock::time_point compileStart = Clock::now();
    session.CompileSession();
    result.compileMs = MsSince(compileStart);
    result.messages = host.sink.texts;
    if (!state.session.SessionCompiled)
        return fail("The compile did not finish");
    if (setup.buildPreview) {
        if (!host.previewBuilt.ok)
            return fail("The preview build failed: " + host.previewBuilt.message);
        result.previewTriangles = CountPreviewTriangles(core.PreviewModel());
    }
    return result;
}

} // namespace scanner
