#pragma once

#include <cstdint>
#include <filesystem>

#include "common/BoxStatus.h"
#include "scanner/acquisition/review/clsCompileSettings.h"

namespace scanner {

// The Scan Compile Settings window's rules over its plain state: loading and saving "scs", what
// each control does, and the slider moves the main window and the scan session make. The window
// only mirrors CompileSettingsState; everything it shows is decided here.
//
// Sliders behave as the window's sliders do: a position is clamped to the range, and the
// slider's change rule runs only when the position actually changes.

// What the window asks of the main window.
class CompileSettingsHost {
public:
    virtual ~CompileSettingsHost() = default;
    // A stopped session's frames are being stepped through.
    virtual bool Reviewing() = 0;
    // A compile steps through the frames (the "Goto Frame" slider follows it).
    virtual bool Compiling() = 0;
    // Live video or the player is on.
    virtual bool VideoRunning() = 0;
    // Loads the frame of the "Goto Frame" slider (from the review cache when it is the one loaded
    // last) and processes it into the shown picture with the settings in force.
    virtual void ReloadAndProcessFrame() = 0;
    // Draws the centre marker at `column` on the shown live picture and refreshes it.
    virtual void DrawCenterMarker(int32_t column) = 0;
    virtual void LayoutReviewPanel() = 0;
    // The area of interest's and the centre slider's ranges for the reviewed frame.
    virtual void SetReviewRanges() = 0;
    virtual void ShowAoiForm() = 0;
};

inline constexpr const char* kOrientationTexts[] = {"No Rotation", "CW", "CCW"};
// How long "No Scan Frame" stays on the result label.
inline constexpr int kNoScanFrameMs = 600;
// How often the centre-marker timer draws while it runs.
inline constexpr int kCenterMarkerTimerMs = 10;

// Moves `slider` to `position`, clamped to its range; true when the position changed.
bool MoveSlider(SliderValue& slider, int32_t position);
// Gives `slider` the range `min`..`max` (a maximum below the minimum is raised to it) and clamps
// its position into the range; true when that moved the position.
bool SetSliderRange(SliderValue& slider, int32_t min, int32_t max);

// The state of a freshly created window: the design values, "No Rotation" chosen, no marker.
void CreateCompileSettings(CompileSettingsState& state);

inline constexpr const char* kCompileSettingsLoadFailedText =
    "Compile Settings File Loading Failed";
inline constexpr const char* kCompileSettingsSaveFailedText = "Compile Settings File Saving Failed";

// Reads `file` into the values and the controls. The camera angle and the isolation level go
// onto their sliders; the centre mark is only stored (the slider gets it once its range is
// known, see ResetCompileSettingsSliders); "No Rotation", "CW" and "CCW" choose their item (any
// other text changes nothing); the fold box is checked by "true" alone. A file that cannot be
// opened fails with the box kCompileSettingsLoadFailedText (warning); a damaged one with the
// reader's message as the box (error); either way nothing changes. The caller shows the box.
common::BoxStatus LoadCompileSettings(CompileSettingsState& state, CompileSettingsHost& host,
                                      const std::filesystem::path& file);

// Takes the camera angle, the centre mark and the isolation level from the sliders (the centre
// mark only once the centre slider has a range: before any video or review it still stands at 0
// and the stored mark is kept), the orientation from the chosen item (none chosen: kept), and
// rewrites `file`. A failure has the box kCompileSettingsSaveFailedText (warning), which the
// caller shows.
common::BoxStatus SaveCompileSettings(CompileSettingsState& state,
                                      const std::filesystem::path& file);

// The controls. Each is what happens when the user moves, picks or clicks it; the slider moves
// are also how other parts set the sliders.
void MoveAngleSlider(CompileSettingsState& state, int32_t position);
void MoveCenterSlider(CompileSettingsState& state, CompileSettingsHost& host, int32_t position);
void MoveGotoFrameSlider(CompileSettingsState& state, CompileSettingsHost& host, int32_t position);
void MoveIsolationSlider(CompileSettingsState& state, CompileSettingsHost& host, int32_t position);
// The orientation list's item `index` (0 "No Rotation", 1 "CW", 2 "CCW") picked by the user.
void ChooseOrientation(CompileSettingsState& state, CompileSettingsHost& host, int32_t index);
void SetFoldChecked(CompileSettingsState& state, CompileSettingsHost& host, bool checked);
// "Start" and "Stop": in review the frame on screen (the "Goto Frame" slider's position) becomes
// the marker. Otherwise "No Scan Frame" shows; true then, and ClearNoScanFrame is due after
// kNoScanFrameMs.
bool StartMarkerClick(CompileSettingsState& state, CompileSettingsHost& host);
bool StopMarkerClick(CompileSettingsState& state, CompileSettingsHost& host);
void ClearNoScanFrame(CompileSettingsState& state);
void SetAoiClick(CompileSettingsHost& host);
// One tick of the centre-marker timer.
void CenterMarkerTick(const CompileSettingsState& state, CompileSettingsHost& host);

// Set from other parts of the program.
// The centre slider's range 0..`maximum` (a frame's last column, or its width for live video).
void SetCenterSliderMaximum(CompileSettingsState& state, CompileSettingsHost& host,
                            int32_t maximum);
// At a video start: the centre slider spans `frameWidth`, and the centre and angle sliders go
// back to the stored centre mark and camera angle.
void ResetCompileSettingsSliders(CompileSettingsState& state, CompileSettingsHost& host,
                                 int32_t frameWidth);
// The Video menu's rotation: the orientation item `index` chosen without the list's own rule.
void SetOrientation(CompileSettingsState& state, int32_t index);
// A review begins (Stop, or set for a recompile) on the slider's frame: the session placed the
// slider before reviewing, so the frame label and GotoFrame are brought to it here.
void ReviewBegins(CompileSettingsState& state);
// Initialize: the markers are no longer registered, and the result label forgets them.
void ClearMarkers(CompileSettingsState& state);
// The scan session's review slider: range 0..`maximum`, then `position`.
void SetGotoFrameSlider(CompileSettingsState& state, CompileSettingsHost& host, int32_t maximum,
                        int32_t position);

} // namespace scanner
