/*
 * Copies the drive ratio typed into the settings box into the rig, but only when it reads as a
 * number above 0.
 */
#include "scanner/acquisition/rig/pciDeviceInterfaceSettings.h"

using namespace common;

namespace scanner {

Status ApplyMotorSettings(DeviceInterfaceSettings& settings)
{
    if (!settings.DriveRatioEntry)
        return Status::Ok();
    const std::string& entry = *settings.DriveRatioEntry;
    double ratio = 0.0;
    // On failure Rig.DriveRatio keeps its earlier value.
    if (!ParseNumberText(entry, ratio) || ratio <= 0.0)
        return Status::Fail("The drive ratio \"" + entry + "\" is not a number above 0.");
    settings.Rig.DriveRatio = ratio;
    return Status::Ok();
}

} // namespace scanner
