/*
 * Starts programs through posix_spawn with an argument vector built from strings, in a new
 * session, with an empty signal mask and SIGPIPE reset to its default action. StartDetachedProgram
 * calls StartProgram and adds a detached thread that reaps the child.
 */
#include "platform/system/StartProgram.h"

#include <cerrno>
#include <cstring>
#include <thread>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

using namespace common;

extern char** environ;

namespace platform {

Result<pid_t> StartProgram(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments)
{
    Result<pid_t> result;
    if (!program.is_absolute()) {
        result.status =
            Status::Fail("Cannot start " + program.string() + ": the path is not absolute.");
        return result;
    }
    std::string programText = program.string();
    std::vector<char*> argv;
    argv.push_back(programText.data());
    // posix_spawn takes char* arguments, so the strings are copied into local buffers that live
    // until the spawn returns. argv ends in the nullptr the call requires.
    std::vector<std::string> copies = arguments;
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    // A caller may ignore SIGPIPE (libraries do); the started program should not inherit that.
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // The mask and default-signal settings above take effect only because their flags are set
    // here.
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    // The caller's environment is passed on unchanged. posix_spawn returns its error number
    // instead of setting errno, so that number is what strerror gets.
    const int error =
        posix_spawn(&pid, programText.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        result.status =
            Status::Fail("Cannot start " + programText + ": " + std::strerror(error) + ".");
        return result;
    }
    result.value = pid;
    return result;
}

Result<pid_t> StartDetachedProgram(const std::filesystem::path& program,
                                   const std::vector<std::string>& arguments)
{
    Result<pid_t> started = StartProgram(program, arguments);
    if (started.status.ok) {
        const pid_t pid = started.value;
        std::thread([pid] {
            // waitpid is retried only on EINTR; once it returns, the child has been reaped.
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
    return started;
}

} // namespace platform
