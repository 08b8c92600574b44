#pragma once

#include "scanner/acquisition/rig/pciDeviceControl.h"

namespace scanner {

// The rig's real clock: the system's monotonic clock. Its waits keep the window alive: the
// calling thread handles its events (input, timers, painting) until the time is up, and returns
// no earlier than that. An event handled meanwhile may start other work, so the callers guard
// against being entered again (the scan session holds its commands until a step is done).
class SteadyRigClock : public RigClock {
public:
    void Sleep(int milliseconds) override;
    int64_t TickCount() override;
};

} // namespace scanner
