#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QDBusConnection>

#include "platform/desktop/ScreenSaverInhibitor.h"

namespace platform {

// The desktop's screen saver service on the session bus, as GNOME, KDE, Xfce and the others
// offer it: org.freedesktop.ScreenSaver at /org/freedesktop/ScreenSaver, with
// Inhibit(application, reason) -> cookie and UnInhibit(cookie).
inline constexpr const char* kScreenSaverService = "org.freedesktop.ScreenSaver";
inline constexpr const char* kScreenSaverPath = "/org/freedesktop/ScreenSaver";
inline constexpr const char* kScreenSaverInterface = "org.freedesktop.ScreenSaver";
// How long a call waits for the service. A running service answers at once; the calls are made
// on the user-interface thread, which must not stand still for a service that hangs.
inline constexpr int kScreenSaverReplyMs = 500;

// Holds the screen saver off through the desktop's service. The hold is the service's cookie;
// the desktop drops it by itself when the program's bus connection closes, and the inhibitor
// releases it when it goes.
class DBusScreenSaverInhibitor : public ScreenSaverInhibitor {
public:
    // `applicationName` is the holder the desktop names. The calls go to the session bus.
    explicit DBusScreenSaverInhibitor(std::string applicationName);
    // The same over `connection` (tests bring a bus of their own).
    DBusScreenSaverInhibitor(std::string applicationName, const QDBusConnection& connection);
    ~DBusScreenSaverInhibitor() override;
    DBusScreenSaverInhibitor(const DBusScreenSaverInhibitor&) = delete;
    DBusScreenSaverInhibitor& operator=(const DBusScreenSaverInhibitor&) = delete;

    common::Status Inhibit(const std::string& reason) override;
    void Release() override;

    // The cookie of the hold in force.
    std::optional<uint32_t> Cookie() const { return m_cookie; }

private:
    std::string m_applicationName;
    QDBusConnection m_connection;
    std::optional<uint32_t> m_cookie;
};

} // namespace platform
