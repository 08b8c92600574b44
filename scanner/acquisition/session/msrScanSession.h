#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/MessageSink.h"
#include "common/ParallelFor.h"
#include "common/Status.h"
#include "platform/desktop/ScreenSaverInhibitor.h"
#include "platform/system/ExclusiveLock.h"
#include "scanner/acquisition/compute/msrFrameProcessing.h"
#include "scanner/acquisition/compute/msrRecordMapsPM.h"
#include "scanner/acquisition/msrScannerState.h"
#include "scanner/acquisition/rig/clsProcessSettingsFile.h"
#include "scanner/acquisition/rig/pciDeviceControl.h"
#include "scanner/acquisition/rig/pciDeviceInterfaceSettings.h"
#include "scanner/acquisition/session/msrFrameCapture.h"
#include "scanner/acquisition/video/msrLiveVideo.h"
#include "scanner/acquisition/video/msrSessionVideo.h"

namespace scanner {

// The scan session: the state machine that turns a running camera (or the player) and the
// turntable into the numbered frame store, and the frame store into a raw scan ("data/slm") or a
// texture strip ("data/st"). Its commands are Initialize, Start, Stop, Compile, Cancel and the
// recompile; the capture handlers take each camera frame while Capturing is set.
//
// The settings it works with are the scanner's records, read at the moment of use: the Process
// Settings window's choices, the Device Interface Settings window's rig and motor values, and the
// rig's board, port, clock and display (SessionSettings). The state it works on is its own flags
// and counters, the results, the compile window's values and the point grid; it reads the video's,
// the view panel's and the live frames (SessionRecords). What it shows and asks goes to its
// screen (SessionScreen), what it asks of the camera or the player to its video source
// (SessionVideo); while it captures it holds the screen saver off.

// Which handler takes a camera 1 frame while Capturing.
enum class CaptureKind { Free, Player, Stepped };

// The handler for a frame: an open player's frames are the player session's; a live camera's
// are stepped when the program turns the table ("PC Control"), else free-running (turned by
// hand, no step, no settle time, no frame limit but the memory buffer's).
CaptureKind CaptureKindFor(bool pcControl, bool playerOpen);

// The scan kinds of the Process Settings window.
inline constexpr int kGeometryScan = 1;
inline constexpr int kTextureScan = 2;
inline constexpr int kContourScan = 3;

// The session's texts that more than one place shows.
inline constexpr const char* kFrameLimitText =
    "Maximum Amount of Frames Attained. Scan Session Stopped";
inline constexpr const char* kMotorFailureText =
    "Interface Error Or Configuration Problem. Scan Session Aborted";

// What the session shows and asks on the screen: the status bar, the boxes and the progress
// window (SessionProgress), its pauses, the player feed's timer, the review's and the Scan
// Compile Settings window's steps, the view panel and the results. The main window's session
// part implements it. Every member but Messages() and Sleep() has a default that shows nothing:
// the screen of a session without windows.
class SessionScreen : public SessionProgress {
public:
    // The boxes: what the session says and asks.
    virtual common::MessageSink& Messages() = 0;
    // The session's pauses for the rig (the outputs switching at Start, the turntable
    // settling). A window's lets its events run meanwhile, which may give the session a
    // command it then holds (ScanSession).
    virtual void Sleep(int milliseconds) = 0;
    // The player feed's timer (clsFrameSpark, 1 ms).
    virtual void SetFrameSparkTimer(bool /*on*/) {}

    // Review and the Scan Compile Settings window.
    // The image shows a reviewed or compiled frame as processed.
    virtual void ShowReviewImage(const FrameBitmap& /*image*/) {}
    // The compile moves the "Goto Frame" slider to `position` as a user would: its frame number
    // and label follow.
    virtual void MoveReviewSlider(int32_t /*position*/) {}
    virtual void SetCompileWindowTimer(bool /*on*/) {}
    virtual void LayoutReviewPanel() {}
    virtual void SetReviewRanges() {}
    virtual void ShowCompileWindow() {}
    // Back from the OpenGL view to the video image (recompile in graphics mode), and the
    // panel's video mode again afterwards.
    virtual void ToggleGraphicsMode() {}
    virtual void InitVideoMode() {}

