#pragma once

#include <cstdint>
#include <string>

namespace scanner {

// The Scan Compile Settings window's values and controls as plain data. The window edits them;
// the scan session, the frame review and the live video read them, and the session sets the
// "Goto Frame" slider's range and position and clears the marker flags.

// The values the window keeps (and, the first five, writes to the "scs" settings file).
struct CompileSettings {
    int32_t CameraAngle = 1;    // degrees between camera and laser
    int32_t CenterMark = 0;     // turntable centre column of the frame
    int32_t IsolationLevel = 1; // 1..255
    // "No Rotation", "CW" or "CCW". Frames are not turned until the user or the "scs" file asks.
    std::string Orientation = "No Rotation";
    bool FoldCompileFrames = false;
    int32_t GotoFrame = 0; // the frame last chosen with "Goto Frame"
    int32_t StartMarker = 0;
    int32_t StopMarker = 0;
    bool StartMarkerSet = false;
    bool StopMarkerSet = false;
};

// A slider as other parts see it.
struct SliderValue {
    int32_t Min = 0;
    int32_t Max = 0;
    int32_t Position = 0;
};

// The controls other parts read directly (the frame operations read the slider positions and
// the orientation list's index, not the stored values) or set (ranges and positions).
struct CompileSettingsControls {
    SliderValue AngleSlider{1, 90, 1};      // "Camera Angle"
    SliderValue CenterSlider{0, 0, 0};      // "TurnTable Center"; range set with the frame size
    SliderValue GotoFrameSlider{0, 0, 0};   // "Goto Frame"; range set by the session
    SliderValue IsolationSlider{1, 255, 1}; // "Scan Line Isolation"
    int32_t OrientationIndex = 0;           // 0 "No Rotation", 1 "CW", 2 "CCW"; -1 none
    bool FoldChecked = false;               // "Fold Frame"
};

// What the window shows besides the controls: its labels and whether its centre-marker timer
// runs (it draws the centre column on the live picture every 10 ms).
struct CompileSettingsDisplay {
    std::string AngleLabel = "Angle Deg.";
    std::string CenterLabel = "Position";
    std::string FrameLabel = "Frame";
    std::string LevelLabel = "Level";
    std::string ResultLabel = "Result";
    bool CenterMarkerTimerOn = false;
};

// The window's whole state.
struct CompileSettingsState {
    CompileSettings values;
    CompileSettingsControls controls;
    CompileSettingsDisplay display;
};

} // namespace scanner
