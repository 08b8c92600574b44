#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "common/BoxStatus.h"
#include "common/MessageSink.h"
#include "common/Status.h"
#include "platform/desktop/ScreenSaverInhibitor.h"
#include "scanner/acquisition/session/msrScanSession.h"
#include "scanner/acquisition/shell/msrScanFiles.h"
#include "scanner/acquisition/video/msrLiveVideo.h"
#include "scanner/acquisition/video/msrScannerVideo.h"
#include "scanner/acquisition/video/msrSessionVideo.h"
#include "scanner/preview/msrPreviewBuild.h"

namespace scanner {

// The scanner without its windows: the state every part shares, the settings records, the video
// (both cameras, the recorder, the player and re-encoder), the live video's frame bitmaps, the
// compiled scan, the scan session and the preview model, wired to each other directly. A camera
// frame reaches the session as an argument (live video hands it to FrameSink()); the session
// reads the current frames from here, not through a window; the 3D view draws the preview model
// kept here.
//
// The core holds the settings records the settings windows show and edit (Settings()), and what
// the rig routines work with once the rig is attached. Each unit shows and asks what it needs on
// its own slice of the screen, which the program attaches here and the core hands on: the
// session's (SessionScreen, msrScanSession.h) and the video's (VideoScreen, msrScannerVideo.h).
// The main window implements them over its windows; the benchmark over the simulated rig, whose
// threaded camera is a video source of its own (SessionVideo).

// The settings windows' values, each held once here: the Process Settings and Device Interface
// Settings windows show and edit them, the scan session reads them at the moment of use.
struct ScannerSettings {
    // Until the Process Settings window reads its file: the settings of a fresh installation.
    ProcessSettings process = DefaultProcessSettingsValues();
    DeviceInterfaceSettings device;
};

class ScannerCore {
public:
    ScannerCore();
    ~ScannerCore();
    ScannerCore(const ScannerCore&) = delete;
    ScannerCore& operator=(const ScannerCore&) = delete;

    // The program's side, once it is there; until then the session sees no video and a screen
    // that shows nothing. `video` is the session's video source; null: the core's own video
    // (AttachVideo). `screenSaver` (may be null) is held off while a session captures.
    void Attach(SessionScreen& screen, SessionVideo* video,
                platform::ScreenSaverInhibitor* screenSaver);
    // The program's side goes: a hold on the screen saver ends, the stand-ins come back.
    void Detach();

    // The video over the two cameras' components (camera 1 also plays, records and re-encodes),
    // shown on `screen`; the components and the screen outlive it or DetachVideo.
    void AttachVideo(VideoComponent& camera1, VideoComponent& camera2, VideoScreen& screen,
                     common::MessageSink& messages);
    // The video goes, before its components and screen do.
    void DetachVideo();
    // Null until AttachVideo.
    ScannerVideo* Video() { return m_scannerVideo.get(); }

    // The File menu's scan, texture, frame and OBJ files over `screen` (its dialogs, progress,
    // the preview and the texture view); the screen outlives them or DetachFiles.
    void AttachFiles(ScanFilesHost& screen, common::MessageSink& messages);
    void DetachFiles();
    // Null until AttachFiles.
    ScanFiles* Files() { return m_files.get(); }

    // The rig's board, port, clock and display, which the Device Interface Settings window
    // holds; until it is attached (and after it is detached with {}), none.
    void AttachRig(const RigServices& access) { m_rigAccess = access; }
    const RigServices& RigAccess() const { return m_rigAccess; }

    ScannerState& State() { return m_state; }
    const ScannerState& State() const { return m_state; }
    ScannerSettings& Settings() { return m_settings; }
    LiveVideoFrames& Frames() { return m_frames; }
    ScanSession& Session() { return m_session; }
    // The grid the last compile filled.
    const ScannerStore& CompiledScan() const { return m_store; }
    // Where live video hands every frame while a session captures.
    CapturedFrameSink& FrameSink() { return m_session; }

    // The preview model the 3D view draws: its grid and triangles.
    const ScannerStore& PreviewModel() const { return m_preview; }
    // A raw scan file opened into the preview model; the 3D view's steps (graphics mode, the
    // model shown) come through `calls`, the centring's measures go to `measures`. Reports its
    // own failures through the screen's boxes. A file cut short shows the points it holds, then
    // says so in status panel 2 and a warning box (calls.incomplete is the core's own).
    common::Status BuildPreviewFromScan(const std::filesystem::path& file,
                                        const PreviewRoadCalls& calls, PreviewMeasures& measures);
    // The preview model of a compiled grid, CompiledScan() after a compile (its raw scan
    // "data/slm" beside it).
    common::Status BuildPreviewFromCompiledScan(const ScannerStore& compiled,
                                                const PreviewRoadCalls& calls,
                                                PreviewMeasures& measures);
    // The preview model and its grid go: a new video makes a new scan.
    void FreePreviewModel();
    // Threads of the compile and the preview builds; tests set one to compare against.
    void SetThreads(unsigned threads);

private:
    // The session's video source: the attached one, else the core's own video, else none.
    SessionVideo& VideoSource();
    // The session shows on the attached screen and reads the video source of the moment.
    void AttachSession();
    // A preview road's end: a failure clears the step it stopped at from status panel 1 and
    // shows its box.
    common::Status PreviewRoadEnded(const common::BoxStatus& ended);

    ScannerState m_state;
    ScannerSettings m_settings;
    RigServices m_rigAccess;
    LiveVideoFrames m_frames;
    ScannerStore m_store; // the compile's grid
    ScanSession m_session;
    ScannerStore m_preview; // the preview's grid and triangles
    unsigned m_threads = common::kAllCores;
    // Until Attach: a stand-in that shows nothing, answers No and gives no video.
    SessionScreen* m_screen;
    SessionVideo* m_video = nullptr; // null: m_scannerVideo, when there is one
    std::unique_ptr<ScannerVideo> m_scannerVideo;
    std::unique_ptr<ScanFiles> m_files;
    platform::ScreenSaverInhibitor* m_screenSaver = nullptr;
};

} // namespace scanner
