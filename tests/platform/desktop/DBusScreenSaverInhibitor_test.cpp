// The screen saver hold over D-Bus, against a fake desktop service on a private session bus.
// The program runs itself again under dbus-run-session, so no test reaches the desktop's own bus;
// without dbus-run-session it skips (ctest's SKIP_RETURN_CODE 77) and says why.
#include "platform/desktop/DBusScreenSaverInhibitor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/CaseNames.h"

using namespace platform;

namespace {

constexpr const char* kPrivateBusMark = "SCAN_TEST_PRIVATE_SESSION_BUS";

// Far beyond the inhibitor's wait for an answer and far below the bus's own default (25 s): a
// call that takes this long waits for the bus, not for the inhibitor.
constexpr qint64 kHangMs = 10000;

// The desktop's screen saver service: it answers each Inhibit with a new cookie, or never when
// `silent`, and records every call.
class FakeScreenSaverService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    explicit FakeScreenSaverService(bool silent) : m_silent(silent) {}

    std::vector<std::string> Calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

public slots:
    uint Inhibit(const QString& application, const QString& reason, const QDBusMessage& message)
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back("Inhibit " + application.toStdString() + " | " + reason.toStdString());
        if (m_silent) {
            message.setDelayedReply(true); // and no reply ever comes
            return 0;
        }
        const uint cookie = m_nextCookie;
        m_nextCookie += 7;
        return cookie;
    }
    void UnInhibit(uint cookie)
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back("UnInhibit " + std::to_string(cookie));
    }

private:
    const bool m_silent;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
    uint m_nextCookie = 41;
};

// The service under its well-known name, on a bus connection and in a thread of its own: the
// inhibitor's calls block the test's thread until the answer comes.
class ServiceOnBus {
public:
    explicit ServiceOnBus(bool silent) : m_service(new FakeScreenSaverService(silent))
    {
        m_thread.start();
        m_service->moveToThread(&m_thread);
        m_connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnection);
        registered = m_connection.registerService(kScreenSaverService) &&
                     m_connection.registerObject(kScreenSaverPath, m_service,
                                                 QDBusConnection::ExportAllSlots);
    }
    ~ServiceOnBus()
    {
        m_connection.unregisterObject(kScreenSaverPath);
        (void)m_connection.unregisterService(kScreenSaverService);
        QDBusConnection::disconnectFromBus(kConnection);
        m_thread.quit();
        m_thread.wait();
        delete m_service;
    }
    ServiceOnBus(const ServiceOnBus&) = delete;
    ServiceOnBus& operator=(const ServiceOnBus&) = delete;

    std::vector<std::string> Calls() const { return m_service->Calls(); }

    bool registered = false;

private:
    static constexpr const char* kConnection = "fake-screen-saver";
    QThread m_thread;
    FakeScreenSaverService* m_service;
    QDBusConnection m_connection{QString()};
};

TEST(ScreenSaverOverDBus, HoldsWithTheServiceAndReleasesWithItsCookie)
{
    ServiceOnBus service(false);
    ASSERT_TRUE(service.registered);
    {
        DBusScreenSaverInhibitor inhibitor("Quillane Test");
        const common::Status held = inhibitor.Inhibit("Capturing frames");
        ASSERT_TRUE(held.ok) << held.message;
        ASSERT_TRUE(inhibitor.Cookie().has_value());
        EXPECT_EQ(*inhibitor.Cookie(), 41u);
        // One hold at a time: the service is not asked again.
        EXPECT_TRUE(inhibitor.Inhibit("Capturing more frames").ok);
        inhibitor.Release();
        EXPECT_FALSE(inhibitor.Cookie().has_value());
        inhibitor.Release(); // nothing held: nothing sent

        ASSERT_TRUE(inhibitor.Inhibit("Capturing frames").ok);
        ASSERT_TRUE(inhibitor.Cookie().has_value());
        EXPECT_EQ(*inhibitor.Cookie(), 48u);
    } // an inhibitor that goes lets its hold go
    EXPECT_EQ(service.Calls(), (std::vector<std::string>{
                                   "Inhibit Quillane Test | Capturing frames", "UnInhibit 41",
                                   "Inhibit Quillane Test | Capturing frames", "UnInhibit 48"}));
}

// Desktops where nobody answers for the screen saver.
enum class Desktop { NoService, SilentService, NoBus };

struct UnansweredCase {
    const char* name;
    Desktop desktop;
};

class ScreenSaverUnanswered : public ::testing::TestWithParam<UnansweredCase> {};

TEST_P(ScreenSaverUnanswered, FailsQuietlyWithoutHanging)
{
    const Desktop desktop = GetParam().desktop;
    std::optional<ServiceOnBus> service;
    if (desktop == Desktop::SilentService) {
        service.emplace(true);
        ASSERT_TRUE(service->registered);
    }
    const QDBusConnection connection =
        desktop == Desktop::NoBus
            ? QDBusConnection::connectToBus("unix:path=/nonexistent/bus", "no-bus")
            : QDBusConnection::sessionBus();
    {
        DBusScreenSaverInhibitor inhibitor("Quillane Test", connection);
        QElapsedTimer clock;
        clock.start();
        const common::Status held = inhibitor.Inhibit("Capturing frames");
        EXPECT_LT(clock.elapsed(), kHangMs);
        EXPECT_FALSE(held.ok);
        EXPECT_FALSE(held.message.empty());
        EXPECT_FALSE(inhibitor.Cookie().has_value());
        inhibitor.Release();
    }
    if (desktop == Desktop::NoBus)
        QDBusConnection::disconnectFromBus("no-bus");
    if (service) {
        // Asked once, and told of no release for a hold it never gave.
        EXPECT_EQ(service->Calls(),
                  (std::vector<std::string>{"Inhibit Quillane Test | Capturing frames"}));
    }
}

const UnansweredCase kUnanswered[] = {
    {"NoServiceOnTheBus", Desktop::NoService},
    {"AServiceThatNeverAnswers", Desktop::SilentService},
    {"NoSessionBus", Desktop::NoBus},
};

INSTANTIATE_TEST_SUITE_P(Desktops, ScreenSaverUnanswered, ::testing::ValuesIn(kUnanswered),
                         CaseNameFrom<&UnansweredCase::name>());

// Runs this program again, with the same arguments, under a session bus of its own that
// dbus-run-session makes and ends with it. Returns only when that cannot be done.
void RunUnderPrivateBus(const std::vector<std::string>& arguments)
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        ::setenv(kPrivateBusMark, "1", 1);
        std::vector<std::string> command{"dbus-run-session", "--", self.string()};
        command.insert(command.end(), arguments.begin() + 1, arguments.end());
        std::vector<char*> argv;
        for (std::string& argument : command)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
    }
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv, argv + argc);
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    if (std::getenv(kPrivateBusMark) == nullptr) {
        RunUnderPrivateBus(arguments);
        std::fprintf(stderr, "dbus-run-session is not installed (Debian package dbus-daemon): the "
                             "D-Bus tests need a private session bus\n");
        return 77;
    }
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

#include "DBusScreenSaverInhibitor_test.moc"
