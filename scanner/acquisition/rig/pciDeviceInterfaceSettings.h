#pragma once

#include <optional>
#include <string>

#include "common/Status.h"
#include "scanner/acquisition/rig/pciDeviceControl.h"

namespace scanner {

// The Device Interface Settings window's values as the scanner holds them: the rig's state, the
// settle time after each frame's step, and the drive ratio as typed into the window's box. The
// scanner's core owns the one record; the window shows and edits it as the user changes a
// control, and the scan session steps the turntable and switches the outputs through it.
struct DeviceInterfaceSettings {
    RigState Rig;
    int SettleTimeMs = 0;
    // The drive ratio box's text, which may not have been taken into Rig.DriveRatio yet (the
    // box is checked when the user leaves it). None: there is no window, the rig's ratio stands.
    std::optional<std::string> DriveRatioEntry;
};

// What Start takes before a PC-controlled live scan, and the window before it writes its file:
// the drive ratio typed into the box becomes the rig's. (The window's other values act on the
// rig as they are chosen.) Fails, naming the entry and keeping the rig's ratio, when the box
// holds no number above 0.
common::Status ApplyMotorSettings(DeviceInterfaceSettings& settings);

} // namespace scanner
