#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/Status.h"
#include "platform/ioboard/IoBoard.h"

namespace common {
class MessageSink;
}
namespace platform {
class ParallelPort;
}

namespace scanner {

// The scanning rig: the turntable's stepper motor driver, the line laser and the lamp, switched
// through the USB I/O board or the PC's parallel port. This unit holds the rig's arithmetic and
// command sequences without a window; the Device Interface Settings window owns one RigState and
// passes its labels in through RigDisplay.

// The two outputs the board switches.
enum class RigOutput { Laser, Lamp };

// The motor and output values. Step rates are slider positions; the delays follow them.
struct RigState {
    uint8_t LaserOn = 0;       // laser output wanted, 0 or 1
    uint8_t LampOn = 0;        // lamp output wanted, 0 or 1
    int StepMode = 0;          // microsteps per full motor step: 1, 2, 4, 8, 16 or 10
    int StepAngleSteps = 0;    // full motor steps per motor revolution: 400, 200 or 48
    double DriveRatio = 0.0;   // motor revolutions per turntable revolution
    int StepFrameCounter = 0;  // frame number the USB stepper shows; 1 at Start
    double StepFraction = 0.0; // part of a motor pulse carried from frame to frame; 0 at Start
    int PortAddress = 0;       // parallel port data register: 888, 632 or 956
    int ParallelStepDelay = 0; // ms after each parallel-port write
    int UsbStepDelay = 0;      // ms after each USB step command
    bool UsbClockwise = false;
    bool ParallelClockwise = false;  // kept in the settings file only: the parallel path drives
                                     // no direction line
    double StepsPerFrame = 0.0;      // the last value StepTurntableFrame computed
    bool UsbDeviceFound = false;     // the board was detected without error
    bool UsbPortInitialized = false; // the board's port direction was set
    bool OutputsPresent = false;     // the board answered the output probe
    bool UsbTestRunning = false;     // the USB "Run" test is stepping
    bool ParallelPortFound = false;  // the last port probe found the port
};

// Milliseconds the rig routines wait. Tests pass a clock that only counts, so they never wait.
class RigClock {
public:
    virtual ~RigClock() = default;
    // Gives up the thread for `milliseconds`.
    virtual void Sleep(int milliseconds) = 0;
    // Milliseconds since some fixed moment; only differences matter.
    virtual int64_t TickCount() = 0;
};

// Where the rig routines show what they do: the labels and the board information of the Device
// Interface Settings window, and the window system's event queue, which long stepping loops
// pump so the window stays alive and a second click on "Run" can stop the USB test.
class RigDisplay {
public:
    virtual ~RigDisplay() = default;
    virtual void SetUsbStatus(const std::string& text) = 0; // USB page status label
    virtual void SetStepLabel(const std::string& text) = 0; // USB step label, painted at once
    virtual void ClearBoardInfo() = 0;                      // board information memo
    virtual void AddBoardInfo(const std::string& line) = 0;
    virtual void SetParallelStatus(const std::string& text) = 0; // Parallel Port page status
    virtual void PumpEvents() = 0;
    // The board took a command that switched `output` to `on`; the switches that show the
    // outputs follow.
    virtual void OutputSwitched(RigOutput output, bool on) = 0;
};

// What the rig routines work with; all owned by the caller.
struct RigServices {
    platform::IoBoard* board = nullptr;
    platform::ParallelPort* port = nullptr;
    RigClock* clock = nullptr;
    RigDisplay* display = nullptr;
    common::MessageSink* messages = nullptr;
    // Set (by an event handled during the clock's waits or the display's pumps) when a frame's
    // stepping, or the USB test, is to end early: no further motor pulse starts, so the board
    // and the motor are left at rest after a whole pulse. Null: every pulse of the frame (every
    // command of the test's round) goes out.
    const bool* endStepping = nullptr;
};

using UsbCommand = platform::BoardReport;

// The board's fixed commands.
inline constexpr std::array<UsbCommand, 4> kUsbInitCommands{
    UsbCommand{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    UsbCommand{0x09, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00},
    UsbCommand{0x0A, 0xF0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    UsbCommand{0x02, 0x0F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};
inline constexpr UsbCommand kUsbOutputProbe{0x06, 0xF0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
inline constexpr UsbCommand kUsbShutdown{0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
// Board number every command goes to.
inline constexpr int kUsbDevice = 0;
// Pulses one frame may take: fewer than one would leave frames without any turn, and more than
// 254 means the motor settings do not suit the scan resolution at all.
inline constexpr double kMinStepsPerFrame = 1.0;
inline constexpr double kMaxStepsPerFrame = 254.0;
// The parallel port's data values: bit 1 is the motor driver's step line, bit 0 stays set in
// both. Writing kParallelStepLow and then kParallelStepHigh makes one full pulse (one rising
// edge), so every counted step moves the motor, one pulse a frame included.
inline constexpr uint8_t kParallelStepLow = 1;
inline constexpr uint8_t kParallelStepHigh = 3;
inline constexpr uint8_t kParallelStepLine = 0x02;

// ---------------------------------------------------------------------------------------------
// Pure arithmetic and command bytes.

// Step-mode code of the step command: 0 for StepMode 1 and every value the board cannot select
// (10 among them; such drivers are set by hand), 1 for 2, 2 for 4, 3 for 8, 4 for 16.
int StepModeCode(int StepMode);

// The step byte S: bit 0 clockwise, bit 1 always set, bit 3 LaserOn when OutputsPresent,
// bits 4..6 StepModeCode.
uint8_t StepByte(const RigState& rig);

// The motor step command 0B S 00 01 FF 00 00 00 for the rig's present values.
UsbCommand MakeStepCommand(const RigState& rig);

// 01 L ... with L = LaserOn × 8 (port A line 3), and 02 P ... with P = LampOn × 32 (port B
// line 5).
UsbCommand MakeLaserCommand(uint8_t LaserOn);
UsbCommand MakeLampCommand(uint8_t LampOn);

// StepAngleSteps × StepMode × DriveRatio / ScanResolution: motor pulses per frame. A
// ScanResolution of 0 gives 0 (refused by the bounds below).
double ComputeStepsPerFrame(int StepAngleSteps, int StepMode, double DriveRatio,
                            int ScanResolution);

// True when 1 <= stepsPerFrame <= 254, both ends included.
bool StepsPerFrameInBounds(double stepsPerFrame);

// Adds the fractional part of StepsPerFrame to `StepFraction` (in/out) and takes a whole pulse
// out of it when it has reached one; true then, and the frame gets one pulse more than the whole
// part of StepsPerFrame. So a full turn gets exactly StepAngleSteps × StepMode × DriveRatio
// pulses when that is a whole number: the sum is compared with a tolerance far below one pulse,
// which keeps the rounding of repeated additions (thirds, sevenths) from losing a pulse a turn.
bool CarryFraction(double StepsPerFrame, double& StepFraction);

// The step delays that the Step Rate sliders give: 251 - rate (parallel, rate 1..250) and
// 254 - rate (USB, rate 1..254). A higher rate means a shorter delay.
int ParallelDelayForRate(int rate);
int UsbDelayForRate(int rate);

// The Parallel Port page's status text after a probe of LPT `lpt`:
// "LPT" + lpt + ":  " + address in 4 upper-case hex digits + "   Port Found     " (address not
// 0), "   Port Error or Not Supported     " (0 with an error) or "   Port Not Found     ".
std::string ParallelProbeLabel(int lpt, int address, bool error);

// Reads a number typed into a box: optional blanks around an optional sign, digits with an
// optional '.', an optional exponent ("2.5", " 3 ", "1e1"). True and `value` (out) set when the
// whole text is such a finite number; false, `value` unchanged, for anything else ("", "abc",
// "2,5", "inf").
bool ParseNumberText(std::string_view text, double& value);

// The shortest decimal text that reads back as `value` ("1", "2.5", "0.1"), as a drive ratio is
// shown in its box.
std::string ShortestRealText(double value);

// LPT number (1..3) of a data-register address 888, 632 or 956; 0 for any other address.
int LptForAddress(int PortAddress);

// ---------------------------------------------------------------------------------------------
// Rig routines.

// Moves the turntable on by one frame: computes StepsPerFrame (kept in `rig`) and sends its
// pulses through the parallel port (`UseParallelPort`) or the USB board, both carrying the
// fraction. Out of bounds: the warning "Current Setting Exceeds Motor Drive Resolution" and
// false, nothing sent. A board or port that fails on the way also gives false (the caller ends
// the session with its own box). Stepping ended early (RigServices::endStepping) is no failure.
bool StepTurntableFrame(RigState& rig, int ScanResolution, bool UseParallelPort,
                        const RigServices& services);

// Scan mode (`test` false): sends `count` step commands, one more when the carried fraction
// reaches a whole pulse, each followed by UsbStepDelay ms and the step label "Steps " +
// StepFrameCounter; then StepFrameCounter += 1. The fraction added is that of StepsPerFrame.
// Stepping ended early sends no further command and leaves StepFrameCounter: the frame was not
// reached.
// Test mode (`test` true, `count` ignored): while UsbTestRunning, rounds of 13 step commands
// (the direction re-read each round), each followed by the delay and the label "Steps " + i
// (i = 0..12), then the event queue is pumped. A failed write stops the test; so does stepping
// ended early, at once, before the round's next command.
// Step commands go out only while UsbDeviceFound; otherwise the delays and labels still run.
common::Status StepUsb(RigState& rig, bool test, int count, const RigServices& services);

// Sends `count` motor pulses through the parallel port at PortAddress: each pulse writes
// kParallelStepLow, then kParallelStepHigh, each write followed by WaitMs for
// ParallelStepDelay ms, with the event queue pumped before each write. The port is claimed
// around the pulses. Fails when the port cannot be claimed or written. Stepping ended early
// starts no further pulse; a pulse under way is finished.
common::Status StepParallel(RigState& rig, int count, const RigServices& services);

// Sends one command to board 0, only while UsbDeviceFound; otherwise drops it and succeeds.
common::Status SendUsbCommand(const RigState& rig, const UsbCommand& command,
                              platform::IoBoard& board);

// Sends the laser (port A) or lamp (port B) command for LaserOn or LampOn when OutputsPresent;
// otherwise nothing.
common::Status SetLaserOutput(const RigState& rig, platform::IoBoard& board);
common::Status SetLampOutput(const RigState& rig, platform::IoBoard& board);

// Whether a laser or lamp command reaches the board, and why not. The commands above are dropped
// without a word when the board was not detected or its outputs did not answer the probe; a
// switch that a user works must not look as if it had worked then.
enum class OutputReach {
    Reachable,
    BoardNotDetected, // no detection yet, or the last one failed
    NoOutputs,        // detected, but the outputs did not answer the probe
    NotAnswering,     // the command was sent and the board refused it
};

// Reachable only for a detected board whose outputs answered the probe.
OutputReach OutputsReach(const RigState& rig);

// The status text for a laser or lamp switch that did not reach the board: what was not done,
// and what the user can do about it ("Detect the Board in Device Interface Settings"). Empty for
// Reachable.
std::string OutputNotSwitchedText(RigOutput output, OutputReach reach);

// Sends the shutdown command 00 04 00 00 00 00 00 00, whether or not a board was detected.
common::Status SendUsbStop(platform::IoBoard& board);

// Finds the board, fills the board information, checks the board's recent error, sets the port
// direction, sends the four initialisation commands and probes the outputs (up to 5 times, until
// reply byte 1 is not 0). True when a board was found without error. Messages: "Error: " + the
// board's error text (information) when its recent error is not exactly one blank.
bool DetectUsbDevice(RigState& rig, const RigServices& services);

// Sets port A's direction (both bytes 0xFF) and UsbPortInitialized; a failure clears it and shows
// "USB Port Initialization Failed" (warning).
void InitUsbDirection(RigState& rig, const RigServices& services);

// Probes the LPT of PortAddress (888, 632, 956 -> LPT 1, 2, 3); false for any other address.
bool CheckParallelPort(RigState& rig, const RigServices& services);

// Looks up LPT `lpt` (1..3) when `probe` is true, shows ParallelProbeLabel and sets
// ParallelPortFound; true when the port was found. Without `probe`: false, no look-up.
bool ProbeParallelPort(RigState& rig, int lpt, bool probe, const RigServices& services);

// Claims and releases the parallel port at `address` around a burst of writes.
common::Status OpenPortAccess(platform::ParallelPort& port, int address);
void ClosePortAccess(platform::ParallelPort& port, int address);

// Waits until the clock has moved on by `milliseconds` from the moment of the call, with
// millisecond pacing. Waits up to kLongestBusyWaitMs busy-wait; a longer one (the slow step
// rates wait up to a quarter of a second per write) first sleeps through the clock, which lets
// the window handle its events, and busy-waits only its last kBusyWaitTailMs.
inline constexpr int kLongestBusyWaitMs = 30;
inline constexpr int kBusyWaitTailMs = 10;
void WaitMs(RigClock& clock, int milliseconds);

} // namespace scanner
