/*
 * Supplies the steady clock behind every ViewClock user: one static SteadyClock, made at first
 * use, that reports std::chrono::steady_clock time as seconds.
 */
#include "shared/ViewClock.h"

#include <chrono>

namespace shared {

namespace {

class SteadyClock : public ViewClock {
public:
    double Seconds() override
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

} // namespace

ViewClock& SteadyViewClock()
{
    static SteadyClock clock;
    return clock;
}

} // namespace shared
