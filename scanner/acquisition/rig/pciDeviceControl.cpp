/*
 * Drives the turntable motor, laser and lamp through either a USB I/O board or a parallel port.
 * StepTurntableFrame turns the table by one frame: it computes steps per frame from the rig,
 * carries the fraction of a step between frames in rig.StepFraction, and hands the pulses to
 * StepParallel or StepUsb. Until DetectUsbDevice sets UsbDeviceFound, every USB command is
 * skipped. DetectUsbDevice also sets OutputsPresent, which gates the laser bit in step commands
 * and the laser and lamp commands. The stepping loops pump display events and check
 * services.endStepping, so stepping can be stopped between pulses.
 */
#include "scanner/acquisition/rig/pciDeviceControl.h"

#include <charconv>
#include <cmath>

#include "common/MessageSink.h"
#include "platform/parport/ParallelPort.h"

using namespace common;

namespace scanner {

namespace {

constexpr uint8_t kStepCommandCode = 0x0B;
constexpr uint8_t kLaserCommandCode = 0x01;
constexpr uint8_t kLampCommandCode = 0x02;
constexpr uint8_t kLaserBit = 8; // port A line 3
constexpr uint8_t kLampBit = 32; // port B line 5
constexpr uint8_t kAlwaysSetBit = 2;
constexpr uint8_t kClockwiseBit = 1;
constexpr int kModeCodeShift = 4;
constexpr uint8_t kAllOutputs = 0xFF;
constexpr int kOutputProbeTries = 5;
constexpr int kTestRoundCommands = 13; // step commands between two looks at the event queue
// Repeated additions of a fraction like 1/3 land a few units of the last place below the whole
// pulse they should make; a millionth of a pulse is far above that and far below any real
// fraction of a pulse per frame.
constexpr double kCarryTolerance = 1e-6;
constexpr int kParallelDelayBase = 251;
constexpr int kUsbDelayBase = 254;

bool SteppingEnded(const RigServices& services)
{
    return services.endStepping != nullptr && *services.endStepping;
}

} // namespace

// Maps the step mode 2, 4, 8 or 16 to the code 1 to 4 that goes into the step byte; any other
// mode, 1 included, gives 0.
int StepModeCode(int StepMode)
{
    switch (StepMode) {
    case 2:
        return 1;
    case 4:
        return 2;
    case 8:
        return 3;
    case 16:
        return 4;
    default:
        return 0;
    }
}

uint8_t StepByte(const RigState& rig)
{
    // Example: StepMode 8 gives code 3, so 2 + 3 * 16 = 50; clockwise adds 1, and a laser that is
    // on, on a board with outputs, adds 8, giving 59.
    int s = kAlwaysSetBit + StepModeCode(rig.StepMode) * (1 << kModeCodeShift);
    if (rig.UsbClockwise)
        s += kClockwiseBit;
    if (rig.OutputsPresent && rig.LaserOn != 0)
        s += kLaserBit;
    return static_cast<uint8_t>(s);
}

UsbCommand MakeStepCommand(const RigState& rig)
{
    return UsbCommand{kStepCommandCode, StepByte(rig), 0x00, 0x01, 0xFF, 0x00, 0x00, 0x00};
}

UsbCommand MakeLaserCommand(uint8_t LaserOn)
{
    return UsbCommand{
        kLaserCommandCode, static_cast<uint8_t>(LaserOn * kLaserBit), 0, 0, 0, 0, 0, 0};
}

UsbCommand MakeLampCommand(uint8_t LampOn)
{
    return UsbCommand{kLampCommandCode, static_cast<uint8_t>(LampOn * kLampBit), 0, 0, 0, 0, 0, 0};
}

double ComputeStepsPerFrame(int StepAngleSteps, int StepMode, double DriveRatio, int ScanResolution)
{
    // A zero or negative resolution gives 0 rather than a division by it. Example: 200 steps, mode
    // 8, ratio 1.5 and resolution 800 give 200 * 8 * 1.5 / 800 = 3.0.
    if (ScanResolution <= 0)
        return 0.0;
    return static_cast<double>(StepAngleSteps) * StepMode * DriveRatio / ScanResolution;
}

bool StepsPerFrameInBounds(double stepsPerFrame)
{
    return stepsPerFrame >= kMinStepsPerFrame && stepsPerFrame <= kMaxStepsPerFrame;
}

bool CarryFraction(double StepsPerFrame, double& StepFraction)
{
    // Adds only the fractional part. Once the running sum reaches one pulse, within
    // kCarryTolerance, that pulse is taken off and owed as an extra one. Example at 1600 / 600 =
    // 2.667 steps per frame: the sums 0.667, 1.333 and 1.0 give 2, 3 and 3 pulses, eight over
    // three frames.
    StepFraction += StepsPerFrame - std::trunc(StepsPerFrame);
    if (StepFraction >= 1.0 - kCarryTolerance) {
        StepFraction -= 1.0;
        return true;
    }
    return false;
}

int ParallelDelayForRate(int rate)
{
    // A higher rate gives a shorter delay: rate 50 gives 201 here and 204 for USB below.
    return kParallelDelayBase - rate;
}

int UsbDelayForRate(int rate)
{
    return kUsbDelayBase - rate;
}

std::string ParallelProbeLabel(int lpt, int address, bool error)
{
    // Writes the low 16 bits of the address as four upper-case hex digits with leading zeros, so
    // 4660 gives "1234". A nonzero address picks "Found" whatever the error flag says.
    static const char kHex[] = "0123456789ABCDEF";
    std::string hex(4, '0');
    unsigned value = static_cast<unsigned>(address);
    for (int i = 3; i >= 0; --i, value >>= 4)
        hex[static_cast<std::size_t>(i)] = kHex[value & 0xF];
    const char* state = address != 0 ? "   Port Found     "
                        : error      ? "   Port Error or Not Supported     "
                                     : "   Port Not Found     ";
    return "LPT" + std::to_string(lpt) + ":  " + hex + state;
}

bool ParseNumberText(std::string_view text, double& value)
{
    // Trims spaces only, not tabs, and then lets a single leading '+' through. The whole trimmed
    // text must parse: " +2.5 " gives 2.5, while "2.5x", "+-1", out-of-range values, "inf" and
    // "nan" fail and leave `value` unchanged.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    // from_chars takes a leading '-' but not a '+'; a sign after a '+' is not a number.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '-' || text.front() == '+'))
            return false;
    }
    if (text.empty())
        return false;
    double parsed = 0.0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, parsed);
    if (ec != std::errc() || ptr != end || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

std::string ShortestRealText(double value)
{
    // to_chars with no format writes the shortest text that reads back to the same double, so 0.1
    // gives "0.1"; on failure the result is empty.
    char text[32] = {};
    const auto [ptr, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, ptr) : std::string();
}

int LptForAddress(int PortAddress)
{
    // Only these three addresses have an LPT number; any other gives 0, which CheckParallelPort
    // takes as no port.
    switch (PortAddress) {
    case 888:
        return 1;
    case 632:
        return 2;
    case 956:
        return 3;
    default:
        return 0;
    }
}

bool StepTurntableFrame(RigState& rig, int ScanResolution, bool UseParallelPort,
                        const RigServices& services)
{
    // Recomputed on every frame, so changed drive settings or resolution apply from the next
    // frame. When out of bounds, the motor is not moved at all and the caller gets false.
    rig.StepsPerFrame =
        ComputeStepsPerFrame(rig.StepAngleSteps, rig.StepMode, rig.DriveRatio, ScanResolution);
    if (!StepsPerFrameInBounds(rig.StepsPerFrame)) {
        services.messages->ShowMessage("Current Setting Exceeds Motor Drive Resolution",
                                       MessageIcon::Warning);
        return false;
    }
    // Truncated, not rounded: the carried fraction makes up the rest over the turn.
    const int whole = static_cast<int>(std::trunc(rig.StepsPerFrame));
    if (UseParallelPort) {
        // The parallel path takes the carry here, while the USB path gets the bare whole count and
        // takes the carry inside StepUsb, so each frame carries once either way.
        const int pulses = whole + (CarryFraction(rig.StepsPerFrame, rig.StepFraction) ? 1 : 0);
        return StepParallel(rig, pulses, services).ok;
    }
    return StepUsb(rig, false, whole, services).ok;
}

Status StepUsb(RigState& rig, bool test, int count, const RigServices& services)
{
    if (test) {
        // Test mode ignores `count` and repeats rounds of kTestRoundCommands step commands until
        // UsbTestRunning is cleared. Events are pumped only between rounds, and the command is
        // rebuilt each round, so a direction or laser change applies from the next round.
        while (rig.UsbTestRunning) {
            const UsbCommand command = MakeStepCommand(rig);
            for (int i = 0; i < kTestRoundCommands; ++i) {
                // The program ends: the board's stop command must stay the last it hears.
                if (SteppingEnded(services)) {
                    rig.UsbTestRunning = false;
                    return Status::Ok();
                }
                if (Status sent = SendUsbCommand(rig, command, *services.board); !sent.ok) {
                    rig.UsbTestRunning = false;
                    return sent;
                }
                services.clock->Sleep(rig.UsbStepDelay);
                services.display->SetStepLabel("Steps " + std::to_string(i));
            }
            services.display->PumpEvents();
        }
        return Status::Ok();
    }
    const UsbCommand command = MakeStepCommand(rig);
    // The pulse owed by the carry is added here. An end request partway returns Ok and leaves
    // StepFrameCounter where it was.
    const int sends = count + (CarryFraction(rig.StepsPerFrame, rig.StepFraction) ? 1 : 0);
    for (int i = 0; i < sends; ++i) {
        if (SteppingEnded(services))
            return Status::Ok();
        if (Status sent = SendUsbCommand(rig, command, *services.board); !sent.ok)
            return sent;
        services.clock->Sleep(rig.UsbStepDelay);
        services.display->SetStepLabel("Steps " + std::to_string(rig.StepFrameCounter));
    }
    rig.StepFrameCounter += 1;
    return Status::Ok();
}

Status StepParallel(RigState& rig, int count, const RigServices& services)
{
    platform::ParallelPort& port = *services.port;
    // The port is opened for each call and closed on every way out, including an end request and a
    // failed write.
    if (Status opened = OpenPortAccess(port, rig.PortAddress); !opened.ok)
        return opened;
    for (int i = 0; i < count; ++i) {
        for (uint8_t value : {kParallelStepLow, kParallelStepHigh}) {
            services.display->PumpEvents();
            // Only between pulses: a pulse cut after its low half would leave the step line low.
            if (value == kParallelStepLow && SteppingEnded(services)) {
                ClosePortAccess(port, rig.PortAddress);
                return Status::Ok();
            }
            if (Status written = port.WriteData(value); !written.ok) {
                ClosePortAccess(port, rig.PortAddress);
                return written;
            }
            WaitMs(*services.clock, rig.ParallelStepDelay);
        }
    }
    ClosePortAccess(port, rig.PortAddress);
    return Status::Ok();
}

Status SendUsbCommand(const RigState& rig, const UsbCommand& command, platform::IoBoard& board)
{
    if (!rig.UsbDeviceFound)
        return Status::Ok();
    return board.WriteDevice(kUsbDevice, command);
}

Status SetLaserOutput(const RigState& rig, platform::IoBoard& board)
{
    // With no outputs found, nothing is sent and Ok is returned; OutputsReach and
    // OutputNotSwitchedText give the user the reason. The command's second byte is the output's
    // bit when on (LaserOn 1 gives 8) and 0 when off.
    if (!rig.OutputsPresent)
        return Status::Ok();
    return SendUsbCommand(rig, MakeLaserCommand(rig.LaserOn), board);
}

Status SetLampOutput(const RigState& rig, platform::IoBoard& board)
{
    if (!rig.OutputsPresent)
        return Status::Ok();
    return SendUsbCommand(rig, MakeLampCommand(rig.LampOn), board);
}

OutputReach OutputsReach(const RigState& rig)
{
    if (!rig.UsbDeviceFound)
        return OutputReach::BoardNotDetected;
    if (!rig.OutputsPresent)
        return OutputReach::NoOutputs;
    return OutputReach::Reachable;
}

std::string OutputNotSwitchedText(RigOutput output, OutputReach reach)
{
    const std::string notSwitched =
        output == RigOutput::Laser ? " Laser Not Switched. " : " Lamp Not Switched. ";
    switch (reach) {
    case OutputReach::Reachable:
        return {};
    case OutputReach::BoardNotDetected:
        return notSwitched + "Detect the Board in Device Interface Settings";
    case OutputReach::NoOutputs:
        return notSwitched + "Board Outputs Not Found. Detect the Board Again in Device "
                             "Interface Settings";
    case OutputReach::NotAnswering:
        return notSwitched + "Board Not Answering. Detect the Board Again in Device Interface "
                             "Settings";
    }
    return {};
}

Status SendUsbStop(platform::IoBoard& board)
{
    return board.WriteDevice(kUsbDevice, kUsbShutdown);
}

bool DetectUsbDevice(RigState& rig, const RigServices& services)
{
    platform::IoBoard& board = *services.board;
    RigDisplay& display = *services.display;
    // The board list is refreshed first. The result of port initialisation is left to the
    // recent-error check after the board information is on show. The direction, the initialisation
    // commands and the output probe follow only when there is no error.
    board.FindDevices();
    const int count = board.NumberOfDevices();
    if (count == 0) {
        rig.UsbDeviceFound = false;
        display.SetUsbStatus("No USB Device Found ");
        return false;
    }
    display.SetUsbStatus("USB Device Found ");
    // A board that cannot be opened leaves its reason in the recent error, which decides below,
    // after the information the board could give is on show.
    const Status opened = board.InitPorts(kUsbDevice);
    (void)opened;

    display.ClearBoardInfo();
    display.AddBoardInfo("Number of Devices Found: " + std::to_string(count));
    display.AddBoardInfo("Set To Device No.: " + std::to_string(kUsbDevice));
    std::string issueDate;
    const int version = board.Version(issueDate);
    display.AddBoardInfo("Version No.: " + std::to_string(version));
    display.AddBoardInfo("Version Issue Date: " + issueDate);
    display.AddBoardInfo("Made By: " + board.DeviceMfr(kUsbDevice));
    display.AddBoardInfo("VID: " + std::to_string(board.DeviceVID(kUsbDevice)));
    display.AddBoardInfo("Production: " + board.DeviceProd(kUsbDevice));
    display.AddBoardInfo("PID: " + std::to_string(board.DevicePID(kUsbDevice)));
    display.AddBoardInfo("DID: " + std::to_string(board.DeviceDID(kUsbDevice)));
    display.AddBoardInfo("Serial: " + board.DeviceSer(kUsbDevice));
    display.AddBoardInfo("About: " + board.About());
    display.AddBoardInfo("Copyright: " + board.Copyright());

    const std::string error = board.RecentError();
    if (error != platform::kNoBoardError) {
        rig.UsbDeviceFound = false;
        services.messages->ShowMessage("Error: " + error, MessageIcon::Information);
        board.ClearRecentError();
        return false;
    }
    rig.UsbDeviceFound = true;
    InitUsbDirection(rig, services);
    // The initialisation commands and the probe go out as the board library sends them: a
    // failed one shows in the probe's missing answer, not in a box of its own.
    for (const UsbCommand& command : kUsbInitCommands) {
        const Status sent = SendUsbCommand(rig, command, board);
        // One of them writes the lamp's port without the lamp's line: the lamp goes off.
        if (sent.ok && command[0] == kLampCommandCode)
            display.OutputSwitched(RigOutput::Lamp, (command[1] & kLampBit) != 0);
    }
    rig.OutputsPresent = false;
    // Sends up to kOutputProbeTries probes, and a reply with a nonzero second byte marks the
    // outputs present. A board that never answers so is still reported found (true), only without
    // outputs.
    for (int attempt = 0; attempt < kOutputProbeTries; ++attempt) {
        if (!SendUsbCommand(rig, kUsbOutputProbe, board).ok)
            continue;
        platform::BoardReport reply{};
        if (board.ReadDevice(kUsbDevice, reply).ok && reply[1] != 0) {
            rig.OutputsPresent = true;
            break;
        }
    }
    return true;
}

void InitUsbDirection(RigState& rig, const RigServices& services)
{
    if (services.board->DirectionA(kUsbDevice, kAllOutputs, kAllOutputs).ok) {
        rig.UsbPortInitialized = true;
        return;
    }
    rig.UsbPortInitialized = false;
    services.messages->ShowMessage("USB Port Initialization Failed", MessageIcon::Warning);
}

bool CheckParallelPort(RigState& rig, const RigServices& services)
{
    const int lpt = LptForAddress(rig.PortAddress);
    if (lpt == 0)
        return false;
    return ProbeParallelPort(rig, lpt, true, services);
}

bool ProbeParallelPort(RigState& rig, int lpt, bool probe, const RigServices& services)
{
    // Cleared first, so a skipped probe (`probe` false) or a port that is not found leaves the
    // flag false; the label changes only when a probe runs.
    rig.ParallelPortFound = false;
    if (!probe)
        return false;
    const platform::LptLookup found = services.port->GetLptPortAddress(lpt);
    services.display->SetParallelStatus(ParallelProbeLabel(lpt, found.address, found.error));
    if (found.address == 0)
        return false;
    rig.ParallelPortFound = true;
    return true;
}

Status OpenPortAccess(platform::ParallelPort& port, int address)
{
    return port.Open(address);
}

void ClosePortAccess(platform::ParallelPort& port, int)
{
    port.Close();
}

void WaitMs(RigClock& clock, int milliseconds)
{
    // The deadline is taken before any sleep. Waits above kLongestBusyWaitMs sleep all but
    // kBusyWaitTailMs and spin the rest, so the time the sleep takes counts toward the wait.
    const int64_t until = clock.TickCount() + milliseconds;
    if (milliseconds > kLongestBusyWaitMs)
        clock.Sleep(milliseconds - kBusyWaitTailMs);
    while (clock.TickCount() < until) {
        // Busy on purpose: a sleep would round up to the scheduler's tick, far coarser than the
        // millisecond pacing the motor driver wants.
    }
}

} // namespace scanner
