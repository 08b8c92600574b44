#pragma once

class QWidget;

namespace common {

// The windows of a program that keep themselves above the others (the splash, the tool windows
// and panels that stay on top), and the modal dialogs and boxes that must come above them: a
// dialog the user has to answer never opens under a window of its own program.

// A shown window a box or dialog may stand over: not a menu or a tip, which go away on their own.
bool IsShownWindow(const QWidget& window);
// The window keeps itself above the others.
bool StaysOnTop(const QWidget& window);
// True when a shown window of the program stays on top.
bool StayOnTopWindowShown();
// Before `dialog` (modal, not yet shown) is shown: while a window of the program stays on top,
// the dialog stays on top as well, so that it comes above that window instead of under it;
// otherwise it keeps the place of a dialog over its owner.
void KeepAboveStayOnTopWindows(QWidget& dialog);

} // namespace common
