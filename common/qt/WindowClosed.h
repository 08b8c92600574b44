#pragma once

#include <functional>

class QDialog;
class QObject;

namespace common {

// Runs `closed` each time `window` closes, whichever road closed it: the program's close() (a
// menu toggle, the window's own OK or Close button), Escape, or the close button of the window
// manager's frame. A window that keeps its close work in closeEvent() misses Escape: QDialog
// takes the key to reject(), which hides the window without a close event, so a flag, a menu
// check or a file the close should settle would stay as it was. Every road ends in
// QDialog::done(), and this follows the finished() signal it sends.
//
// The window must leave closeEvent() to QDialog (or end its own in QDialog::closeEvent), which
// turns a close into reject(); and it is closed with close(), never hide(), which no report
// follows. Destroying the window reports nothing. The report ends when `context` is destroyed,
// so a host that reports to itself passes an object that goes with it. `closed` runs inside a
// Qt handler: work that may throw runs guarded there.
void OnWindowClosed(QDialog& window, QObject& context, std::function<void()> closed);

} // namespace common
