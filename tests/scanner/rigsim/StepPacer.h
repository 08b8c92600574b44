#pragma once

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "scanner/rigsim/SimulatedCamera.h"

namespace scanner {

// Lets the simulated camera's thread take one frame for each frame allowed; its clock is the
// moment last waited for, so frame times are exact whatever the machine's speed. A test that
// allows the next frame only once the last one is handled sees every frame show the rig as the
// code under test left it.
class StepPacer : public FramePacer {
public:
    void Restart() override
    {
        std::lock_guard lock(m_mutex);
        m_interrupted = false;
        m_allowed = 0;
        m_now = 0.0;
    }
    double Now() override
    {
        std::lock_guard lock(m_mutex);
        return m_now;
    }
    bool WaitUntil(double seconds) override
    {
        std::unique_lock lock(m_mutex);
        m_blocked = true;
        m_wake.wait(lock, [this] { return m_interrupted || m_allowed > 0; });
        m_blocked = false;
        if (m_interrupted)
            return false;
        --m_allowed;
        m_now = std::max(m_now, seconds);
        return true;
    }
    void Interrupt() override
    {
        std::lock_guard lock(m_mutex);
        m_interrupted = true;
        m_wake.notify_all();
    }
    void Allow(int frames = 1)
    {
        std::lock_guard lock(m_mutex);
        m_allowed += frames;
        m_wake.notify_all();
    }
    // The camera's thread waits for leave to take a frame: the last one has been posted.
    bool Idle()
    {
        std::lock_guard lock(m_mutex);
        return m_blocked && m_allowed == 0;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_interrupted = false;
    bool m_blocked = false;
    int m_allowed = 0;
    double m_now = 0.0;
};

} // namespace scanner
