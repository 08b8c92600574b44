#pragma once

#include <string>

#include "scanner/acquisition/compute/msrFrameProcessing.h"
#include "scanner/acquisition/review/clsCompileSettings.h"

namespace scanner {

// The Set Area Of Interest window's state as plain data: the rectangle the frame operations
// search (its four numbers follow the sliders' positions, Apply the box), the four sliders and
// their labels. The window edits it; the live picture, the review and the compile read `area`.
// It lives in memory only: every program start begins with these design values.
struct AoiWindowState {
    AreaOfInterest area;                     // Left 0, Right 400, Top 0, Bottom 300, Apply off
    SliderValue LeftSlider{0, 400, 0};       // "Left"
    SliderValue RightSlider{400, 800, 400};  // "Right"
    SliderValue TopSlider{0, 300, 0};        // "Top"
    SliderValue BottomSlider{300, 600, 300}; // "Bottom"
    std::string LeftLabel = "Left";
    std::string RightLabel = "Right";
    std::string TopLabel = "Top";
    std::string BottomLabel = "Bottom";
};

} // namespace scanner
