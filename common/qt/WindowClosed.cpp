/*
 * Calls `closed` on each finished() signal of the dialog, dropping its result code, while
 * `context` lives.
 */
#include "common/qt/WindowClosed.h"

#include <utility>

#include <QDialog>

namespace common {

void OnWindowClosed(QDialog& window, QObject& context, std::function<void()> closed)
{
    QObject::connect(&window, &QDialog::finished, &context,
                     [closed = std::move(closed)](int) { closed(); });
}

} // namespace common
