/*
 * Applies the Set Area Of Interest window's slider changes to its plain state. One record chosen
 * by side points at that side's slider, rectangle edge and label. A position that actually changes
 * is copied into the edge and the label, and the host reprocesses the reviewed frame. For a new
 * frame size all four ranges are set first and the default positions after, both through the
 * compile window's slider rules.
 */
#include "scanner/acquisition/review/clsAreaOfInterestRules.h"

#include <string>

#include "common/NumberFormat.h"
#include "scanner/acquisition/review/clsCompileSettingsRules.h"

using common::RoundHalfUp;

namespace scanner {

namespace {

// Pointers into one AoiWindowState; it must outlive the record.
struct AoiSlider {
    SliderValue* slider;
    int32_t* value;
    std::string* label;
    const char* caption;
};

AoiSlider SliderOf(AoiWindowState& s, AoiSide side)
{
    switch (side) {
    case AoiSide::Left:
        return {&s.LeftSlider, &s.area.Left, &s.LeftLabel, "Left "};
    case AoiSide::Right:
        return {&s.RightSlider, &s.area.Right, &s.RightLabel, "Right "};
    case AoiSide::Top:
        return {&s.TopSlider, &s.area.Top, &s.TopLabel, "Top "};
    case AoiSide::Bottom:
        break;
    }
    // Bottom, and any value outside the enum, ends here.
    return {&s.BottomSlider, &s.area.Bottom, &s.BottomLabel, "Bottom "};
}

// The edge takes the position as it is, e.g. Left at 160 gives area.Left 160 and label "Left 160".
void SliderChanged(const AoiSlider& side, AoiWindowHost& host)
{
    *side.value = side.slider->Position;
    *side.label = side.caption + std::to_string(side.slider->Position);
    host.ReloadAndProcessFrame();
}

void SetRange(AoiWindowState& s, AoiWindowHost& host, AoiSide side, int32_t min, int32_t max)
{
    const AoiSlider slider = SliderOf(s, side);
    if (SetSliderRange(*slider.slider, min, max))
        SliderChanged(slider, host);
}

// Example: width 641 and share 0.5 give 320.5, rounded half up to 321.
int32_t Share(int32_t size, double share)
{
    return RoundHalfUp(size * share);
}

} // namespace

void MoveAoiSlider(AoiWindowState& s, AoiWindowHost& host, AoiSide side, int32_t position)
{
    const AoiSlider slider = SliderOf(s, side);
    if (MoveSlider(*slider.slider, position))
        SliderChanged(slider, host);
}

void SetAoiApply(AoiWindowState& s, AoiWindowHost& host, bool checked)
{
    s.area.Apply = checked;
    host.ReloadAndProcessFrame();
}

void SetAoiSliderRanges(AoiWindowState& s, AoiWindowHost& host, int32_t width, int32_t height)
{
    const int32_t q = width, p = height;
    SetRange(s, host, AoiSide::Left, 1, Share(q, 0.5));
    SetRange(s, host, AoiSide::Right, Share(q, 0.5), q);
    SetRange(s, host, AoiSide::Top, 1, Share(p, 0.5));
    SetRange(s, host, AoiSide::Bottom, Share(p, 0.5), p);
    // Each position is clamped to its new range, and one already in place reprocesses nothing; a
    // range that clamps a slider reprocesses too, so one call may reprocess several times.
    MoveAoiSlider(s, host, AoiSide::Left, Share(q, 0.25));
    MoveAoiSlider(s, host, AoiSide::Right, Share(q, 0.75));
    MoveAoiSlider(s, host, AoiSide::Top, Share(p, 0.25));
    MoveAoiSlider(s, host, AoiSide::Bottom, Share(p, 0.75));
}

} // namespace scanner
