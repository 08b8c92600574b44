#pragma once

// Starting one of the suite's programs as a child process, as a user starts it: with a home,
// a configuration folder and a runtime folder of the test's own.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <csignal>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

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

// The environment a started program gets: this process's, with `changes` made in order (a later
// change of a name wins). A change with a null value removes the variable.
inline std::vector<std::string>
EnvironmentWith(const std::vector<std::pair<std::string, const char*>>& changes)
{
    std::vector<std::pair<std::string, const char*>> last;
    for (const auto& change : changes) {
        const auto same = std::find_if(
            last.begin(), last.end(), [&change](const auto& l) { return l.first == change.first; });
        if (same != last.end())
            same->second = change.second;
        else
            last.push_back(change);
    }
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (std::none_of(last.begin(), last.end(),
                         [&name](const auto& change) { return change.first == name; }))
            environment.push_back(text);
    }
    for (const auto& [name, value] : last)
        if (value != nullptr)
            environment.push_back(name + "=" + value);
    return environment;
}

// Mesa's driver keeps caches until the program ends and is unloaded before the leak check runs,
// which then cannot name it to match the suppressions; loaded first, it stays. The sanitizer
// runtime would refuse to come after a preloaded library. The changes to the started program's
// environment that do that, none when the driver is not there.
inline std::vector<std::pair<std::string, std::string>> KeepMesaLoaded()
{
    std::string preload;
    for (const char* driver : {"/usr/lib/x86_64-linux-gnu/libGLX_mesa.so.0",
                               "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        if (std::filesystem::exists(driver))
            preload += (preload.empty() ? "" : ":") + std::string(driver);
    if (preload.empty())
        return {};
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string options = asan != nullptr && *asan != '\0'
                                    ? std::string(asan) + ":verify_asan_link_order=0"
                                    : std::string("verify_asan_link_order=0");
    return {{"LD_PRELOAD", preload}, {"ASAN_OPTIONS", options}};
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
    // `environment` (name, value) set as well; -1 when it cannot. The environment is made here
    // and handed to posix_spawn: a forked child of a process that holds a QApplication could hang
    // on a lock another thread held at the fork, in setenv's allocation for one.
    pid_t Start(const std::string& program, const std::vector<std::string>& arguments,
                const std::vector<std::pair<std::string, std::string>>& environment = {}) const
    {
        const std::vector<std::pair<std::string, std::string>> mesa = KeepMesaLoaded();
        std::vector<std::pair<std::string, const char*>> changes = {
            {"HOME", home.c_str()},
            {"XDG_CONFIG_HOME", config.c_str()},
            {"XDG_RUNTIME_DIR", runtime.c_str()},
            {"QT_QPA_PLATFORM", nullptr}};
        for (const auto& [name, value] : environment)
            changes.emplace_back(name, value.c_str());
        for (const auto& [name, value] : mesa)
            changes.emplace_back(name, value.c_str());
        std::vector<std::string> variables = EnvironmentWith(changes);
        std::vector<char*> envp;
        for (std::string& entry : variables)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string path = program;
        std::vector<std::string> words = arguments;
        std::vector<char*> argv{path.data()};
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_t child = -1;
        if (::posix_spawn(&child, path.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
            return -1;
        return child;
    }

    std::filesystem::path home;
    std::filesystem::path config;
    std::filesystem::path runtime;
};
