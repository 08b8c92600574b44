#pragma once

#include <cstdint>

namespace shared {

// How fast the builder's and the scanner's OpenGL views paint and turn. Both views tick on
// timers whose ticks come as often as the machine lets them, so neither the paints nor the
// turning may follow the ticks: a view paints at most once per refresh of the display, and turns
// by the time that passed. Times are seconds on a steady clock (ViewClock).

// The refresh a view paces its paints by where the display reports none.
inline constexpr double kDefaultRefreshRate = 60.0;
// The speed of both logos and of the scanner's view: a quarter degree per sixtieth of a second.
inline constexpr double kTurnDegreesPerSecond = 15.0;
// A longer gap between two ticks is a pause (a box that held the timer, a build that held the
// thread), not a slow frame: it turns the view by this much time only.
inline constexpr double kLongestTurnGap = 2.0;

// The refresh rate a view paces by: the display's `reported` rate (frames a second), or
// kDefaultRefreshRate where the display reports none.
double PacingRefreshRate(double reported);

// The timer interval in whole milliseconds that ticks about once per refresh at `refreshRate`
// (at least 1).
int FrameIntervalMs(double refreshRate);

// Lets a view's ticks ask for at most one paint per display refresh, however often they come:
// the time is cut into frames of 1 / refresh rate, and a paint may be asked for once in each.
class FramePacer {
public:
    // The display's reported refresh rate (none: 0).
    void SetRefreshRate(double reported);
    double RefreshRate() const { return m_refreshRate; }
    // True when no paint was asked for yet in the frame `now` falls in.
    bool MayPaint(double now) const;
    // A tick asked for a paint at `now`.
    void PaintAsked(double now);

private:
    int64_t FrameAt(double now) const;

    double m_refreshRate = kDefaultRefreshRate;
    bool m_painted = false;
    int64_t m_lastFrame = 0;
};

// The time a turning view turns by at each tick: the time since the tick before, whatever the
// rate of the ticks, so the view turns as fast on a machine that draws 20 frames a second as on
// one that draws 60. A gap over kLongestTurnGap counts as that much.
class TurnTimer {
public:
    // Seconds to turn by at `now`: the time since the last call or Restart, 0 at the first call.
    double Elapsed(double now);
    // The view (re)starts turning at `now`: the time before does not count.
    void Restart(double now);

private:
    bool m_running = false;
    double m_last = 0;
};

// The steps of `interval` seconds nearest to the time `pending` (in/out: what is left over, or
// taken in advance, counts at the next call). A view that turns by a step per interval turns by
// these: a timer at that interval gives one step a tick, whether a tick comes a little early or
// a little late, and the steps keep up with the time. An interval of 0 or less gives no steps.
int64_t TakeSteps(double& pending, double interval);

} // namespace shared
