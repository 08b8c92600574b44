#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

// The key `key` pressed and let go over `widget`, as the keyboard sends it.
inline void PressKey(QWidget& widget, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}
