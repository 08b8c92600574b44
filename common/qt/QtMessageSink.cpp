#include "common/qt/QtMessageSink.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include "common/qt/QtConvert.h"
#include "common/qt/StayOnTop.h"

namespace common {

namespace {

QMessageBox::Icon ToQtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// The window a box without a given parent belongs to: the modal or active window, else a shown
// window that stays on top (the splash while the program starts, when no window is active yet),
// else any shown window. A box with an owner is centred on it and stacked above it.
QWidget* OwnerWindow()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    QWidget* shown = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!IsShownWindow(*window))
            continue;
        if (StaysOnTop(*window))
            return window;
        if (shown == nullptr)
            shown = window;
    }
    return shown;
}

// Runs a modal box and returns the button pressed. The box lives on the heap: its owner may be
// closed and freed while the box is up, and takes the box with it.
int RunBox(QMessageBox::Icon icon, const std::string& text, QMessageBox::StandardButtons buttons,
           QWidget* parent)
{
    QPointer<QMessageBox> box =
        new QMessageBox(icon, QApplication::applicationName(), ToQString(text), buttons,
                        parent != nullptr ? parent : OwnerWindow());
    // Server and file texts reach boxes too; they are never rich text.
    box->setTextFormat(Qt::PlainText);
    KeepAboveStayOnTopWindows(*box);
    const int pressed = box->exec();
    delete box.data();
    return pressed;
}

MessageAnswer Ask(QWidget* parent, const std::string& text, QMessageBox::StandardButtons buttons)
{
    switch (RunBox(QMessageBox::Question, text, buttons, parent)) {
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    default:
        return MessageAnswer::Cancel;
    }
}

} // namespace

void QtMessageSink::ShowMessage(const std::string& text, MessageIcon icon)
{
    RunBox(ToQtIcon(icon), text, QMessageBox::Ok, m_parent);
}

MessageAnswer QtMessageSink::AskYesNo(const std::string& text)
{
    const MessageAnswer answer = Ask(m_parent, text, QMessageBox::Yes | QMessageBox::No);
    // Closing the box without a button counts as No: only Yes goes on.
    return answer == MessageAnswer::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

MessageAnswer QtMessageSink::AskYesNoCancel(const std::string& text)
{
    return Ask(m_parent, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
}

} // namespace common
