#pragma once

#include <cstdint>

#include "scanner/acquisition/review/clsAreaOfInterest.h"

namespace scanner {

// The Set Area Of Interest window's rules over its plain state. Its sliders behave as the
// compile window's (clsCompileSettingsRules.h): clamped to their ranges, with their rule run only
// when the position changes.

// What the window asks of the main window.
class AoiWindowHost {
public:
    virtual ~AoiWindowHost() = default;
    // Reloads and re-processes the reviewed frame with the new rectangle; nothing outside review
    // and compile (live video takes the rectangle with its next frame).
    virtual void ReloadAndProcessFrame() = 0;
};

enum class AoiSide { Left, Right, Top, Bottom };

// A slider moved by the user or set by the ranges below: its side of the rectangle and its label
// follow, and the reviewed frame is processed again.
void MoveAoiSlider(AoiWindowState& state, AoiWindowHost& host, AoiSide side, int32_t position);
// "Apply" checked or cleared.
void SetAoiApply(AoiWindowState& state, AoiWindowHost& host, bool checked);

// The ranges and default positions for a frame shown `width` x `height` (after any turn): Left
// 1..width/2 at width/4, Right width/2..width at 3 width/4, Top 1..height/2 at height/4, Bottom
// height/2..height at 3 height/4 (halves and quarters rounded half up). The rectangle becomes the
// middle half of the frame in each direction; Apply stays as it was. Each range is set at once,
// so a frame narrower than the design ranges still gets its own.
void SetAoiSliderRanges(AoiWindowState& state, AoiWindowHost& host, int32_t width, int32_t height);

} // namespace scanner