    // Results.
    // "Display Raw 3D Model Build of Scan?" Yes: the preview of `compiled`, the grid the compile
    // filled, which the screen builds with ScannerCore::BuildPreviewFromCompiledScan and its
    // view's steps.
    virtual void BuildFromCompiledScan(const ScannerStore& /*compiled*/) {}
    // The strip in the main window's image, laid out for its own size.
    virtual void ShowTexturePreview(const FrameBitmap& /*strip*/) {}
};

// The settings a session reads, each the scanner's one record (ScannerCore::Settings), which the
// settings windows edit: the Process Settings window's choices, the Device Interface Settings
// window's rig and motor values, and what the rig routines work with (none of it without the
// Device Interface Settings window).
struct SessionSettings {
    const ProcessSettings& process;
    DeviceInterfaceSettings& device;
    const RigServices& rigAccess;
};

// The scanner's state a session works on and reads, each the scanner's one record.
struct SessionRecords {
    SessionState& session;
    ScanResults& results;
    CompileSettingsState& compileWindow; // the markers, the "Goto Frame" slider, the timer
    const AoiWindowState& aoiWindow;
    const VideoState& video; // what runs, and the source's name for the raw scan
    const ViewModeState& view;
    const ScannerFolders& folders;
    // The current camera 1 (or player) frame, which sizes the buffers, and camera 2's.
    const LiveVideoFrames& frames;
};

// A frame store belongs to one session at a time. Initialize takes the store's hold
// (HoldFrameStore) before it deletes or writes a frame, and refuses while a session of another
// scanner on the same data root holds it. The hold lasts while this program's session may still
// read its frames (capture, review, compile, recompile) and ends with Cancel or with the
// program, also a killed one.
class ScanSession : public CapturedFrameSink {
public:
    // `screen` and `video` are the program's; Attach replaces them. `screenSaver` (may be null)
    // is held off while the session captures.
    ScanSession(const SessionRecords& records, ScannerStore& store, const SessionSettings& settings,
                SessionScreen& screen, SessionVideo& video,
                platform::ScreenSaverInhibitor* screenSaver = nullptr);
    // The program's side changed (its windows came or went, another video source): the session
    // shows, asks and reads through these from now on; each outlives the session or the next
    // Attach.
    void Attach(SessionScreen& screen, SessionVideo& video,
                platform::ScreenSaverInhibitor* screenSaver);

    // The five commands and the recompile.
    //
    // Start (the outputs switching) and the stepped capture (the turntable stepping and
    // settling) wait with the window's events running. A Stop or Cancel given meanwhile is held:
    // the turntable's stepping ends after the pulse under way, the rest of the frame in hand is
    // left, and the command runs as soon as Start or the frame handler has returned, so no
    // command works on a session or a rig half-way through a step. Cancel outweighs Stop. A
    // second Start while one waits does nothing.
    void InitializeSession();
    void StartSession();
    void StopSession();
    void CompileSession();
    void CancelSession();
    void SetForRecompile();
    // The program is ending, by whatever road (the window's close, File > Exit, a termination
    // request): a capturing session ends where it stands, as Cancel ends it (laser and lamp off,
    // the player feed stopped), and camera 1's frame delivery stays off, so no frame reaches the
    // store while the closing clears it. A compile under way (the close came while it let the
    // window system run) ends as Cancel ends it, at its next frame. Nothing is written or
    // reviewed. It does not wait for a frame handler under way, whose stepping ends after the
    // pulse under way; a Start waiting for the outputs switches them off at once and is
    // cancelled once its wait is over. From then on the session sends nothing to the board, so
    // the stop command the shutdown sends after this is the board's last. A second call does
    // nothing.
    void EndSessionForClose();
    // While the session holds the camera and the rig (SessionHoldsRig), `command`, which would
    // stop its video, take its view panel or speak to its board, is refused: status panel 2 says
    // so and how the session ends (ScanRunningRefusal). True when refused.
    bool RefuseWhileRunning(const std::string& command);
    // The user switches the laser or the lamp (the Process Settings window's boxes) while Start
    // or a frame handler waits. A command that went out between a step's pulses would be undone
    // by the next one, whose step command carries the laser's line as the step began: the
    // switch is held and goes out once Start or the handler has returned, before a Stop held
    // with it and not after the closing. True when held; false: nothing waits, the caller
    // switches the output at once.
    bool HoldOutputSwitch(RigOutput output, bool on);
    // Whether this program may clear the frame store as it closes: not while a scan session of
    // another scanner on the data root holds it. When no one holds it, this program takes it
    // for the rest of its run.
    bool MayClearFrameStore();

    // A frame while Capturing, to the handler that the Process Settings' "PC Control" and the
    // open player choose; `frame` is the grabbed frame (the stepped handler may replace it with
    // the stack's average or the two cameras combined).
    void CaptureFrame(FrameBitmap& frame) override;
    // One tick of the player feed's timer.
    void FrameSparkTick();

