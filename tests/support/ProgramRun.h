#pragma once

// Starting one of the suite's programs as a child process, as a user starts it: with a home,
// a configuration folder and a runtime folder of the test's own.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

// Waits for `done` up to a minute, a bound only a broken start-up reaches.
template <class Done> bool WaitAMinuteFor(Done&& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Mesa's driver keeps caches until the program ends and is unloaded before the leak check runs,
// which then cannot name it to match the suppressions; loaded first, it stays. The sanitizer
// runtime would refuse to come after a preloaded library.
inline void KeepMesaLoaded()
{
    std::string preload;
    for (const char* driver : {"/usr/lib/x86_64-linux-gnu/libGLX_mesa.so.0",
                               "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        if (std::filesystem::exists(driver))
            preload += (preload.empty() ? "" : ":") + std::string(driver);
    if (preload.empty())
        return;
    ::setenv("LD_PRELOAD", preload.c_str(), 1);
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string options = asan != nullptr && *asan != '\0'
                                    ? std::string(asan) + ":verify_asan_link_order=0"
                                    : std::string("verify_asan_link_order=0");
    ::setenv("ASAN_OPTIONS", options.c_str(), 1);
}

// True once `pid` catches `signal` instead of dying of it (its SigCgt mask in /proc).
inline bool CatchesSignal(pid_t pid, int signal)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) == 0) {
            const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
            return (caught >> (signal - 1) & 1) != 0;
        }
    }
    return false;
}

// The folders a started program lives in: its home (the data root under its documents), its
// configuration folder and its runtime folder, which holds the presence locks.
struct ProgramHome {
    explicit ProgramHome(const std::filesystem::path& top)
        : home(top / "home"), config(top / "config"), runtime(top / "run")
    {
        std::filesystem::create_directories(home / "Documents");
        std::filesystem::create_directories(config);
        std::filesystem::create_directories(runtime);
        ::chmod(runtime.c_str(), 0700);
    }

    // Starts `program` with `arguments` on the X display, in these folders, with the variables
    // `environment` (name, value) set as well; -1 when it cannot.
    pid_t Start(const std::string& program, const std::vector<std::string>& arguments,
                const std::vector<std::pair<std::string, std::string>>& environment = {}) const
    {
        const pid_t child = ::fork();
        if (child != 0)
            return child;
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ::unsetenv("QT_QPA_PLATFORM");
        for (const auto& [name, value] : environment)
            ::setenv(name.c_str(), value.c_str(), 1);
        KeepMesaLoaded();
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }

    std::filesystem::path home;
    std::filesystem::path config;
    std::filesystem::path runtime;
};
