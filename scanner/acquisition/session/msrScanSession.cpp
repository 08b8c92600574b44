#include "scanner/acquisition/session/msrScanSession.h"

#include "scanner/acquisition/review/msrReviewPanel.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "scanner/acquisition/review/clsCompileSettingsRules.h"
#include "scanner/acquisition/shell/msrFrameStore.h"

using namespace common;

namespace scanner {

namespace {

constexpr int kOutputSettleMs = 200;
constexpr const char* kScreenSaverHoldReason = "A scan session is capturing camera frames";
constexpr const char* kFrameStoreInUseText =
    "Initialization Failed. Frame Store in Use by a Scan Session of Another Scanner. Cancel That "
    "Session or Close That Scanner First";
// The refusals that a good Initialize answers.
constexpr const char* kInitializationFailedText = " Initialization Failed.";
constexpr const char* kNoVideoText = " Initialization Failed. No Video";
constexpr const char* kNotInitializedText = " Scan Session Not Initialized";
constexpr const char* kUsbTestRunningText =
    " Start Scan Refused. USB Test Running. Stop the USB Test First";

std::string Num(int64_t value)
{
    return std::to_string(value);
}

// The box of a failure Initialize has no words of its own for; the status bar says what failed.
void ShowInitializationFailed(SessionScreen& screen, const std::string& reason)
{
    screen.ShowStatus(2, " " + reason);
    screen.Messages().ShowMessage("Initialization Failed", MessageIcon::Warning);
}

// Sets a flag for the time of a call and gives it back its value after; a handler that finds
// it set is being re-entered.
class FlagHold {
public:
    explicit FlagHold(bool& flag) : m_flag(flag), m_before(flag) { m_flag = true; }
    ~FlagHold() { m_flag = m_before; }
    FlagHold(const FlagHold&) = delete;
    FlagHold& operator=(const FlagHold&) = delete;

private:
    bool& m_flag;
    bool m_before;
};

} // namespace

ScanSession::ScanSession(const SessionRecords& records, ScannerStore& store,
                         const SessionSettings& settings, SessionScreen& screen,
                         SessionVideo& video, platform::ScreenSaverInhibitor* screenSaver)
    : m_session(records.session), m_results(records.results),
      m_compileWindow(records.compileWindow), m_aoiWindow(records.aoiWindow),
      m_video(records.video), m_view(records.view), m_folders(records.folders), m_store(store),
      m_settings(settings), m_frames(records.frames), m_screen(&screen), m_source(&video),
      m_screenSaver(screenSaver)
{
}

void ScanSession::Attach(SessionScreen& screen, SessionVideo& video,
                         platform::ScreenSaverInhibitor* screenSaver)
{
    m_screen = &screen;
    m_source = &video;
    m_screenSaver = screenSaver;
}

bool ScanSession::VideoAvailable() const
{
    return !m_video.Recording && (m_video.LiveVideoOn || m_video.PlayerOpen);
}

void ScanSession::SetCapturing(bool capturing)
{
    if (m_session.Capturing == capturing)
        return;
    m_session.Capturing = capturing;
    if (m_screenSaver == nullptr)
        return;
    if (capturing) {
        // Without a screen saver service the session runs all the same; the user is not told,
        // since there is nothing to do about it.
        (void)m_screenSaver->Inhibit(kScreenSaverHoldReason);
    } else {
        m_screenSaver->Release();
    }
}

// ---------------------------------------------------------------------------------------------
// Initialize

void ScanSession::InitializeSession()
{
    if (m_session.SessionInitialized)
        return;
    MessageSink& messages = m_screen->Messages();
    // A hold taken by this Initialize goes again when it fails: only a session holds the store.
    const bool heldBefore = m_storeHold.Held();
    auto dropNewHold = [this, heldBefore] {
        if (!heldBefore)
            m_storeHold.Release();
    };
    // A running session keeps its buffers and frame store: rebuilding them under the capture
    // would lose the frames taken so far.
    if (m_session.Compiling) {
        m_screen->ShowStatus(2, " Initialization Refused. Scan Session Running");
        return;
    }
    if (m_session.SessionStarted || m_session.Capturing) {
        m_screen->ShowStatus(2, ScanRunningRefusal("Initialization"));
        return;
    }
    try {
        if (!VideoAvailable()) {
            messages.ShowMessage("Scan Session Initialization Failed. No Video Available",
                                 MessageIcon::Warning);
            m_screen->ShowStatus(2, kNoVideoText);
            return;
        }
        m_session.CancelRequested = false;
        const ProcessSettings ps = m_settings.process;
        if (const Status usable = ProcessSettingsUsable(ps); !usable.ok) {
            ShowInitializationFailed(*m_screen, usable.message);
            return;
        }
        Result<int32_t> estimate =
            EstimateFrameKB(ps.FrameFormat, m_frames.GrabbedFrame, m_folders.DataRoot);
        // The trial frame is the first file the session writes: where it cannot be written, no
        // frame can, and a session started there would only fail at its first frame.
        if (!estimate.status.ok) {
            m_screen->ShowStatus(2, kInitializationFailedText);
            messages.ShowMessage("Initialization Failed. Scan Frames Cannot be Stored. " +
                                     estimate.status.message,
                                 MessageIcon::Warning);
            return;
        }
        // The store's frames may be another scanner's session's, captured or under review.
        const Result<bool> held = HoldFrameStore(m_storeHold, m_folders.DataRoot);
        if (!held.status.ok) {
            m_screen->ShowStatus(2, " Initialization Failed.");
            messages.ShowMessage("Initialization Failed. Scan Frames Cannot be Stored. " +
                                     held.status.message,
                                 MessageIcon::Warning);
            return;
        }
        if (!held.value) {
            m_screen->ShowStatus(2, " Initialization Failed. Frame Store in Use");
            messages.ShowMessage(kFrameStoreInUseText, MessageIcon::Warning);
            return;
        }
        if (!InitializeChecks(ps, estimate.value)) {
            dropNewHold();
            return;
        }
        // The frames go where Initialize prepared them, whatever the Process Settings window
        // says later in the session: a buffer of another format would take none of them.
        m_frameFormat = ps.FrameFormat;
        m_onDisc = ps.BufferOnDisc;
        // Only a session that will run may delete the frames of the last one.
        ClearDiscFrames(m_folders.DataRoot, *m_screen);

        ClearMarkers(m_compileWindow);
        m_session.SessionInitialized = true;
        m_session.SessionStarted = false;
        m_session.SessionStopped = false;
        m_session.SessionCompiled = false;
        m_session.CancelRequested = false;
        m_screen->ShowStatus(1, " Scan Session Initialized");
        for (const char* refusal : {kInitializationFailedText, kNoVideoText, kNotInitializedText})
            m_screen->WithdrawStatus(2, refusal);
        const char* done = ps.ScanKind == kTextureScan
                               ? "Texture Scan Session Initialization Completed"
                           : ps.ScanKind == kContourScan
                               ? "Object Geometry Scan Session Initialization Completed for "
                                 "Contour Scanning"
                               : "Object Geometry Scan Session Initialization Completed";
        messages.ShowMessage(done, MessageIcon::Information);
    } catch (const std::exception& e) {
        FreeFrameBuffers(m_buffers);
        dropNewHold();
        ShowInitializationFailed(*m_screen, e.what());
    }
}

bool ScanSession::InitializeChecks(const ProcessSettings& ps, int32_t frameKB)
{
    MessageSink& messages = m_screen->Messages();
    RigState& rig = m_settings.device.Rig;
    const bool usb = ps.PcControl && !ps.UseParallelPort;
    auto usbFound = [&] {
        if (DetectUsbDevice(rig, m_settings.rigAccess))
            return true;
        messages.ShowMessage("Initialization Failed. USB Device Not Detected",
                             MessageIcon::Warning);
        return false;
    };
    if (ps.BufferOnDisc) {
        m_session.FrameCapacity = 0; // no limit but the disc
        return !usb || usbFound();
    }
    if (ps.PcControl) {
        const double steps = ComputeStepsPerFrame(rig.StepAngleSteps, rig.StepMode, rig.DriveRatio,
                                                  ps.ScanResolution);
        if (steps < 1.0) {
            messages.ShowMessage("Initialization Failed. Motor Configuration Settings Or "
                                 "Circumference Scan Resolution Incorrect",
                                 MessageIcon::Warning);
            return false;
        }
        if (usb && !usbFound())
            return false;
        if (ps.UseParallelPort && !CheckParallelPort(rig, m_settings.rigAccess)) {
            messages.ShowMessage(
                "Initialization Failed. Parallel Port Device at Set Adres Not Detected",
                MessageIcon::Warning);
            return false;
        }
    }
    // An estimate below one kilobyte leaves nothing to divide the memory by.
    if (frameKB < 1) {
        const FrameBitmap& trial = m_frames.GrabbedFrame;
        ShowInitializationFailed(*m_screen, "A frame of " + Num(trial.width) + " x " +
                                                Num(trial.height) +
                                                " pixels takes under 1 KB in this frame format: "
                                                "the memory frame buffer cannot be sized by it.");
        return false;
    }
    m_session.FrameCapacity = FrameCapacityFor(ps.MemorySizeMB, frameKB);
    if (ps.PcControl) {
        if (ps.ScanResolution > m_session.FrameCapacity) {
            m_screen->ShowStatus(2, kInitializationFailedText);
            messages.ShowMessage("Initialization Failed. Insufficiant Memory Allocated. Current "
                                 "Setting Allows for Only " +
                                     Num(m_session.FrameCapacity) + " Frames. ",
                                 MessageIcon::Warning);
            return false;
        }
        return BuildBuffer(ps);
    }
    if (ps.FrameFormat == kCompressedFrames &&
        messages.AskYesNo("Current Setting is for Processing using Compressed Imaged Format while "
                          "Turn Table is Not PC Controlled. This may Lead to Inconsistant "
                          "Allocation Timing. Proceed Anyway?") != MessageAnswer::Yes)
        return false;
    if (messages.AskYesNo("Current Memory Allocation Setting will Allow for Approx.: " +
                          Num(m_session.FrameCapacity) + " Frames to be Captured. Proceed?") !=
        MessageAnswer::Yes)
        return false;
    return BuildBuffer(ps);
}

bool ScanSession::BuildBuffer(const ProcessSettings& ps)
{
    const BufferBuild built =
        CreateFrameBuffer(m_buffers, ps.FrameFormat, m_session.FrameCapacity, m_frames.GrabbedFrame,
                          m_session.CancelRequested, *m_screen);
    if (built == BufferBuild::Failed)
        m_screen->Messages().ShowMessage(kFrameBufferAllocationFailedText, MessageIcon::Warning);
    return built == BufferBuild::Built;
}

// ---------------------------------------------------------------------------------------------
// Start, Stop, Cancel

void ScanSession::SendOutputs()
{
    SendOutput(RigOutput::Lamp);
    SendOutput(RigOutput::Laser);
}

void ScanSession::SendOutput(RigOutput output)
{
    const RigServices services = m_settings.rigAccess;
    // Once the program closes the session has switched its outputs off for the last time: the
    // board's stop command, which the shutdown sends, is the last it hears.
    if (!services.board || m_closed)
        return;
    const RigState& rig = m_settings.device.Rig;
    const bool laser = output == RigOutput::Laser;
    const Status sent =
        laser ? SetLaserOutput(rig, *services.board) : SetLampOutput(rig, *services.board);
    // A board that does not take the commands drops them; the outputs then stay as they were,
    // and so do the switches that show them.
    if (sent.ok && OutputsReach(rig) == OutputReach::Reachable && services.display)
        services.display->OutputSwitched(output, (laser ? rig.LaserOn : rig.LampOn) != 0);
}

bool ScanSession::HoldOutputSwitch(RigOutput output, bool on)
{
    if (!m_busy)
        return false;
    (output == RigOutput::Laser ? m_heldLaser : m_heldLamp) = on;
    return true;
}

void ScanSession::SendHeldSwitches()
{
    // The program ends: the board hears nothing more, and the flags stay as the board has them.
    if (m_closed) {
        m_heldLamp.reset();
        m_heldLaser.reset();
        return;
    }
    RigState& rig = m_settings.device.Rig;
    if (const std::optional<bool> lamp = std::exchange(m_heldLamp, std::nullopt)) {
        rig.LampOn = *lamp ? 1 : 0;
        SendOutput(RigOutput::Lamp);
    }
    if (const std::optional<bool> laser = std::exchange(m_heldLaser, std::nullopt)) {
        rig.LaserOn = *laser ? 1 : 0;
        SendOutput(RigOutput::Laser);
    }
}

void ScanSession::SwitchOutputsOff()
{
    RigState& rig = m_settings.device.Rig;
    rig.LaserOn = 0;
    rig.LampOn = 0;
    SendOutputs();
}

void ScanSession::StartSession()
{
    if (m_session.Starting)
        return;
    {
        const FlagHold busy(m_busy);
        const FlagHold starting(m_session.Starting);
        StartCapture();
    }
    RunHeldCommand();
}

bool ScanSession::RefuseWhileRunning(const std::string& command)
{
    if (!SessionHoldsRig(m_session))
        return false;
    m_screen->ShowStatus(2, ScanRunningRefusal(command));
    return true;
}

void ScanSession::StartCapture()
{
    // The state is checked before the outputs change, so a refused Start leaves the laser and
    // the lamp as they were.
    if (!m_session.SessionInitialized) {
        m_screen->ShowStatus(2, kNotInitializedText);
        return;
    }
    // The test's step commands would go between the session's.
    if (m_settings.device.Rig.UsbTestRunning) {
        m_screen->ShowStatus(2, kUsbTestRunningText);
        return;
    }
    if (!VideoAvailable()) {
        m_screen->Messages().ShowMessage("No Video Available", MessageIcon::Warning);
        m_screen->ShowStatus(2, " No Video");
        return;
    }
    try {
        const ProcessSettings ps = m_settings.process;
        RigState& rig = m_settings.device.Rig;
        if (ps.PcControl) {
            rig.LaserOn = ps.ScanKind == kGeometryScan ? 1 : 0;
            rig.LampOn = ps.ScanKind == kTextureScan ? 1 : 0;
        }
        // Frames on their way show the scene before the outputs changed: they are dropped.
        m_source->SetFrameDelivery(false);
        SendOutputs();
        m_screen->Sleep(kOutputSettleMs);
        // Cancelled while the outputs switched, or the window closing: no capture starts, and
        // the held command ends the session. After a Cancel the live picture goes on.
        if (m_held == HeldCommand::Cancel)
            m_source->SetFrameDelivery(true);
        if (m_held == HeldCommand::Cancel || m_held == HeldCommand::Close)
            return;

        m_screen->SetCompileWindowTimer(false);
        m_session.SessionInitialized = false;
        m_session.SessionStarted = true;
        m_session.FrameCounter = 0;
        m_session.StackCount = 1;
        m_stackedFrame = FrameBitmap{};
        m_storedFrames = 0;
        m_playerFramePending = false;
        m_screen->ShowStatus(1, " Scan Session Started");
        if (m_video.LiveVideoOn) {
            if (ps.PcControl) {
                const Status applied = ApplyMotorSettings(m_settings.device);
                if (!applied.ok)
                    throw std::runtime_error(applied.message);
                m_session.PlayerStartFrame = 0;
                rig.StepFrameCounter = 1;
                rig.StepFraction = 0.0;
            }
            SetCapturing(true);
            m_source->SetFrameDelivery(true);
        } else {
            m_source->PausePlayer();
            SetCapturing(true);
            m_source->SetFrameDelivery(true);
            m_session.PlayerStartFrame = m_source->PlayerSliderPosition();
            m_screen->SetFrameSparkTimer(true);
        }
    } catch (const std::exception& e) {
        SetCapturing(false);
        m_source->SetFrameDelivery(true);
        // The box says Start failed; the status bar says why.
        m_screen->ShowStatus(2, std::string(" ") + e.what());
        m_screen->Messages().ShowMessage("Start Process Failed", MessageIcon::Warning);
    }
}

bool ScanSession::HoldWhileBusy(HeldCommand command)
{
    if (!m_busy)
        return false;
    m_held = std::max(m_held, command);
    m_endStepping = true;
    return true;
}

void ScanSession::RunHeldCommand()
{
    // A Start refused in the middle of a frame handler leaves the held command to the handler.
    if (m_busy)
        return;
    const HeldCommand held = std::exchange(m_held, HeldCommand::None);
    m_endStepping = false;
    // Before a Stop, which switches the outputs off; after the closing nothing is sent.
    SendHeldSwitches();
    if (held == HeldCommand::Stop)
        Stop();
    else if (held != HeldCommand::None)
        Cancel();
}

bool ScanSession::FrameCut() const
{
    return m_held != HeldCommand::None || !m_session.Capturing;
}

void ScanSession::StopSession()
{
    if (!HoldWhileBusy(HeldCommand::Stop))
        Stop();
}

void ScanSession::Stop()
{
    if (!m_session.SessionStarted) {
        m_screen->ShowStatus(2, " Scan Session Not Started");
        return;
    }
    SwitchOutputsOff();
    SetCapturing(false);
    m_screen->ShowStatus(1, " Scan Session Stopped");
    m_session.SessionStarted = false;
    m_session.SessionStopped = true;
    m_screen->SetFrameSparkTimer(false);
    m_screen->ShowStatus(1, " Preprocessing Captured Scan Frames. Please Stand By...");
    m_screen->ShowStatus(1, " Preprocessing Captured Scan Frames Completed.");
    if (m_session.FrameCounter <= 0) {
        // Nothing was captured: nothing to write and nothing to review; the video goes on.
        FreeFrameBuffers(m_buffers);
        m_session.Reviewing = false;
        m_screen->ShowStatus(2, " No Scan Frames Captured");
        return;
    }
    SliderValue& slider = m_compileWindow.controls.GotoFrameSlider;
    slider.Min = 0;
    slider.Max = m_session.FrameCounter - 1;
    slider.Position = 0;
    m_session.Reviewing = true;
    m_source->SetFrameDelivery(false);
    try {
        if (m_video.LiveVideoOn || m_video.PlayerOpen)
            m_source->CloseVideoMode();
        FrameStoreJob job;
        job.dataRoot = m_folders.DataRoot;
        job.onDisc = m_onDisc;
        job.format = m_frameFormat;
        job.frames = m_session.FrameCounter;
        job.threads = m_threads;
        const FrameStoreReport report =
            WriteFramesToDisc(job, m_buffers, *m_screen, m_screen->Messages());
        m_storedFrames = report.written;
        if (report.failed > 0) {
            EndWithoutStore();
            return;
        }
    } catch (const std::exception& e) {
        m_screen->CloseProgress();
        m_screen->ShowStatus(2, " Allocation Failure Scan Frames");
        const int32_t stored =
            std::min(CountStoredFrames(m_folders.DataRoot), m_session.FrameCounter);
        m_screen->Messages().ShowMessage(
            StoreFailureText(m_session.FrameCounter - stored, m_session.FrameCounter,
                             dynamic_cast<const std::bad_alloc*>(&e) ? "Not enough memory."
                                                                     : e.what()),
            MessageIcon::Warning);
        m_storedFrames = stored;
        EndWithoutStore();
        return;
    }
    if (m_storedFrames <= 0) {
        m_session.Reviewing = false;
        return;
    }
    slider.Max = m_storedFrames - 1;
    BeginReview();
}

void ScanSession::EndWithoutStore()
{
    // Frames that could not be stored are lost, and a store with frames missing is no session
    // to review or compile: the session ends here. Written frames stay on disc until the next
    // Initialize; the buffers hold nothing the program can still write.
    FreeFrameBuffers(m_buffers);
    m_session.Reviewing = false;
    m_session.SessionStopped = false;
    m_screen->ShowStatus(1, " Scan Session Stopped. Scan Frames Not Stored");
}

void ScanSession::BeginReview()
{
    ReviewBegins(m_compileWindow);
    m_cache = ReviewCache{};
    LoadScanFrame();
    ProcessReviewFrame();
    m_screen->LayoutReviewPanel();
    m_screen->SetReviewRanges();
    m_screen->ShowCompileWindow();
}

void ScanSession::CancelSession()
{
    if (!HoldWhileBusy(HeldCommand::Cancel))
        Cancel();
}

void ScanSession::Cancel()
{
    // A compile has cleared SessionStopped by the time Cancel can reach it, so Compiling counts.
    if (!m_session.SessionInitialized && !m_session.SessionStopped && !m_session.SessionStarted &&
        !m_session.SessionCompiled && !m_session.Compiling) {
        m_screen->ShowStatus(2, " Nothing To Cancel");
        return;
    }
    const bool wasCapturing = m_session.Capturing;
    m_session.Reviewing = false;
    m_session.CancelRequested = true;
    SetCapturing(false);
    FreeFrameBuffers(m_buffers);
    m_stackedFrame = FrameBitmap{};
    m_session.SessionInitialized = false;
    m_session.SessionStarted = false;
    m_session.SessionStopped = false;
    m_session.SessionCompiled = false;
    m_screen->SetFrameSparkTimer(false);
    // The frames stay, but no session of this program reads them any more.
    m_storeHold.Release();
    // The laser and the lamp do not stay on over an ended session.
    SwitchOutputsOff();
    if (wasCapturing)
        m_source->SetFrameDelivery(true); // the live picture goes on
    m_screen->ShowStatus(1, " Scan Session Canceled");
}

void ScanSession::EndSessionForClose()
{
    // The window's close ends the session before it clears the frame store, and the shutdown
    // that follows (the only step of File > Exit and of a termination request) ends it again:
    // the first ends it.
    if (m_closed)
        return;
    EndWhereItStands();
    m_closed = true;
}

void ScanSession::EndWhereItStands()
{
    if (m_session.Compiling) {
        CancelSession();
        return;
    }
    if (m_busy)
        m_endStepping = true;
    if (m_session.Starting) {
        // The outputs Start switched go off now; once its wait is over no capture starts.
        (void)HoldWhileBusy(HeldCommand::Close);
        SwitchOutputsOff();
        return;
    }
    if (!m_session.SessionStarted && !m_session.Capturing)
        return;
    // Delivery goes off first: it drops the frames already on their way as well.
    m_source->SetFrameDelivery(false);
    m_session.CancelRequested = true;
    SetCapturing(false);
    m_session.SessionStarted = false;
    m_screen->SetFrameSparkTimer(false);
    SwitchOutputsOff();
    m_screen->ShowStatus(1, " Scan Session Canceled");
}

bool ScanSession::MayClearFrameStore()
{
    const Result<bool> held = HoldFrameStore(m_storeHold, m_folders.DataRoot);
    // A store that cannot be locked (a read-only data root) is offered as before: its clearing
    // says what it could not delete.
    return held.value || !held.status.ok;
}

void ScanSession::SetForRecompile()
{
    if (m_session.SessionCompiled &&
        m_screen->Messages().AskYesNo(
            "Set for Recompile of Scan Data? Current Compiled Data will be Lost") ==
            MessageAnswer::Yes) {
        if (m_view.GraphicsMode)
            m_screen->ToggleGraphicsMode();
        SetCapturing(false);
        m_session.SessionCompiled = false;
        m_session.SessionStarted = false;
        m_session.SessionStopped = true;
        m_screen->SetFrameSparkTimer(false);
        SliderValue& slider = m_compileWindow.controls.GotoFrameSlider;
        slider.Max = std::max(std::max(m_storedFrames, m_session.FrameCounter) - 1, 0);
        slider.Position = 0;
        m_session.Reviewing = true;
        ReviewBegins(m_compileWindow);
        m_source->SetFrameDelivery(false);
        m_cache = ReviewCache{};
        LoadScanFrame();
        ProcessReviewFrame();
        m_screen->LayoutReviewPanel();
        m_screen->SetReviewRanges();
        m_screen->InitVideoMode();
    }
    m_screen->ShowCompileWindow();
}

// ---------------------------------------------------------------------------------------------
// Capture

CaptureKind CaptureKindFor(bool pcControl, bool playerOpen)
{
    if (playerOpen)
        return CaptureKind::Player;
    return pcControl ? CaptureKind::Stepped : CaptureKind::Free;
}

void ScanSession::CaptureFrame(FrameBitmap& frame)
{
    // A frame that arrives while a handler runs (its message pump, the turntable's step and
    // settle time) was taken before the handler's frame was dealt with: it is dropped.
    if (!m_session.Capturing || m_session.CancelRequested || m_busy || frame.Empty())
        return;
    {
        const FlagHold busy(m_busy);
        HandleFrame(frame);
    }
    RunHeldCommand();
}

void ScanSession::HandleFrame(FrameBitmap& frame)
{
    const ProcessSettings ps = m_settings.process;
    switch (CaptureKindFor(ps.PcControl, m_video.PlayerOpen)) {
    case CaptureKind::Stepped:
        CaptureStepped(ps, frame);
        return;
    case CaptureKind::Free:
        m_screen->PumpEvents();
        if (FrameCut() || !StoreFrame(frame))
            return;
        AfterStoredFrame(ps, frame);
        FrameLimitReached();
        return;
    case CaptureKind::Player:
        m_playerFramePending = false;
        if (!StoreFrame(frame))
            return;
        AfterStoredFrame(ps, frame);
        FrameLimitReached();
        return;
    }
}

bool ScanSession::StoreFrame(const FrameBitmap& frame)
{
    const int32_t n = m_session.FrameCounter;
    if (m_onDisc) {
        const Status saved = SaveCapturedFrame(frame, m_frameFormat, m_folders.DataRoot, n);
        if (!saved.ok)
            StoreFailed(n, saved.message);
        return saved.ok;
    }
    if (n >= m_session.FrameCapacity) {
        FrameLimitReached();
        return false;
    }
    return StoreFrameInBuffer(m_buffers, m_frameFormat, n, frame);
}

void ScanSession::StoreFailed(int32_t n, const std::string& reason)
{
    // The next frame would meet the same full or read-only disc: the session stops here as Stop
    // stops it, with the laser and the lamp off and the frames stored so far kept.
    m_source->SetFrameDelivery(false);
    m_screen->ShowStatus(2, " Storing Failure Scan Frame " + Num(n));
    m_screen->Messages().ShowMessage("Scan Session Stopped. Scan Frame " + Num(n) +
                                         " Could Not be Stored. " + reason,
                                     MessageIcon::Warning);
    Stop();
}

void ScanSession::AfterStoredFrame(const ProcessSettings& ps, const FrameBitmap& frame)
{
    const int32_t n = m_session.FrameCounter;
    m_source->ShowCapturedFrame(frame);
    m_screen->ShowStatus(
        1, "Grabbed Frame " + Num(n) +
               (ps.ScanKind == kTextureScan ? "  -Texture Scan Mode-" : "  -Object Scan Mode-"));
    m_session.FrameCounter = n + 1;
}

bool ScanSession::FrameLimitReached()
{
    if (m_onDisc || m_session.FrameCounter < m_session.FrameCapacity || !m_session.SessionStarted)
        return false;
    // A full buffer ends the session as Stop does: the frames taken are kept and written.
    m_source->SetFrameDelivery(false);
    m_screen->Messages().ShowMessage(kFrameLimitText, MessageIcon::Warning);
    Stop();
    return true;
}

void ScanSession::CaptureStepped(const ProcessSettings& ps, FrameBitmap& frame)
{
    m_screen->PumpEvents();
    if (FrameCut())
        return;
    if (m_video.LiveVideoOn && m_video.SecondCameraOn) {
        if (!m_frames.Camera2Frame.Empty())
            frame = CombineStreams(frame, m_frames.Camera2Frame);
    }
    if (StackFilterTakes(ps, frame))
        return;
    if (!StoreFrame(frame))
        return;
    AfterStoredFrame(ps, frame);
    if (m_session.FrameCounter >= ps.ScanResolution) {
        Stop();
        return;
    }
    if (FrameLimitReached())
        return;
    StepTurntable(ps);
}

bool ScanSession::StackFilterTakes(const ProcessSettings& ps, FrameBitmap& frame)
{
    if (ps.StackFilter <= 1)
        return false;
    if (m_session.StackCount <= ps.StackFilter) {
        if (m_session.StackCount <= 1)
            m_stackedFrame = frame;
        StackFrame(frame, m_stackedFrame, m_session.StackCount);
        m_session.StackCount += 1;
        return true;
    }
    frame = std::move(m_stackedFrame);
    m_stackedFrame = FrameBitmap{};
    m_session.StackCount = 1;
    return false;
}

void ScanSession::StepTurntable(const ProcessSettings& ps)
{
    // No frame taken while the turntable moves or settles may reach the store: delivery stays
    // off (dropping the frames already on their way) until the settle time has passed.
    m_source->SetFrameDelivery(false);
    RigState& rig = m_settings.device.Rig;
    RigServices services = m_settings.rigAccess;
    services.endStepping = &m_endStepping;
    if (!StepTurntableFrame(rig, ps.ScanResolution, ps.UseParallelPort, services)) {
        m_screen->Messages().ShowMessage(kMotorFailureText, MessageIcon::Error);
        Cancel();
        return;
    }
    // A Stop or Cancel given while the turntable stepped needs no settled turntable; it decides
    // about the delivery itself.
    if (FrameCut())
        return;
    m_screen->Sleep(std::max(m_settings.device.SettleTimeMs, 0));
    if (!FrameCut())
        m_source->SetFrameDelivery(true);
}

void ScanSession::FrameSparkTick()
{
    if (m_session.SessionStopped || m_session.CancelRequested || !m_session.Capturing) {
        m_screen->SetFrameSparkTimer(false);
        return;
    }
    // The grabbed frame arrives later through the frame event, which stores it under the
    // counter and moves it on; asking again before then would store one frame twice.
    if (m_playerFramePending)
        return;
    m_playerFramePending = true;
    m_source->GrabPlayerFrame(m_session.PlayerStartFrame + m_session.FrameCounter);
}

} // namespace scanner
