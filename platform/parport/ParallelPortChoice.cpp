/*
 * Picks the parallel port: the in-memory simulated port when simulation is asked for, otherwise
 * the ppdev port.
 */
#include "platform/parport/ParallelPort.h"
#include "platform/parport/PpdevParallelPort.h"
#include "platform/parport/SimulatedParallelPort.h"

namespace platform {

std::unique_ptr<ParallelPort> CreateParallelPort(bool simulated)
{
    if (simulated)
        return std::make_unique<SimulatedParallelPort>();
    return std::make_unique<PpdevParallelPort>();
}

} // namespace platform
