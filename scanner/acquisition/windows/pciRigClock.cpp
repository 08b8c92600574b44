#include "scanner/acquisition/windows/pciRigClock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <thread>

namespace scanner {

void SteadyRigClock::Sleep(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(milliseconds);
    if (QCoreApplication::instance() == nullptr) {
        std::this_thread::sleep_until(until);
        return;
    }
    // The timer wakes the event loop when no event comes before the time is up. It is started
    // again for what is left after every round, as a round may end early (any event ends it) or
    // a hair before the clock read here reaches the end.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    for (Clock::time_point now = Clock::now(); now < until; now = Clock::now()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now);
        wake.start(static_cast<int>(left.count()));
        // Unlike a nested QEventLoop, this also waits once the application was asked to quit
        // (a close handled during the wait): the rig's timing holds to the end.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

int64_t SteadyRigClock::TickCount()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
}

} // namespace scanner
