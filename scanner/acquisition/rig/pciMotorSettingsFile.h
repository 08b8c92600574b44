#pragma once

#include <filesystem>

#include "common/Status.h"

namespace scanner {

// The rig's motor and interface settings as the file "settings/mc" of the data root keeps them:
// nine lines, CR LF, one value each, in this order. Booleans are "TRUE" or "FALSE"; the drive
// ratio is a real in the 23-character scientific form.
struct MotorSettings {
    int PortAddress = 0;      // parallel port data register: 888, 632 or 956
    double DriveRatio = 0.0;  // motor revolutions per turntable revolution, > 0
    int StepMode = 0;         // microsteps per full step: 1, 2, 4, 8, 16 or 10
    int StepAngleSteps = 0;   // full steps per motor revolution: 400, 200 or 48
    int ParallelStepRate = 0; // parallel Step Rate slider position, 1..250
    bool ParallelClockwise = false;
    int UsbStepRate = 0; // USB Step Rate slider position, 1..254
    bool UsbClockwise = false;
    int SettleTimeMs = 0; // wait after each frame's step, 1..1000 ms
};

// The values of the window's "Default" button and of a fresh installation: LPT1, direct drive,
// eighth steps of a 0.9° motor, both step rates 50, clockwise, 100 ms settle time.
MotorSettings DefaultMotorSettingsValues();

// Reads the file into `out`. A Boolean line is true only when it reads exactly "TRUE". Fails,
// leaving `out` unchanged, when the file cannot be opened, a number line holds anything but a
// number, or the file ends before its ninth line (the message names the file and the line).
common::Status ReadMotorSettingsFile(const std::filesystem::path& path, MotorSettings& out);

// Replaces the file with the nine lines of `settings`; the old file stays as it was on failure.
common::Status WriteMotorSettingsFile(const std::filesystem::path& path,
                                      const MotorSettings& settings);

} // namespace scanner
