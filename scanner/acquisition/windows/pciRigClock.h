#pragma once

#include "scanner/acquisition/rig/pciDeviceControl.h"

namespace scanner {

// The rig's real clock: the system's monotonic clock, and sleeps of the calling thread.
class SteadyRigClock : public RigClock {
public:
    void Sleep(int milliseconds) override;
    int64_t TickCount() override;
};

} // namespace scanner
