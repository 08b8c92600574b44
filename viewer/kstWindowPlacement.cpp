/*
 * Moves a window so its centre meets the centre of its screen's available area; with no screen
 * known, the window stays put.
 */
#include "viewer/kstWindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace viewer {

void CentreOnDesktop(QWidget& window)
{
    const QScreen* screen =
        window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect desktop = screen->availableGeometry();
    window.move(desktop.center() - window.rect().center());
}

} // namespace viewer
