// The scan session's review of its stored frames and their compile into the raw scan; the rest
// of the session is in msrScanSession.cpp.
#include "scanner/acquisition/session/msrScanSession.h"

#include <string>

#include "common/NumberFormat.h"
#include "scanner/acquisition/compute/msrRawScanFile.h"
#include "scanner/acquisition/compute/msrScanCompile.h"
#include "scanner/acquisition/review/clsCompileSettingsRules.h"
#include "scanner/acquisition/review/msrReviewPanel.h"
#include "scanner/acquisition/shell/msrFrameStore.h"

using namespace common;

namespace scanner {

namespace {

// Used as both the caption and the first status line when CompileFrames opens the progress window.
constexpr const char* kCompileCaption = "Compiling Frames";

// Any scan kind other than texture or contour, including an unknown value, is treated as a
// geometry scan.
ScanKind KindOf(int scanKind)
{
    switch (scanKind) {
    case kTextureScan:
        return ScanKind::Texture;
    case kContourScan:
        return ScanKind::Contour;
    default:
        return ScanKind::Geometry;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Review

bool ScanSession::LoadScanFrame()
{
    // With no review or compile running there is no frame to load. Returning true lets
    // ReloadReviewFrame call ProcessReviewFrame, which then returns at its own guard.
    if (!m_session.Reviewing && !m_session.Compiling)
        return true;
    // The frame number comes from the slider position, so moving the slider picks the stored
    // frame.
    const int32_t n = m_compileWindow.controls.GotoFrameSlider.Position;
    // The review cache is passed only while reviewing; during a compile the frame is read with no
    // cache.
    Result<FrameBitmap> frame =
        ReadStoredFrame(m_folders.DataRoot, n, m_session.Reviewing ? &m_cache : nullptr);
    if (!frame.status.ok) {
        // The frame is emptied on failure so ProcessReviewFrame skips it and does not show a stale
        // frame.
        m_grabbedFrame = FrameBitmap{};
        m_screen->ShowStatus(2, " Display Failure Scan Frame " + std::to_string(n));
        return false;
    }
    m_grabbedFrame = std::move(frame.value);
    m_screen->ShowStatus(1, " Scan Frame " + std::to_string(n));
    return true;
}

// Runs the frame that LoadScanFrame grabbed through ProcessFrame with the review settings of the
// compile and AOI windows, then shows the result. Only Image1 is wired as an output.
void ScanSession::ProcessReviewFrame()
{
    if ((!m_session.Reviewing && !m_session.Compiling) || m_grabbedFrame.Empty())
        return;
    FrameProcessFlags flags;
    flags.Reviewing = true; // shown only: the compile writes the grid itself
    FrameOutputs outputs;
    outputs.Image1 = &m_reviewImage;
    const FrameSettings settings =
        ReviewFrameSettings(m_compileWindow, m_aoiWindow, KindOf(m_settings.process.ScanKind));
    // The frame is moved into ProcessFrame and then reset to empty, so a second call without a new
    // load returns at the guard.
    ProcessFrame(std::move(m_grabbedFrame), settings, flags, outputs);
    m_grabbedFrame = FrameBitmap{};
    m_screen->ShowReviewImage(m_reviewImage);
}

// The frame is only processed after a successful load; a failed load leaves the status line
// showing the failure.
void ScanSession::ReloadReviewFrame()
{
    if (LoadScanFrame())
        ProcessReviewFrame();
}

// ---------------------------------------------------------------------------------------------
// Compile

bool ScanSession::MarkersUsable()
{
    // The checks run in a fixed order and the first one that fails supplies the warning. Both
    // markers must be set, the start must come before the stop, the spread must be more than 5 and
    // no more than kMaxScannerFrames, and both markers must lie within the stored frames. For
    // example, start 10 and stop 15 is refused as too narrow, while start 10 and stop 16 passes
    // that check.
    const CompileSettings& v = m_compileWindow.values;
    const char* refusal = nullptr;
    std::string spreadText;
    // Takes the larger of the stored frame count and the session's frame counter. With 300 stored
    // frames and a counter of 250, the last usable frame is 299.
    const int32_t lastFrame = std::max(m_storedFrames, m_session.FrameCounter) - 1;
    if (!v.StartMarkerSet && !v.StopMarkerSet)
        refusal = "Start/Stop Markers Not Set";
    else if (!v.StartMarkerSet)
        refusal = "Start Marker Not Set";
    else if (!v.StopMarkerSet)
        refusal = "Stop Marker Not Set";
    else if (v.StartMarker >= v.StopMarker)
        refusal = "Start Frame Or Stop Frame Not Set Correctly";
    else if (v.StopMarker - v.StartMarker <= 5)
        refusal = "Insufficiant Frame Spread";
    else if (v.StopMarker - v.StartMarker > kMaxScannerFrames) {
        // The point grid holds kMaxScannerFrames + 1 frames.
        spreadText = "Frame Spread Exceeds " + std::to_string(kMaxScannerFrames) +
                     " Frames. Set the Start and Stop Markers Closer Together";
        // spreadText lives until the function returns, so the pointer is still valid when
        // ShowMessage reads it.
        refusal = spreadText.c_str();
    } else if (v.StartMarker < 0 || v.StopMarker > lastFrame)
        refusal = "Start Frame Or Stop Frame Not Set Correctly";
    if (!refusal)
        return true;
    m_screen->Messages().ShowMessage(refusal, MessageIcon::Warning);
    return false;
}

// Puts the session back in the stopped, reviewing state after a failed compile. SessionStopped is
// true again, so CompileSession will accept a retry. The review cache is cleared.
void ScanSession::BackToStopped()
{
    m_session.Compiling = false;
    m_session.SessionStopped = true;
    m_session.Reviewing = true;
    m_cache = ReviewCache{};
}

void ScanSession::CompileSession()
{
    // Only a stopped session can be compiled. While a compile runs, SessionStopped is false, so a
    // second request is refused here.
    if (!m_session.SessionStopped) {
        m_screen->ShowStatus(2, " Scan Session Could Not be Compiled");
        return;
    }
    if (!MarkersUsable())
        return;
    MessageSink& messages = m_screen->Messages();
    try {
        // This copy is taken before the compile pumps events, so CompileFrames and WriteResult
        // both work from the same values.
        const ProcessSettings ps = m_settings.process;
        m_session.Reviewing = false;
        m_session.Compiling = true;
        // The flags are switched before the compile starts, so LoadScanFrame reads without the
        // cache and this function refuses to start again.
        m_session.SessionStopped = false;
        const bool compiled = CompileFrames(ps);
        // After a cancel only Compiling is cleared. SessionStopped and Reviewing stay false.
        if (m_session.CancelRequested) {
            m_session.Compiling = false;
            return;
        }
        // If the compile fails, the || skips WriteResult; either failure returns the session to
        // the stopped state.
        if (!compiled || !WriteResult(ps)) {
            BackToStopped();
            return;
        }
        m_cache = ReviewCache{};
        m_session.Compiling = false;
        m_session.SessionCompiled = true;
        m_screen->ShowStatus(1, " Scan Session Compiled");
        // A texture scan offers a preview of the strip; every other kind offers a 3D build from
        // the compiled store.
        if (ps.ScanKind == kTextureScan) {
            if (messages.AskYesNo("Preview Texture Scan Result? ") == MessageAnswer::Yes) {
                // The strip is shown at its own size; the video frame size stays as it is.
                m_screen->ShowTexturePreview(m_textureBitmap);
                m_screen->ShowStatus(0, " Texture Size " + std::to_string(m_textureBitmap.width) +
                                            "x" + std::to_string(m_textureBitmap.height));
            }
        } else if (messages.AskYesNo("Display Raw 3D Model Build of Scan?") == MessageAnswer::Yes) {
            m_screen->BuildFromCompiledScan(m_store);
        }
    } catch (const std::exception&) {
        // On an exception the progress window is closed. A cancel is treated as in the normal
        // path, and any other failure goes back to stopped before the warning is shown.
        m_screen->CloseProgress();
        if (!m_session.CancelRequested)
            BackToStopped();
        else
            m_session.Compiling = false;
        messages.ShowMessage("Compile Process Failed", MessageIcon::Warning);
    }
}

// Resets the frame index, opens the progress window and builds a CompileJob from the stored frames
// folder, the review settings and the markers. It then runs CompileFrameStore with two callbacks:
// poll tracks progress and cancel, show displays each frame. The function returns true only when
// the compile ran to the end without a cancel.
bool ScanSession::CompileFrames(const ProcessSettings& ps)
{
    const CompileSettings& v = m_compileWindow.values;
    m_session.CompileFrameIndex = 0;
    m_screen->SetProgress(kCompileCaption, kCompileCaption, 0);
    m_screen->ShowProgress();

    CompileJob job;
    job.frameFolder = std::filesystem::path(m_folders.DataRoot) / "frames";
    job.settings = ReviewFrameSettings(m_compileWindow, m_aoiWindow, KindOf(ps.ScanKind));
    job.StartMarker = v.StartMarker;
    job.StopMarker = v.StopMarker;
    const int32_t spread = v.StopMarker - v.StartMarker;
    // Between frames: the slider follows the compile, the window system runs, Cancel is seen.
    auto poll = [&](int percent) {
        // Maps the percentage onto the marker range. With start 100, stop 300 and 25%, the frame
        // is 100 + RoundHalfUp(50) = 150, and the compile frame index becomes 50.
        const int32_t n = v.StartMarker + RoundHalfUp(percent / 100.0 * spread);
        m_screen->MoveReviewSlider(n);
        m_session.CompileFrameIndex = n - v.StartMarker;
        m_screen->SetProgress("Compiling Scan Frames", "Compiling Scan Frame " + std::to_string(n),
                              percent);
        m_screen->ShowStatus(1, " Compiling Scan Frame " + std::to_string(n));
        m_screen->PumpEvents();
        // The callback answers false once Cancel has been requested.
        return !m_session.CancelRequested;
    };
    // The frames go by in the main window's image as they are processed.
    auto show = [this](const FrameBitmap& shown) { m_screen->ShowReviewImage(shown); };
    CompileResult result;
    const Status status =
        CompileFrameStore(job, m_store, m_textureBitmap, result, m_threads, poll, show);
    // Cancel is checked before the status, so a cancelled compile never shows the failure message.
    if (m_session.CancelRequested) {
        m_screen->CloseProgress();
        m_session.Compiling = false;
        return false;
    }
    if (!status.ok) {
        m_screen->CloseProgress();
        std::string text = "Compile Process Failed. ";
        // Both markers are included in the count, so start 100 and stop 300 gives "of 201".
        if (result.FramesFailed > 0)
            text += std::to_string(result.FramesFailed) + " of " + std::to_string(spread + 1) +
                    " Scan Frames Could Not be Compiled. ";
        m_screen->Messages().ShowMessage(text + status.message, MessageIcon::Warning);
        return false;
    }
    // The compiled frame size is kept for the RSD header that WriteResult writes.
    m_compiledWidth = result.FrameWidth;
    m_compiledHeight = result.FrameHeight;
    m_session.CompileFrameIndex = result.FramesProcessed;
    // The slider ends on the stop marker, whatever the last percentage poll showed.
    m_screen->MoveReviewSlider(v.StopMarker);
    m_screen->SetProgress("Completed", "Completed", 100);
    m_screen->CloseProgress();
    return true;
}

// Creates the data folder. A texture scan saves the strip as "data/st"; any other kind writes the
// frame store as RSD to "data/slm" with a header taken from the compile window. On success the
// result is flagged as present and not yet saved.
bool ScanSession::WriteResult(const ProcessSettings& ps)
{
    const std::filesystem::path data = std::filesystem::path(m_folders.DataRoot) / "data";
    std::error_code ec;
    // The error from create_directories is ignored here; a missing folder shows up as the save or
    // write failing below.
    std::filesystem::create_directories(data, ec);
    if (ps.ScanKind == kTextureScan) {
        const Status saved = SaveBmpFile(m_textureBitmap, data / "st");
        if (!saved.ok) {
            m_screen->Messages().ShowMessage("Texture Scan Result Saving Failed. " + saved.message,
                                             MessageIcon::Warning);
            return false;
        }
        m_results.TextureResultPresent = true;
        // ScanFiles clears these flags once the texture is saved or replaced.
        m_results.TextureResultSaved = false;
        return true;
    }
    const CompileSettingsState& window = m_compileWindow;
    RsdWriteSettings header;
    header.FrameWidth = m_compiledWidth;
    header.FrameHeight = m_compiledHeight;
    // The angle and center come from the slider positions, while the markers come from the compile
    // values checked in MarkersUsable.
    header.CameraAngle = window.controls.AngleSlider.Position;
    header.CenterMark = window.controls.CenterSlider.Position;
    header.StartMarker = window.values.StartMarker;
    header.StopMarker = window.values.StopMarker;
    header.VideoSourceName = m_video.VideoSourceName;
    m_screen->ShowStatus(1, " Buffering Scan Compilation. Please Stand By...");
    if (!WriteRsdFile(m_store, header, data / "slm").ok) {
        m_screen->Messages().ShowMessage(kRsdWriteFailedText, MessageIcon::Warning);
        m_screen->ShowStatus(2, " Scan Result Root File Buffering Failed");
        return false;
    }
    m_screen->ShowStatus(1, " Buffering Scan Compilation Completed");
    m_results.ScanResultPresent = true;
    m_results.ScanResultSaved = false;
    return true;
}

} // namespace scanner
