#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scanner/acquisition/rig/pciDeviceControl.h"

namespace scanner {

// A clock that never waits: every look at it moves it on by one millisecond, and sleeps only
// move it on and are recorded. `during` runs inside each sleep, as an event the window handles
// while the rig waits.
class FakeRigClock : public RigClock {
public:
    void Sleep(int milliseconds) override
    {
        sleeps.push_back(milliseconds);
        now += milliseconds;
        if (during)
            during();
    }
    int64_t TickCount() override { return now++; }

    std::vector<int> sleeps;
    int64_t now = 0;
    std::function<void()> during;
};

// Records what the rig routines show. `onPump` runs at each pump (to press "Run" again).
class RecordingRigDisplay : public RigDisplay {
public:
    void SetUsbStatus(const std::string& text) override { usbStatus = text; }
    void SetStepLabel(const std::string& text) override { stepLabels.push_back(text); }
    void ClearBoardInfo() override { boardInfo.clear(); }
    void AddBoardInfo(const std::string& line) override { boardInfo.push_back(line); }
    void SetParallelStatus(const std::string& text) override { parallelStatus = text; }
    void OutputSwitched(RigOutput output, bool on) override
    {
        outputs.push_back(std::string(output == RigOutput::Laser ? "laser " : "lamp ") +
                          (on ? "on" : "off"));
    }
    void PumpEvents() override
    {
        ++pumps;
        if (onPump)
            onPump();
    }

    std::string usbStatus;
    std::vector<std::string> stepLabels;
    std::vector<std::string> boardInfo;
    std::string parallelStatus;
    std::vector<std::string> outputs; // "laser on", "lamp off", ... in order
    int pumps = 0;
    std::function<void()> onPump;
};

} // namespace scanner
