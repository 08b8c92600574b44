#pragma once

// One test of this test program run in a process of its own, for what a test cannot survive
// itself: a kill in the middle of a write. The child's test is a disabled one (its name begins
// with DISABLED_), so it runs only when asked for by name, and it reads what it works on from the
// variables it is given.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "tests/support/ProgramRun.h"

// Runs the test `name` ("Suite.DISABLED_Name") of this program in a child process with the
// variables `variables` set as well, its output going to the file `log`, and waits for it to end.
// Returns its wait status, or -1 when it could not be started.
inline int RunTestInChild(const std::string& name,
                          const std::vector<std::pair<std::string, std::string>>& variables,
                          const std::filesystem::path& log)
{
    std::vector<std::pair<std::string, const char*>> changes;
    for (const auto& [variable, value] : variables)
        changes.emplace_back(variable, value.c_str());
    std::vector<std::string> environment = EnvironmentWith(changes);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    std::string program = "/proc/self/exe";
    std::string filter = "--gtest_filter=" + name;
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {program.data(), filter.data(), disabled.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return status;
}

// Whether a child's wait status says the signal `signal` ended it.
inline bool EndedBySignal(int status, int signal)
{
    return status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == signal;
}
