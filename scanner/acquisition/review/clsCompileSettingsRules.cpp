/*
 * Keeps the Scan Compile Settings window's plain state consistent. Every slider move and range
 * change goes through MoveSlider or SetSliderRange, and a slider's change rule runs only when its
 * clamped position changed. The rules copy the position into the stored value and label, then,
 * depending on whether video runs, a review is open or a compile runs, have the host reprocess the
 * reviewed frame or start the centre-marker timer. Loading pushes the file's values through the
 * same sliders; saving copies the controls back into the values before writing.
 */
#include "scanner/acquisition/review/clsCompileSettingsRules.h"

#include <algorithm>
#include <string>
#include <utility>

#include "common/TextReader.h"
#include "scanner/acquisition/review/clsCompileSettingsFile.h"

using namespace common;

namespace scanner {

namespace {

constexpr const char* kNoScanFrame = "No Scan Frame";

// Only the three entries of kOrientationTexts are valid; -1 (no choice) is rejected.
bool ValidOrientationIndex(int32_t index)
{
    return index >= 0 && index <= 2;
}

// The change rules, run after a slider's position changed.

void AngleChanged(CompileSettingsState& s)
{
    // Needs no host: only the value and label follow, e.g. position 45 gives CameraAngle 45 and
    // "45 Deg.".
    const int32_t position = s.controls.AngleSlider.Position;
    s.values.CameraAngle = position;
    s.display.AngleLabel = std::to_string(position) + " Deg.";
}

void CenterChanged(CompileSettingsState& s, CompileSettingsHost& host)
{
    const int32_t position = s.controls.CenterSlider.Position;
    s.values.CenterMark = position;
    s.display.CenterLabel = "Position " + std::to_string(position);
    // Live pictures come without the marker: the timer draws it on each one. A reviewed picture
    // gets it from its processing.
    if (host.VideoRunning()) {
        s.display.CenterMarkerTimerOn = true;
        return;
    }
    // Without video the timer stops and only a review redraws; otherwise just the value and label
    // change.
    s.display.CenterMarkerTimerOn = false;
    if (host.Reviewing())
        host.ReloadAndProcessFrame();
}

void GotoFrameChanged(CompileSettingsState& s, CompileSettingsHost& host)
{
    const bool reviewing = host.Reviewing();
    // Outside review and compile the position stays in the slider only; GotoFrame and its label
    // keep the earlier frame.
    if (!reviewing && !host.Compiling())
        return;
    const int32_t position = s.controls.GotoFrameSlider.Position;
    s.values.GotoFrame = position;
    s.display.FrameLabel = "Frame " + std::to_string(position);
    // A compile loads and processes each frame itself.
    if (reviewing)
        host.ReloadAndProcessFrame();
}

void IsolationChanged(CompileSettingsState& s, CompileSettingsHost& host)
{
    // Outside review only the slider moves; the frame operations read its position anyway.
    if (!host.Reviewing())
        return;
    const int32_t position = s.controls.IsolationSlider.Position;
    s.values.IsolationLevel = position;
    s.display.LevelLabel = "Level " + std::to_string(position);
    host.ReloadAndProcessFrame();
}

// "Start" or "Stop": the marker takes the frame on screen, which is the slider's position even
// when GotoFrame still holds a frame of an earlier review.
bool MarkerClick(CompileSettingsState& s, CompileSettingsHost& host, bool start)
{
    // Outside review the label says there is no frame to mark and true is returned; in review the
    // result is false.
    if (!host.Reviewing()) {
        s.display.ResultLabel = kNoScanFrame;
        return true;
    }
    const int32_t frame = s.controls.GotoFrameSlider.Position;
    if (start) {
        s.values.StartMarker = frame;
        s.values.StartMarkerSet = true;
        s.display.ResultLabel = "Start Frame Registered";
    } else {
        s.values.StopMarker = frame;
        s.values.StopMarkerSet = true;
        s.display.ResultLabel = "Stop Frame Registered";
    }
    return false;
}

} // namespace

// A Max below Min counts as Min; e.g. range 1..90 and position 120 give 90. True only when the
// position changed, which tells callers to run the slider's rule.
bool MoveSlider(SliderValue& slider, int32_t position)
{
    const int32_t clamped = std::clamp(position, slider.Min, std::max(slider.Min, slider.Max));
    if (clamped == slider.Position)
        return false;
    slider.Position = clamped;
    return true;
}

// A max below min is raised to min, so 0..-5 becomes 0..0. The position is clamped into the new
// range; true only when that moved it.
bool SetSliderRange(SliderValue& slider, int32_t min, int32_t max)
{
    slider.Min = min;
    slider.Max = std::max(min, max);
    const int32_t clamped = std::clamp(slider.Position, slider.Min, slider.Max);
    if (clamped == slider.Position)
        return false;
    slider.Position = clamped;
    return true;
}

// Both marker flags are cleared, but StartMarker and StopMarker keep their frame numbers.
void CreateCompileSettings(CompileSettingsState& state)
{
    // Without a choice the frames are not turned; the "scs" file or the user may choose one.
    SetOrientation(state, 0);
    state.values.StartMarkerSet = false;
    state.values.StopMarkerSet = false;
}

BoxStatus LoadCompileSettings(CompileSettingsState& s, CompileSettingsHost& host,
                              const std::filesystem::path& file)
{
    TextReader in;
    // An open failure keeps its own status beside the warning text; a read failure shows the
    // reader's message as an error.
    if (Status opened = in.Open(file); !opened.ok)
        return BoxStatus::Fail(kCompileSettingsLoadFailedText, MessageIcon::Warning,
                               std::move(opened));
    CompileSettingsFile read;
    if (Status status = ReadCompileSettings(in, read); !status.ok)
        return BoxStatus::Fail(std::move(status.message), MessageIcon::Error);
    // When the slider moves, its rule replaces the stored value with the clamped position.
    s.values.CameraAngle = read.CameraAngle;
    if (MoveSlider(s.controls.AngleSlider, read.CameraAngle))
        AngleChanged(s);
    // The centre slider has no range yet; the next video start puts the mark on it.
    s.values.CenterMark = read.CenterMark;
    s.values.IsolationLevel = read.IsolationLevel;
    if (MoveSlider(s.controls.IsolationSlider, read.IsolationLevel))
        IsolationChanged(s, host);
    // A text matching none of the three exactly leaves the current choice.
    for (int32_t index = 0; index < 3; ++index)
        if (read.Orientation == kOrientationTexts[index])
            SetOrientation(s, index);
    SetFoldChecked(s, host, read.FoldCompileFrames);
    return BoxStatus::Ok();
}

BoxStatus SaveCompileSettings(CompileSettingsState& s, const std::filesystem::path& file)
{
    const CompileSettingsControls& c = s.controls;
    // The controls overwrite the stored values before writing, so the file holds what the window
    // shows.
    s.values.CameraAngle = c.AngleSlider.Position;
    // A slider without its range has never shown the stored mark: its 0 means nothing.
    if (c.CenterSlider.Max > 0)
        s.values.CenterMark = c.CenterSlider.Position;
    s.values.IsolationLevel = c.IsolationSlider.Position;
    // With no valid index the stored orientation text is written unchanged.
    if (ValidOrientationIndex(c.OrientationIndex))
        s.values.Orientation = kOrientationTexts[c.OrientationIndex];
    s.values.FoldCompileFrames = c.FoldChecked;

    CompileSettingsFile out;
    out.CameraAngle = s.values.CameraAngle;
    out.CenterMark = s.values.CenterMark;
    out.IsolationLevel = s.values.IsolationLevel;
    out.Orientation = s.values.Orientation;
    out.FoldCompileFrames = s.values.FoldCompileFrames;
    // On failure the values already copied from the controls stay in memory.
    if (Status written = WriteCompileSettingsFile(file, out); !written.ok)
        return BoxStatus::Fail(kCompileSettingsSaveFailedText, MessageIcon::Warning,
                               std::move(written));
    return BoxStatus::Ok();
}

void MoveAngleSlider(CompileSettingsState& s, int32_t position)
{
    if (MoveSlider(s.controls.AngleSlider, position))
        AngleChanged(s);
}

void MoveCenterSlider(CompileSettingsState& s, CompileSettingsHost& host, int32_t position)
{
    if (MoveSlider(s.controls.CenterSlider, position))
        CenterChanged(s, host);
}

void MoveGotoFrameSlider(CompileSettingsState& s, CompileSettingsHost& host, int32_t position)
{
    if (MoveSlider(s.controls.GotoFrameSlider, position))
        GotoFrameChanged(s, host);
}

void MoveIsolationSlider(CompileSettingsState& s, CompileSettingsHost& host, int32_t position)
{
    if (MoveSlider(s.controls.IsolationSlider, position))
        IsolationChanged(s, host);
}

void ChooseOrientation(CompileSettingsState& s, CompileSettingsHost& host, int32_t index)
{
    if (!ValidOrientationIndex(index))
        return;
    SetOrientation(s, index);
    if (!host.Reviewing())
        return;
    // In review the frame is reprocessed first, then the panel is laid out and its ranges set, in
    // this order.
    host.ReloadAndProcessFrame();
    host.LayoutReviewPanel();
    host.SetReviewRanges();
}

void SetFoldChecked(CompileSettingsState& s, CompileSettingsHost& host, bool checked)
{
    // An unchanged box does nothing, so loading the same flag reprocesses nothing.
    if (checked == s.controls.FoldChecked)
        return;
    s.controls.FoldChecked = checked;
    s.values.FoldCompileFrames = checked;
    if (host.Reviewing())
        host.ReloadAndProcessFrame();
}

bool StartMarkerClick(CompileSettingsState& s, CompileSettingsHost& host)
{
    return MarkerClick(s, host, true);
}

bool StopMarkerClick(CompileSettingsState& s, CompileSettingsHost& host)
{
    return MarkerClick(s, host, false);
}

void ClearNoScanFrame(CompileSettingsState& s)
{
    // A marker registered meanwhile keeps its text.
    if (s.display.ResultLabel == kNoScanFrame)
        s.display.ResultLabel.clear();
}

void SetAoiClick(CompileSettingsHost& host)
{
    if (host.Reviewing())
        host.ShowAoiForm();
}

void CenterMarkerTick(const CompileSettingsState& s, CompileSettingsHost& host)
{
    // Runs on each timer tick; it draws at the slider's position only while the flag is on and
    // video still runs.
    if (s.display.CenterMarkerTimerOn && host.VideoRunning())
        host.DrawCenterMarker(s.controls.CenterSlider.Position);
}

void SetCenterSliderMaximum(CompileSettingsState& s, CompileSettingsHost& host, int32_t maximum)
{
    // A narrower maximum clamps the position and runs CenterChanged, which rewrites CenterMark.
    if (SetSliderRange(s.controls.CenterSlider, 0, maximum))
        CenterChanged(s, host);
}

void ResetCompileSettingsSliders(CompileSettingsState& s, CompileSettingsHost& host,
                                 int32_t frameWidth)
{
    // The stored values, before a narrower range clamps the slider and its rule rewrites them.
    const int32_t centerMark = s.values.CenterMark;
    const int32_t cameraAngle = s.values.CameraAngle;
    // Example: stored mark 300, slider at 600 from a wider frame, width 400: the range clamps it
    // to 400 and sets CenterMark 400, then the move restores 300.
    SetCenterSliderMaximum(s, host, frameWidth);
    MoveCenterSlider(s, host, centerMark);
    MoveAngleSlider(s, cameraAngle);
}

void SetOrientation(CompileSettingsState& s, int32_t index)
{
    if (!ValidOrientationIndex(index))
        return;
    s.controls.OrientationIndex = index;
    s.values.Orientation = kOrientationTexts[index];
}

void ReviewBegins(CompileSettingsState& s)
{
    const int32_t position = s.controls.GotoFrameSlider.Position;
    s.values.GotoFrame = position;
    s.display.FrameLabel = "Frame " + std::to_string(position);
}

// The marker frame numbers stay; only the flags and the result text are cleared.
void ClearMarkers(CompileSettingsState& s)
{
    s.values.StartMarkerSet = false;
    s.values.StopMarkerSet = false;
    s.display.ResultLabel.clear();
}

void SetGotoFrameSlider(CompileSettingsState& s, CompileSettingsHost& host, int32_t maximum,
                        int32_t position)
{
    // The range runs the Goto Frame rule only if it clamped the position; the move runs it only if
    // the position still differs.
    if (SetSliderRange(s.controls.GotoFrameSlider, 0, maximum))
        GotoFrameChanged(s, host);
    MoveGotoFrameSlider(s, host, position);
}

} // namespace scanner
