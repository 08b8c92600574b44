/*
 * Plays a USB I/O board in memory from a SimulatedIoBoardSetup. Every board operation first passes
 * CheckDevice, which fails with the setup's failure text or for a number outside NumberOfDevices()
 * and leaves that text in m_recentError, so nothing succeeds before FindDevices(). Accepted writes
 * are recorded and then played by Play, which moves the atomic turntable angle and the laser and
 * lamp flags that other threads read.
 */
#include "platform/ioboard/SimulatedIoBoard.h"

#include <utility>

using namespace common;

namespace platform {

namespace {

constexpr uint8_t kStepCommand = 0x0B;
constexpr uint8_t kPortACommand = 0x01;
constexpr uint8_t kPortBCommand = 0x02;
constexpr uint8_t kResetCommand = 0x00;
constexpr uint8_t kShutdownArgument = 0x04;
constexpr uint8_t kClockwiseBit = 0x01;
constexpr uint8_t kLaserBit = 0x08; // port A line 3
constexpr uint8_t kLampBit = 0x20;  // port B line 5
constexpr double kFullTurnDegrees = 360.0;

// Microsteps per full step for the mode code in bits 4..6 of a step command.
int MicrostepsForCode(int code, int manualMicrosteps)
{
    // Codes 5 to 7 fall back to manualMicrosteps, like code 0.
    switch (code) {
    case 1:
        return 2;
    case 2:
        return 4;
    case 3:
        return 8;
    case 4:
        return 16;
    default:
        return manualMicrosteps;
    }
}

} // namespace

SimulatedIoBoard::SimulatedIoBoard(SimulatedIoBoardSetup setup) : m_setup(std::move(setup)) {}

void SimulatedIoBoard::FindDevices()
{
    m_found = true;
    // Replaces any pending error, so calling FindDevices() also drops what an earlier failure
    // left.
    m_recentError = m_setup.errorAfterFind;
}

int SimulatedIoBoard::NumberOfDevices()
{
    return m_found ? m_setup.deviceCount : 0;
}

Status SimulatedIoBoard::CheckDevice(int device, const char* action)
{
    Status status;
    // The failure text is checked first, so an unplugged board fails even for a valid number. A
    // success leaves m_recentError as it was.
    if (!m_setup.failure.empty())
        status = Status::Fail(m_setup.failure);
    else if (device < 0 || device >= NumberOfDevices())
        status = Status::Fail(std::string("Cannot ") + action + " simulated board " +
                              std::to_string(device) + ": no such board.");
    if (!status.ok)
        m_recentError = status.message;
    return status;
}

Status SimulatedIoBoard::InitPorts(int device)
{
    Status status = CheckDevice(device, "open");
    if (status.ok)
        m_portsInitialized = true;
    return status;
}

Status SimulatedIoBoard::DirectionA(int device, uint8_t, uint8_t)
{
    Status status = CheckDevice(device, "set the port direction of");
    if (status.ok)
        m_directionSet = true;
    return status;
}

Status SimulatedIoBoard::WriteDevice(int device, const BoardReport& command)
{
    Status status = CheckDevice(device, "write to");
    if (!status.ok)
        return status;
    m_commands.push_back(command);
    Play(command);
    return status;
}

Status SimulatedIoBoard::ReadDevice(int device, BoardReport& reply)
{
    Status status = CheckDevice(device, "read from");
    if (!status.ok)
        return status;
    // Counts only reads that passed CheckDevice.
    ++m_readCount;
    if (m_setup.replies.empty()) {
        reply = m_setup.defaultReply;
    } else {
        reply = m_setup.replies.front();
        m_setup.replies.pop_front();
    }
    return status;
}

std::string SimulatedIoBoard::RecentError()
{
    return m_recentError;
}

void SimulatedIoBoard::ClearRecentError()
{
    m_recentError = kNoBoardError;
}

int SimulatedIoBoard::Version(std::string& issueDate)
{
    issueDate = m_setup.versionDate;
    return m_setup.version;
}

// The identification texts and ids ignore the board number and answer even for numbers no board
// has.
std::string SimulatedIoBoard::DeviceMfr(int)
{
    return m_setup.manufacturer;
}

std::string SimulatedIoBoard::DeviceProd(int)
{
    return m_setup.product;
}

std::string SimulatedIoBoard::DeviceSer(int)
{
    return m_setup.serial;
}

int SimulatedIoBoard::DeviceVID(int)
{
    return m_setup.vendorId;
}

int SimulatedIoBoard::DevicePID(int)
{
    return m_setup.productId;
}

int SimulatedIoBoard::DeviceDID(int)
{
    return m_setup.releaseNumber;
}

std::string SimulatedIoBoard::About()
{
    return m_setup.about;
}

std::string SimulatedIoBoard::Copyright()
{
    return m_setup.copyright;
}

void SimulatedIoBoard::Play(const BoardReport& command)
{
    switch (command[0]) {
    case kStepCommand: {
        const uint8_t s = command[1];
        // With s = 0x31, bits 4..6 give code 3, so 8 microsteps; with the default 400 full steps
        // and ratio 1.0 a turn takes 3200 pulses, and this clockwise pulse adds 360 / 3200 =
        // 0.1125 degrees.
        const int microsteps = MicrostepsForCode((s >> 4) & 0x07, m_setup.manualMicrosteps);
        const double pulsesPerTurn = m_setup.motorFullSteps * microsteps * m_setup.driveRatio;
        const bool clockwise = (s & kClockwiseBit) != 0;
        m_netPulses += clockwise ? 1 : -1;
        // Only the board's owner writes, so a load and a store cannot lose a step.
        if (pulsesPerTurn > 0.0)
            m_angle.store(m_angle.load() +
                          (clockwise ? kFullTurnDegrees : -kFullTurnDegrees) / pulsesPerTurn);
        // Every step command sets the laser from bit 3, so steps sent with that bit clear switch
        // it off.
        m_laserOn = (s & kLaserBit) != 0;
        break;
    }
    case kPortACommand:
        m_laserOn = (command[1] & kLaserBit) != 0;
        break;
    case kPortBCommand:
        m_lampOn = (command[1] & kLampBit) != 0;
        break;
    case kResetCommand:
        // A reset with any other argument is only recorded.
        if (command[1] == kShutdownArgument) {
            m_laserOn = false;
            m_lampOn = false;
        }
        break;
    default:
        break;
    }
}

} // namespace platform