    // Review: loads the frame of the "Goto Frame" slider (from the cache when it is the one held)
    // into the grabbed frame; true also when neither reviewing nor compiling (nothing loaded).
    bool LoadScanFrame();
    // Processes the loaded frame with the compile window's settings into the reviewed picture
    // and shows it.
    void ProcessReviewFrame();
    // Both: what every change in the compile or area-of-interest window does while reviewing.
    void ReloadReviewFrame();

    // Compile threads; tests set one to compare against.
    void SetThreads(unsigned threads) { m_threads = threads; }

    const FrameBuffers& Buffers() const { return m_buffers; }
    const FrameBitmap& TextureBitmap() const { return m_textureBitmap; }
    const FrameBitmap& ReviewImage() const { return m_reviewImage; }
    const ReviewCache& Cache() const { return m_cache; }
    // Frame size of the last compile's frames (the raw scan header's image size).
    int32_t CompiledFrameWidth() const { return m_compiledWidth; }
    int32_t CompiledFrameHeight() const { return m_compiledHeight; }

private:
    // A command given while Start or a frame handler waits. Of two, the later in this list wins:
    // a Cancel after a Stop cancels, the closing outweighs both.
    enum class HeldCommand { None, Stop, Cancel, Close };

    bool VideoAvailable() const;
    void StartCapture();
    void Stop();
    void Cancel();
    void HandleFrame(FrameBitmap& frame);
    // True, and `command` held, while Start or a frame handler runs.
    bool HoldWhileBusy(HeldCommand command);
    void RunHeldCommand();
    void EndWhereItStands();
    // The frame in hand goes no further: a command is held or the capture has ended.
    bool FrameCut() const;
    // Every change of Capturing goes through here, so the screen saver's hold follows each one.
    void SetCapturing(bool capturing);
    bool InitializeChecks(const ProcessSettings& ps, int32_t frameKB);
    bool BuildBuffer(const ProcessSettings& ps);
    void SwitchOutputsOff();
    // The lamp's and the laser's commands for the rig's flags; the switches that show them
    // follow what the board took.
    void SendOutputs();
    void SendOutput(RigOutput output);
    void SendHeldSwitches();
    bool StoreFrame(const FrameBitmap& frame);
    // A frame could not be written to the store: the session stops with a box saying why.
    void StoreFailed(int32_t n, const std::string& reason);
    void AfterStoredFrame(const ProcessSettings& ps, const FrameBitmap& frame);
    bool FrameLimitReached();
    void CaptureStepped(const ProcessSettings& ps, FrameBitmap& frame);
    bool StackFilterTakes(const ProcessSettings& ps, FrameBitmap& frame);
    void StepTurntable(const ProcessSettings& ps);
    void BeginReview();
    // The frame store could not take every frame: no review, no compile.
    void EndWithoutStore();
    bool MarkersUsable();
    bool CompileFrames(const ProcessSettings& ps);
    bool WriteResult(const ProcessSettings& ps);
    void BackToStopped();

    SessionState& m_session;
    ScanResults& m_results;
    CompileSettingsState& m_compileWindow;
    const AoiWindowState& m_aoiWindow;
    const VideoState& m_video;
    const ViewModeState& m_view;
    const ScannerFolders& m_folders;
    ScannerStore& m_store;
    SessionSettings m_settings;
    const LiveVideoFrames& m_frames;
    SessionScreen* m_screen;
    SessionVideo* m_source; // camera 1 or the player
    platform::ScreenSaverInhibitor* m_screenSaver;
    FrameBuffers m_buffers;
    FrameBitmap m_stackedFrame;
    FrameBitmap m_grabbedFrame; // the loaded review or compile frame
    FrameBitmap m_reviewImage;  // what the review shows
    FrameBitmap m_textureBitmap;
    ReviewCache m_cache;
    unsigned m_threads = common::kAllCores;
    int32_t m_compiledWidth = 0;
    int32_t m_compiledHeight = 0;
    int m_frameFormat = kUncompressedFrames; // as Initialize prepared the buffers
    bool m_onDisc = true;
    int32_t m_storedFrames = 0; // frames the last Stop put into the frame store
    // Start or a capture handler runs, letting the window's events run while it pumps, steps or
    // waits.
    bool m_busy = false;
    HeldCommand m_held = HeldCommand::None;
    std::optional<bool> m_heldLaser; // a laser or lamp switch given while busy
    std::optional<bool> m_heldLamp;
    bool m_closed = false;               // the program ends: EndSessionForClose has run
    bool m_endStepping = false;          // the rig's RigServices::endStepping
    bool m_playerFramePending = false;   // a player frame was asked for and has not arrived
    platform::ExclusiveLock m_storeHold; // this program's hold on the frame store
};

} // namespace scanner
