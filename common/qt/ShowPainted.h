#pragma once

class QWidget;

namespace common {

// Shows `window` and paints it, waiting (user input held back) until the display has exposed it,
// for at most kShowPaintedWaitMs. For a window shown just before work that holds the event loop,
// such as a progress window: Qt paints only a window the display has said is exposed, and that
// word arrives as an event, which nothing reads while the work runs. Without the wait the window
// would stand empty on the screen until the work ends, its status and bar never seen.
void ShowPainted(QWidget& window);

// The longest ShowPainted waits for the display (a display that never says so).
inline constexpr int kShowPaintedWaitMs = 500;

} // namespace common
