/*
 * Plain arithmetic on seconds the caller passes in: a fallback refresh rate, a timer interval, a
 * per-frame gate on paints, clamped turn times and rounding of time into whole steps.
 */
#include "shared/ViewPacing.h"

#include <algorithm>
#include <cmath>

namespace shared {

double PacingRefreshRate(double reported)
{
    // NaN, infinity, zero and negative rates all fall back to the default, so the divisions and
    // products below never see them.
    return std::isfinite(reported) && reported > 0 ? reported : kDefaultRefreshRate;
}

int FrameIntervalMs(double refreshRate)
{
    // Truncates toward zero: 144 Hz gives 1000 / 144 = 6.94, so 6 ms. A rate above 1000 would give
    // 0, which is raised to 1.
    return std::max(1, static_cast<int>(1000.0 / PacingRefreshRate(refreshRate)));
}

void FramePacer::SetRefreshRate(double reported)
{
    m_refreshRate = PacingRefreshRate(reported);
}

int64_t FramePacer::FrameAt(double now) const
{
    return static_cast<int64_t>(std::floor(now * m_refreshRate));
}

bool FramePacer::MayPaint(double now) const
{
    // Before the first paint any frame may paint; after it, only a frame number that differs from
    // the last one asked for.
    return !m_painted || FrameAt(now) != m_lastFrame;
}

void FramePacer::PaintAsked(double now)
{
    m_painted = true;
    m_lastFrame = FrameAt(now);
}

double TurnTimer::Elapsed(double now)
{
    const double elapsed = m_running ? std::clamp(now - m_last, 0.0, kLongestTurnGap) : 0.0;
    m_running = true;
    m_last = now;
    return elapsed;
}

void TurnTimer::Restart(double now)
{
    m_running = true;
    m_last = now;
}

int64_t TakeSteps(double& pending, double interval)
{
    if (!(interval > 0))
        return 0;
    // Rounds to the nearest step count. Pending 0.026 s at an interval of 0.016667 gives 1.56 +
    // 0.5, floored to 2 steps, and leaves -0.0073 s already taken in advance.
    const auto steps = static_cast<int64_t>(std::floor(pending / interval + 0.5));
    pending -= static_cast<double>(steps) * interval;
    return steps;
}

} // namespace shared
