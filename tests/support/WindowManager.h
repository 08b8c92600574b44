#pragma once

// A window manager on the test's X display, as every desktop has one. Under a window manager a
// window is mapped by the manager, some time after show() returns, and Qt paints a window only
// once the display says it is exposed; the test server alone maps at once, so a window that is
// shown and then left without its event loop looks fine there and stays empty on a desktop.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <csignal>
#include <sys/wait.h>

#include "tests/support/ProgramRun.h"

class WindowManagerOnDisplay {
public:
    // Starts openbox in `folder` (its home) and waits until it manages windows. Running() says
    // whether it does; a test skips without it.
    explicit WindowManagerOnDisplay(const std::filesystem::path& folder) : m_home(folder)
    {
        const std::filesystem::path program = FindOnPath("openbox");
        if (program.empty()) {
            m_missing = "openbox is not installed";
            return;
        }
        m_pid = m_home.Start(program.string(), {"--sm-disable"});
        if (m_pid <= 0)
            m_missing = "openbox did not start";
        else if (!FramesWindows())
            m_missing = "openbox did not take the display within 10 s";
    }
    ~WindowManagerOnDisplay()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
        QApplication::processEvents(); // the windows' frames go with it
    }
    WindowManagerOnDisplay(const WindowManagerOnDisplay&) = delete;
    WindowManagerOnDisplay& operator=(const WindowManagerOnDisplay&) = delete;

    bool Running() const { return m_missing.empty(); }
    const std::string& WhyNot() const { return m_missing; }

private:
    static std::filesystem::path FindOnPath(std::string_view name)
    {
        const char* path = std::getenv("PATH");
        std::string_view folders = path != nullptr ? path : "/usr/bin:/bin";
        while (!folders.empty()) {
            const std::size_t end = folders.find(':');
            const std::filesystem::path candidate =
                std::filesystem::path(folders.substr(0, end)) / name;
            if (::access(candidate.c_str(), X_OK) == 0)
                return candidate;
            folders = end == std::string_view::npos ? "" : folders.substr(end + 1);
        }
        return {};
    }

    // A window manager gives a window a frame: Qt learns its size from the manager.
    static bool FramesWindows()
    {
        QWidget probe;
        probe.resize(120, 80);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
            probe.show();
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            if (probe.frameGeometry() != probe.geometry())
                return true;
            probe.hide();
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return false;
    }

    ProgramHome m_home;
    pid_t m_pid = -1;
    std::string m_missing;
};
