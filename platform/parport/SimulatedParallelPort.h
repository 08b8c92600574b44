#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/parport/ParallelPort.h"

namespace platform {

// What the simulated port's system offers: per LPT1..3 the look-up answer, and a failure text
// for Open (a port nobody may claim) when not empty.
struct SimulatedParallelPortSetup {
    std::array<LptLookup, 3> lookups{LptLookup{kLptAddresses[0], false, {}},
                                     LptLookup{kLptAddresses[1], false, {}},
                                     LptLookup{kLptAddresses[2], false, {}}};
    std::string openFailure;
};

// A parallel port in memory for tests and for running without hardware: it records every byte
// written to the data register and every claim and release.
class SimulatedParallelPort : public ParallelPort {
public:
    explicit SimulatedParallelPort(SimulatedParallelPortSetup setup = {})
        : m_setup(std::move(setup))
    {
    }

    LptLookup GetLptPortAddress(int lpt) override;
    common::Status Open(int address) override;
    common::Status WriteData(uint8_t value) override;
    void Close() override;

    SimulatedParallelPortSetup& Setup() { return m_setup; }

    // Every byte written, in order, and the address each claim was for.
    const std::vector<uint8_t>& Written() const { return m_written; }
    const std::vector<int>& OpenedAddresses() const { return m_opened; }
    int CloseCount() const { return m_closes; }
    bool Claimed() const { return m_claimed; }

    // Rising edges of the data line with value `mask` in the bytes written so far, the line
    // starting low: the pulses a driver listening on that line has seen.
    int RisingEdges(uint8_t mask) const;

private:
    SimulatedParallelPortSetup m_setup;
    std::vector<uint8_t> m_written;
    std::vector<int> m_opened;
    int m_closes = 0;
    bool m_claimed = false;
};

} // namespace platform
