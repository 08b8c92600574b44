#include "platform/desktop/DBusScreenSaverInhibitor.h"

#include <QDBusMessage>
#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

using common::Status;

namespace platform {

namespace {

QDBusMessage ScreenSaverCall(const char* method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kScreenSaverService, kScreenSaverPath,
                                                       kScreenSaverInterface, method);
    // Only a screen saver that runs can start; the bus is not to start one just to hold it off.
    call.setAutoStartService(false);
    return call;
}

} // namespace

DBusScreenSaverInhibitor::DBusScreenSaverInhibitor(std::string applicationName)
    : DBusScreenSaverInhibitor(std::move(applicationName), QDBusConnection::sessionBus())
{
}

DBusScreenSaverInhibitor::DBusScreenSaverInhibitor(std::string applicationName,
                                                   const QDBusConnection& connection)
    : m_applicationName(std::move(applicationName)), m_connection(connection)
{
}

DBusScreenSaverInhibitor::~DBusScreenSaverInhibitor()
{
    Release();
}

Status DBusScreenSaverInhibitor::Inhibit(const std::string& reason)
{
    if (m_cookie)
        return Status::Ok();
    if (!m_connection.isConnected())
        return Status::Fail("The screen saver cannot be held off: there is no session bus.");
    QDBusMessage call = ScreenSaverCall("Inhibit");
    call << QString::fromStdString(m_applicationName) << QString::fromStdString(reason);
    // Blocking without an event loop: nothing else runs on the window's thread meanwhile.
    const QDBusMessage reply = m_connection.call(call, QDBus::Block, kScreenSaverReplyMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return Status::Fail("The screen saver cannot be held off: " +
                            reply.errorMessage().toStdString());
    const QList<QVariant> answer = reply.arguments();
    if (answer.size() != 1 || answer.front().metaType() != QMetaType::fromType<uint>())
        return Status::Fail(
            "The screen saver cannot be held off: its service gave no cookie for the hold.");
    m_cookie = answer.front().toUInt();
    return Status::Ok();
}

void DBusScreenSaverInhibitor::Release()
{
    if (!m_cookie)
        return;
    QDBusMessage call = ScreenSaverCall("UnInhibit");
    call << static_cast<uint>(*m_cookie);
    m_cookie.reset();
    // Waited for, so the request has left before the program goes on (or ends). A service that
    // went away has dropped the hold with it.
    (void)m_connection.call(call, QDBus::Block, kScreenSaverReplyMs);
}

} // namespace platform
