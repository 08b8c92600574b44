/*
 * Shows a window, waits in a local event loop until the display exposes it, then repaints it once.
 */
#include "common/qt/ShowPainted.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace common {

namespace {

bool Exposed(const QPointer<QWidget>& window)
{
    // A window already deleted, or one without a native window, counts as exposed, so no wait is
    // needed.
    return window == nullptr || window->windowHandle() == nullptr ||
           window->windowHandle()->isExposed();
}

} // namespace

void ShowPainted(QWidget& window)
{
    window.show();
    // The QPointer turns null if the window is deleted inside the nested loop, so the final
    // repaint is then skipped.
    QPointer<QWidget> guarded = &window;
    if (!Exposed(guarded)) {
        QEventLoop loop;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, &loop, [&] {
            if (Exposed(guarded))
                loop.quit();
        });
        QTimer::singleShot(kShowPaintedWaitMs, &loop, &QEventLoop::quit);
        // Checked every millisecond; the single shot ends the loop after kShowPaintedWaitMs at the
        // latest.
        look.start(1);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (guarded != nullptr)
        guarded->repaint();
}

} // namespace common
