#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/Status.h"

namespace platform {

// One command or reply of the USB I/O board: always eight bytes.
using BoardReport = std::array<uint8_t, 8>;

// The text RecentError() gives while no error is pending: exactly one blank. Callers compare
// with it; an empty text counts as an error.
inline constexpr const char* kNoBoardError = " ";

// The USB I/O board that switches the turntable motor, the laser and the lamp. The scanner
// addresses boards by number from 0 in the order FindDevices() found them. Every operation
// that talks to a board also leaves its failure in RecentError(), because the detection reads
// the board's state from there after it has asked for the identification texts.
class IoBoard {
public:
    virtual ~IoBoard() = default;

    // Looks for boards again; NumberOfDevices() then counts what was found.
    virtual void FindDevices() = 0;
    virtual int NumberOfDevices() = 0;

    // Opens board `device` for commands. Fails when there is no such board or it cannot be
    // opened (no permission, unplugged); the reason names the device.
    virtual common::Status InitPorts(int device) = 0;

    // Sets the direction bits of port A (0xFF: every line an output).
    virtual common::Status DirectionA(int device, uint8_t directionA, uint8_t directionB) = 0;

    // Sends one command to board `device`.
    virtual common::Status WriteDevice(int device, const BoardReport& command) = 0;

    // Reads one reply from board `device` into `reply` (out). Fails when none arrives in time.
    virtual common::Status ReadDevice(int device, BoardReport& reply) = 0;

    // The last failure's text, or kNoBoardError when none is pending.
    virtual std::string RecentError() = 0;
    virtual void ClearRecentError() = 0;

    // Identification of the board and of this access layer, shown in the settings window.
    // `issueDate` (out) receives the date text of the layer's version.
    virtual int Version(std::string& issueDate) = 0;
    virtual std::string DeviceMfr(int device) = 0;
    virtual std::string DeviceProd(int device) = 0;
    virtual std::string DeviceSer(int device) = 0;
    virtual int DeviceVID(int device) = 0;
    virtual int DevicePID(int device) = 0;
    virtual int DeviceDID(int device) = 0;
    virtual std::string About() = 0;
    virtual std::string Copyright() = 0;
};

} // namespace platform
