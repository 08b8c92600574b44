#include "scanner/acquisition/windows/pciRigClock.h"

#include <chrono>
#include <thread>

namespace scanner {

void SteadyRigClock::Sleep(int milliseconds)
{
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int64_t SteadyRigClock::TickCount()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
}

} // namespace scanner
