#include "common/qt/QtMessageSink.h"

#include <QApplication>
#include <QMessageBox>

#include "common/qt/QtConvert.h"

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

MessageAnswer Ask(QWidget* parent, const std::string& text, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), ToQString(text),
                    buttons, parent);
    // Server and file texts reach boxes too; they are never rich text.
    box.setTextFormat(Qt::PlainText);
    switch (box.exec()) {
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
    QMessageBox box(ToQtIcon(icon), QApplication::applicationName(), ToQString(text),
                    QMessageBox::Ok, m_parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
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
