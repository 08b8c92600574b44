#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/ioboard/IoBoard.h"

namespace platform {

// What a simulated board reports and how its rig is built. The defaults describe one healthy
// board whose outputs answer the probe, driving a 0.9° motor directly.
struct SimulatedIoBoardSetup {
    int deviceCount = 1;
    // What RecentError() reports after FindDevices(); kNoBoardError for a healthy board.
    std::string errorAfterFind = kNoBoardError;
    int version = 1;
    std::string versionDate = "2026-01-01";
    std::string manufacturer = "Simulated";
    std::string product = "Turntable I/O Board";
    std::string serial = "SIM-0001";
    int vendorId = 0x0DE7;
    int productId = 0x01A5;
    int releaseNumber = 0x0100;
    std::string about = "Simulated USB I/O board for running without hardware";
    std::string copyright = "Pelmora";
    // Replies to ReadDevice, in order; once they are used up every read gets `defaultReply`.
    std::deque<BoardReport> replies;
    BoardReport defaultReply{0x06, 0xF0, 0, 0, 0, 0, 0, 0}; // byte 1 set: outputs answer
    // Every write and read fails with this text when it is not empty (an unplugged board).
    std::string failure;
    // The rig behind the board: full motor steps per motor revolution, motor revolutions per
    // turntable revolution, and the microsteps a driver set by hand makes when a step command
    // carries mode code 0 (full step or a mode the board cannot select).
    int motorFullSteps = 400;
    double driveRatio = 1.0;
    int manualMicrosteps = 1;
};

// A USB I/O board in memory, for tests and for running the scanner without hardware. It keeps
// every command it was sent and plays the rig: step commands turn a virtual turntable, the port
// commands switch a virtual laser and lamp.
//
// Commands it understands (all others are only recorded):
//   0B S 00 01 FF ...  one motor pulse; S bit 0 clockwise, bits 4..6 the microstep code
//                      (0..4 -> 1, 2, 4, 8, 16 microsteps; 0 uses manualMicrosteps), bit 3 the
//                      laser line, which this command drives too because it rewrites port A
//   01 L ...           port A: laser on when bit 3 of L is set
//   02 P ...           port B: lamp on when bit 5 of P is set
//   00 04 ...          shutdown: laser and lamp off
class SimulatedIoBoard : public IoBoard {
public:
    explicit SimulatedIoBoard(SimulatedIoBoardSetup setup = {});

    void FindDevices() override;
    int NumberOfDevices() override;
    common::Status InitPorts(int device) override;
    common::Status DirectionA(int device, uint8_t directionA, uint8_t directionB) override;
    common::Status WriteDevice(int device, const BoardReport& command) override;
    common::Status ReadDevice(int device, BoardReport& reply) override;
    std::string RecentError() override;
    void ClearRecentError() override;
    int Version(std::string& issueDate) override;
    std::string DeviceMfr(int device) override;
    std::string DeviceProd(int device) override;
    std::string DeviceSer(int device) override;
    int DeviceVID(int device) override;
    int DevicePID(int device) override;
    int DeviceDID(int device) override;
    std::string About() override;
    std::string Copyright() override;

    SimulatedIoBoardSetup& Setup() { return m_setup; }

    // Everything sent with WriteDevice, in order.
    const std::vector<BoardReport>& Commands() const { return m_commands; }
    void ClearCommands() { m_commands.clear(); }

    // Number of motor pulses received: clockwise ones count up, the others down.
    int64_t NetPulses() const { return m_netPulses; }
    // The virtual turntable's angle in degrees, clockwise positive, not wrapped. These three may
    // be read from any thread (the simulated camera renders the rig from its own) while the
    // board's owner sends commands.
    double TurntableAngle() const { return m_angle.load(); }
    bool LaserOn() const { return m_laserOn.load(); }
    bool LampOn() const { return m_lampOn.load(); }
    bool PortsInitialized() const { return m_portsInitialized; }
    bool DirectionSet() const { return m_directionSet; }
    int ReadCount() const { return m_readCount; }

private:
    common::Status CheckDevice(int device, const char* action);
    void Play(const BoardReport& command);

    SimulatedIoBoardSetup m_setup;
    bool m_found = false;
    std::string m_recentError = kNoBoardError;
    std::vector<BoardReport> m_commands;
    int64_t m_netPulses = 0;
    std::atomic<double> m_angle{0.0};
    std::atomic<bool> m_laserOn{false};
    std::atomic<bool> m_lampOn{false};
    bool m_portsInitialized = false;
    bool m_directionSet = false;
    int m_readCount = 0;
};

} // namespace platform
