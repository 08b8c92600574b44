/*
 * Plays a parallel port in memory: look-ups come from the setup's table, Open records each address
 * and claims unless an open failure is set, writes are recorded only while claimed, and
 * RisingEdges counts pulses in what was written.
 */
#include "platform/parport/SimulatedParallelPort.h"

using namespace common;

namespace platform {

LptLookup SimulatedParallelPort::GetLptPortAddress(int lpt)
{
    if (lpt < 1 || lpt > static_cast<int>(m_setup.lookups.size()))
        return {0, true, "There is no LPT" + std::to_string(lpt) + "."};
    return m_setup.lookups[static_cast<std::size_t>(lpt - 1)];
}

Status SimulatedParallelPort::Open(int address)
{
    if (!m_setup.openFailure.empty())
        return Status::Fail(m_setup.openFailure);
    m_opened.push_back(address);
    m_claimed = true;
    return Status::Ok();
}

Status SimulatedParallelPort::WriteData(uint8_t value)
{
    if (!m_claimed)
        return Status::Fail("The simulated parallel port is not claimed.");
    m_written.push_back(value);
    return Status::Ok();
}

void SimulatedParallelPort::Close()
{
    if (m_claimed)
        ++m_closes;
    m_claimed = false;
}

int SimulatedParallelPort::RisingEdges(uint8_t mask) const
{
    int edges = 0;
    bool high = false;
    // Starts low, so a first write with a masked bit set counts: writes 1, 0, 1 with mask 1 give
    // two edges. With several mask bits, any one set counts as high.
    for (uint8_t value : m_written) {
        const bool now = (value & mask) != 0;
        edges += now && !high;
        high = now;
    }
    return edges;
}

} // namespace platform
