#pragma once

class QWidget;

namespace viewer {

// Moves a top-level window to the centre of the screen it is on (the primary one before it is
// shown). Uses the window's current size, so call it after sizing.
void CentreOnDesktop(QWidget& window);

} // namespace viewer
