/*
 * Shows the main window's error boxes one set at a time. ShowException and PaintFinished both go
 * through Show, which pauses the repaint timer while the boxes are up and restarts it afterwards
 * unless KeepTimerStopped was called. PaintFinished reports a failing paint only once until a
 * paint succeeds.
 */
#include "common/qt/ErrorBoxes.h"

#include <QTimer>

#include "common/MessageSink.h"

namespace common {

std::vector<std::string> DrainErrorCodes(const std::function<unsigned()>& readCode,
                                         const std::function<std::string(unsigned)>& describe,
                                         int limit)
{
    std::vector<std::string> texts;
    // With a limit of 8 and a source that keeps answering a code, the loop ends after eight texts;
    // a first code of 0 returns an empty list.
    for (int i = 0; i < limit; ++i) {
        const unsigned code = readCode();
        if (code == 0)
            break;
        texts.push_back(describe(code));
    }
    return texts;
}

ErrorBoxes::ErrorBoxes(MessageSink& messages, QTimer& repaintTimer)
    : m_messages(messages), m_repaintTimer(repaintTimer)
{
}

void ErrorBoxes::ShowException(const std::string& text,
                               const std::function<std::vector<std::string>()>& pendingGLErrors)
{
    Show([this, &text, &pendingGLErrors] {
        m_messages.ShowMessage(text, MessageIcon::None);
        for (const std::string& error : pendingGLErrors())
            m_messages.ShowMessage(error, MessageIcon::None);
    });
}

void ErrorBoxes::PaintFinished(const std::vector<std::string>& errors)
{
    // A successful paint rearms the report, so the next failure shows again.
    if (errors.empty()) {
        m_paintErrorShown = false;
        return;
    }
    if (m_paintErrorShown)
        return;
    m_paintErrorShown = true;
    // No box inside the paint: the box's own event loop would paint again.
    QTimer::singleShot(0, &m_repaintTimer, [this, errors] {
        // The timer's lambda holds its own copy of `errors`, so the reference passed to Show stays
        // valid while the boxes run.
        Show([this, &errors] {
            for (const std::string& text : errors)
                m_messages.ShowMessage(text, MessageIcon::None);
        });
    });
}

void ErrorBoxes::Show(const std::function<void()>& show)
{
    // A second call while boxes are up, such as a paint failing inside a box's event loop, is
    // dropped rather than queued.
    if (m_showing)
        return;
    m_showing = true;
    // Only a timer that was running is restarted; one that was already stopped stays stopped.
    const bool repainting = m_repaintTimer.isActive();
    m_repaintTimer.stop();
    show();
    if (repainting && !m_timerStopped)
        m_repaintTimer.start();
    m_showing = false;
}

} // namespace common
