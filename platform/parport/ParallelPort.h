#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "common/Status.h"

namespace platform {

// Data-register addresses of LPT1, LPT2 and LPT3 on a PC.
inline constexpr std::array<int, 3> kLptAddresses{0x378, 0x278, 0x3BC};

// What a look-up of LPTn found: the data-register address, or 0 when the system has no such
// port. `error` tells a port that exists but cannot be used, or a system without parallel-port
// support, from a port that simply is not there; `reason` then says why.
struct LptLookup {
    int address = 0;
    bool error = false;
    std::string reason;
};

// The PC's parallel port, whose data lines step the turntable's motor driver. One port is
// claimed at a time, between Open and Close.
class ParallelPort {
public:
    virtual ~ParallelPort() = default;

    // Looks up LPT `lpt` (1 to 3).
    virtual LptLookup GetLptPortAddress(int lpt) = 0;

    // Claims the port whose data register is at `address` for writing. Fails, naming the
    // device and the system's reason, when it cannot be opened or claimed.
    virtual common::Status Open(int address) = 0;

    // Sets the eight data lines of the claimed port.
    virtual common::Status WriteData(uint8_t value) = 0;

    // Releases the port; does nothing when none is claimed.
    virtual void Close() = 0;
};

// The port the scanner steps through: the simulated port when `simulated` (the same choice as
// the simulated board), else the ppdev port.
std::unique_ptr<ParallelPort> CreateParallelPort(bool simulated);

} // namespace platform
