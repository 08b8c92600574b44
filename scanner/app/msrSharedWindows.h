#pragma once

#include "scanner/app/gtResourceManagerPM.h"
#include "scanner/app/msrScannerWindows.h"

namespace shared {
class Sleeper;
}

namespace scanner {

class TmsrMainForm;

// The scanner's variants of the windows it shares with the builder: System Overview (its checks
// read the main window's DirectXOk), About, Color Settings over `colors` (the record the preview
// draws with) and the update notice, whose Yes closes through the main window's close, so its
// prompts run and the rig stops. The references outlive the windows.
SharedWindowMakers ScannerSharedWindows(const ScannerWindowSetup& setup, TmsrMainForm& mainForm,
                                        ColorResources& colors, shared::Sleeper& sleeper);

} // namespace scanner
