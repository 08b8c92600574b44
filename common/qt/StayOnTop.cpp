/*
 * Tests top-level windows for visibility and the stay-on-top flag, so a dialog can be raised above
 * them.
 */
#include "common/qt/StayOnTop.h"

#include <QApplication>
#include <QWidget>

namespace common {

bool IsShownWindow(const QWidget& window)
{
    const Qt::WindowType type = window.windowType();
    // Popups, tooltips and the desktop widget are never counted, even when visible.
    return window.isVisible() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop;
}

bool StaysOnTop(const QWidget& window)
{
    return window.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

bool StayOnTopWindowShown()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (IsShownWindow(*window) && StaysOnTop(*window))
            return true;
    return false;
}

void KeepAboveStayOnTopWindows(QWidget& dialog)
{
    // Without such a window the dialog's flag is left as it was, not cleared.
    if (StayOnTopWindowShown())
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
}

} // namespace common
