#pragma once

#include <string>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

// The roads by which a user closes a window, for tests that close one each way.
enum class CloseRoad {
    Program, // the program's close(): a menu toggle, or the window's own OK or Close button
    Escape,  // the Escape key, pressed in the window's focused control
    Frame,   // the close button of the window manager's frame: the window system's close event
};

inline const char* CloseRoadName(CloseRoad road)
{
    switch (road) {
    case CloseRoad::Program:
        return "Program";
    case CloseRoad::Escape:
        return "Escape";
    default:
        return "Frame";
    }
}

// Names a table's cases by their road.
inline std::string CloseRoadCaseName(const ::testing::TestParamInfo<CloseRoad>& road)
{
    return CloseRoadName(road.param);
}

// Closes the shown `window` by `road`. Escape goes to the control that has the focus, as a key
// press does, and reaches the window only when no control takes it on the way.
inline void CloseBy(QWidget& window, CloseRoad road)
{
    switch (road) {
    case CloseRoad::Program:
        window.close();
        break;
    case CloseRoad::Escape: {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QWidget* focused = window.focusWidget();
        QApplication::sendEvent(focused != nullptr ? focused : &window, &escape);
        break;
    }
    case CloseRoad::Frame:
        // The platform's close, which a frame's close button delivers to the window.
        window.windowHandle()->close();
        break;
    }
}
