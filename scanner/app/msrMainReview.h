#pragma once

#include <cstdint>
#include <functional>

#include "scanner/acquisition/review/clsAreaOfInterestRules.h"
#include "scanner/acquisition/review/clsCompileSettingsRules.h"
#include "scanner/acquisition/review/msrReviewPanel.h"
#include "scanner/acquisition/video/msrLiveVideo.h"

namespace scanner {

class ScannerMainScreen;
class TclsCompilerSettingsForm;
class TclsClippingAreaSetForm;

// The scan session's steps the review needs; an empty one is not there yet.
struct ReviewSessionSteps {
    // Loads the frame of the "Goto Frame" slider (from the review cache when it is the one loaded
    // last) and processes it into the shown picture.
    std::function<void()> reloadAndProcessFrame;
    // A compile steps through the frames.
    std::function<bool()> compiling;
    // Scan > Settings > Compiler: the session's recompile, which ends by showing the compile
    // window (ShowCompileWindow). Empty: the window is shown.
    std::function<void()> setForRecompile;
};

// The main window's side of the frame review: it implements what the Scan Compile Settings and
// Set Area Of Interest windows ask of the main window, lays out the video panel for live video
// and review, sets the area of interest's and the centre slider's ranges, and opens both windows.
// Made by the main window with it; the windows are attached once they exist.
class TmsrMainReview : private CompileSettingsHost, private AoiWindowHost {
public:
    explicit TmsrMainReview(ScannerMainScreen& screen);
    TmsrMainReview(const TmsrMainReview&) = delete;
    TmsrMainReview& operator=(const TmsrMainReview&) = delete;

    // Null: the window is gone (or not made yet) and nothing is shown in it.
    void SetWindows(TclsCompilerSettingsForm* compileWindow, TclsClippingAreaSetForm* aoiWindow);
    void SetSessionSteps(const ReviewSessionSteps& steps) { m_steps = steps; }
    // Draws the centre marker on the live picture; empty without video.
    void SetLiveMarkerPainter(std::function<void(int32_t column)> painter);

    // What the windows are made with.
    CompileSettingsHost& CompileHost() { return *this; }
    AoiWindowHost& AoiHost() { return *this; }

    // The panel for live video (turned by the Video menu's `rotation`) and for review (turned
    // by the compile orientation; status panel 0 shows the shown frame's size). Nothing in
    // graphics mode, where the OpenGL view has its own layout.
    void LayoutVideoPanel(VideoRotation rotation);
    // The panel for a picture of width x height as it stands (a texture, a video before its
    // turn is known), the image shown outside graphics mode.
    void LayoutPanelForPicture(int width, int height);
    void LayoutReviewPanel() override;
    // The ranges for live video and for review.
    void SetAoiRanges(VideoRotation rotation);
    void SetReviewRanges() override;
    // Video > Set AOI and the compile window's "Set AOI": the window, modally, while live video
    // or the player is on or a session is in review; otherwise nothing.
    void ShowAoiForm() override;
    // At a video start: the centre slider spans `frameWidth` and goes back to the stored values.
    void ResetCompileSettingsSliders(int frameWidth);
    // The Video menu's rotation sets the compile orientation item `index`.
    void SetCompileOrientation(int index);
    void ShowCompileWindow();
    // Scan > Settings > Compiler.
    void Compiler1Click();
    // Both windows show the state as it stands (after the session changed it).
    void ShowWindowsState();

private:
    // CompileSettingsHost and AoiWindowHost.
    bool Reviewing() override;
    bool Compiling() override;
    bool VideoRunning() override;
    void ReloadAndProcessFrame() override;
    void DrawCenterMarker(int32_t column) override;

    void ApplyPanelLayout(const VideoPanelLayout& layout, bool showImage);

    ScannerMainScreen& m_screen;
    ScannerState& m_state;
    TclsCompilerSettingsForm* m_compileWindow = nullptr;
    TclsClippingAreaSetForm* m_aoiWindow = nullptr;
    ReviewSessionSteps m_steps;
    std::function<void(int32_t)> m_liveMarkerPainter;
};

} // namespace scanner
