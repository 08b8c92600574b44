#pragma once

#include <functional>
#include <string>
#include <vector>

class QTimer;

namespace common {

class MessageSink;

// The most error codes one report reads: a lost context can answer an error on every query, so
// reading "until no error is left" would never end.
inline constexpr int kMaxPendingErrors = 8;

// Reads codes through `readCode` until it gives 0 or `limit` codes were read, and returns the
// text `describe` gives for each.
std::vector<std::string> DrainErrorCodes(const std::function<unsigned()>& readCode,
                                         const std::function<std::string(unsigned)>& describe,
                                         int limit = kMaxPendingErrors);

// The main window's error boxes: one set at a time, with the repaint timer paused while they are
// up, so that a failing paint does not stack boxes tick after tick.
class ErrorBoxes {
public:
    ErrorBoxes(MessageSink& messages, QTimer& repaintTimer);

    // The application's exception handler: `text` in a plain box, then every OpenGL error that
    // `pendingGLErrors` still holds.
    void ShowException(const std::string& text,
                       const std::function<std::vector<std::string>()>& pendingGLErrors);
    // A paint's errors (none: it succeeded). A paint that fails fails again on the next tick:
    // one report until a paint succeeds, shown once the paint is over.
    void PaintFinished(const std::vector<std::string>& errors);
    // The window is closing: the repaint timer stays stopped after the boxes.
    void KeepTimerStopped() { m_timerStopped = true; }

private:
    // Runs `show`, which shows boxes, with the repaint timer paused; does nothing while other
    // boxes are up.
    void Show(const std::function<void()>& show);

    MessageSink& m_messages;
    QTimer& m_repaintTimer;
    bool m_showing = false;
    bool m_paintErrorShown = false;
    bool m_timerStopped = false;
};

} // namespace common
