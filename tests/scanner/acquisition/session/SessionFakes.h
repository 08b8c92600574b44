/*
 * Fake main window that records each call from the scan session into public vectors and counters
 * for tests to read afterwards. It owns the process and device records, the rig services and the
 * live frames the fixture passes to the session. Sleep advances the fake clock and then runs
 * onSleep. PumpEvents runs onPump, so a test can give commands in the middle of a session handler.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ioboard/SimulatedIoBoard.h"
#include "scanner/acquisition/session/msrScanSession.h"
#include "tests/scanner/acquisition/rig/RigFakes.h"
#include "tests/support/RecordingSinks.h"

namespace scanner {

// A main window for the scan session without any window: it records what the session shows and
// asks of the screen, the video and the screen saver, keeps the settings records and the live
// frames the core would hold (Settings(), frames), and drives a simulated board. The clock only
// counts; `onSleep` and `onPump` let a test act in the middle of a handler.
class FakeSessionHost : public SessionScreen,
                        public SessionVideo,
                        public platform::ScreenSaverInhibitor {
public:
    // Defaults are PC control over USB, a 256 MB memory buffer, uncompressed geometry scans, and
    // 400 steps a turn at step mode 1 and ratio 1. A 64x48 grabbed frame means the live view
    // always has a picture.
    FakeSessionHost()
    {
        process.PcControl = true;
        process.UseParallelPort = false;
        process.BufferOnDisc = false;
        process.MemorySizeMB = 256;
        process.ScanResolution = 200;
        process.StackFilter = -1;
        process.FrameFormat = kUncompressedFrames;
        process.ScanKind = kGeometryScan;
        rig.StepAngleSteps = 400;
        rig.StepMode = 1;
        rig.DriveRatio = 1.0;
        rig.UsbStepDelay = 1;
        frames.GrabbedFrame = MakeFrame(64, 48);
    }

    // SessionProgress.
    void ShowProgress() override { ++progressShown; }
    void SetProgress(const std::string& caption, const std::string& status, int percent) override
    {
        // Caption and status are joined with a bar into one string so a test can match both at
        // once.
        progress.push_back({caption + "|" + status, percent});
    }
    void CloseProgress() override { ++progressClosed; }
    void ShowStatus(int panel, const std::string& text) override
    {
        statuses.push_back({panel, text});
    }
    void WithdrawStatus(int panel, const std::string& text) override
    {
        withdrawn.push_back({panel, text});
    }
    void PumpEvents() override
    {
        ++pumps;
        // onPump runs after the count is raised, so a hook sees the pump it was called for.
        if (onPump)
            onPump();
    }

    // SessionScreen.
    common::MessageSink& Messages() override { return messages; }
    void Sleep(int milliseconds) override
    {
        sleeps.push_back(milliseconds);
        // The clock moves by exactly the slept time before onSleep runs, so a hook sees time
        // already advanced.
        clock.now += milliseconds;
        if (onSleep)
            onSleep();
    }
    void SetFrameSparkTimer(bool on) override { sparkTimer = on; }
    void MoveReviewSlider(int32_t position) override { sliderMoves.push_back(position); }
    void ShowReviewImage(const FrameBitmap& image) override
    {
        ++reviewShown;
        reviewImage = image;
    }
    void SetCompileWindowTimer(bool on) override { compileTimer = on; }
    void LayoutReviewPanel() override { ++reviewLayouts; }
    void SetReviewRanges() override { ++reviewRanges; }
    void ShowCompileWindow() override { ++compileWindowShown; }
    void ToggleGraphicsMode() override { ++graphicsToggles; }
    void InitVideoMode() override { ++videoModeInits; }
    void BuildFromCompiledScan(const ScannerStore&) override { ++previewBuilds; }
    void ShowTexturePreview(const FrameBitmap& strip) override { texturePreview = strip; }

    // SessionVideo.
    void SetFrameDelivery(bool on) override
    {
        delivery = on;
        // delivery holds the current state and deliveries every change in order.
        deliveries.push_back(on);
    }
    void ShowCapturedFrame(const FrameBitmap&) override { ++capturedShown; }
    void CloseVideoMode() override { ++videoClosed; }
    void PausePlayer() override { ++playerPaused; }
    int64_t PlayerSliderPosition() override { return playerSlider; }
    void GrabPlayerFrame(int64_t frame) override { playerGrabs.push_back(frame); }

    // ScreenSaverInhibitor: the session holds it off while it captures.
    common::Status Inhibit(const std::string&) override
    {
        // Inhibit records true and Release false, so capturingChanges reads as the sequence of
        // capture starts and ends; Inhibit always succeeds.
        capturingChanges.push_back(true);
        return common::Status::Ok();
    }
    void Release() override { capturingChanges.push_back(false); }

    // The settings records the session reads.
    SessionSettings Settings() { return {process, device, access}; }
    const RigServices& RigAccess() const { return access; }

    // Whether panel `panel` was ever given `text`.
    bool Showed(int panel, const std::string& text) const
    {
        // Every status ever shown is scanned, so a text that was later replaced still counts.
        for (const auto& [p, t] : statuses) {
            if (p == panel && t == text)
                return true;
        }
        return false;
    }

    RecordingMessageSink messages;
    ProcessSettings process;
    DeviceInterfaceSettings device;
    // rig and settleMs alias fields of device, so a test sets rig values and the settle time here.
    RigState& rig = device.Rig;
    int& settleMs = device.SettleTimeMs;
    FakeRigClock clock;
    RecordingRigDisplay display;
    platform::SimulatedIoBoard board;
    // access is declared after board, clock, display and messages, so their addresses are valid
    // when it is initialized; its second service is null.
    RigServices access{&board, nullptr, &clock, &display, &messages};
    LiveVideoFrames frames;
    // grabbed and camera2 alias the two frames inside frames.
    FrameBitmap& grabbed = frames.GrabbedFrame;
    FrameBitmap& camera2 = frames.Camera2Frame;
    int64_t playerSlider = 1;

    std::vector<std::pair<int, std::string>> statuses;
    std::vector<std::pair<int, std::string>> withdrawn;
    std::vector<std::pair<std::string, int>> progress;
    std::vector<int> sleeps;
    std::vector<bool> deliveries;
    std::vector<bool> capturingChanges;
    std::vector<int64_t> playerGrabs;
    std::function<void()> onPump;
    std::function<void()> onSleep;
    FrameBitmap reviewImage;
    FrameBitmap texturePreview;
    // Starting states tests compare against: delivery and the compile timer start on, the spark
    // timer off.
    bool delivery = true;
    bool sparkTimer = false;
    bool compileTimer = true;
    int progressShown = 0, progressClosed = 0, pumps = 0;
    int capturedShown = 0, videoClosed = 0, playerPaused = 0, reviewShown = 0;
    int reviewLayouts = 0, reviewRanges = 0, compileWindowShown = 0, graphicsToggles = 0;
    int videoModeInits = 0, previewBuilds = 0;
    std::vector<int32_t> sliderMoves; // where the compile moved the "Goto Frame" slider
};

} // namespace scanner
