#pragma once

// A writer killed half-way: the helper program unfinished_writer, started in a process of its
// own and killed with SIGKILL once it says it is half-way, as a user's kill -9 would.
#include <csignal>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

extern char** environ;

// The names of a folder's entries.
inline std::set<std::string> NamesIn(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Runs unfinished_writer `kind` into `folder`, recording in `journal`, and kills it half-way;
// `whileAlive` runs before the kill. False when the writer did not get half-way.
inline bool KillWriterHalfWay(const std::string& kind, const std::filesystem::path& journal,
                              const std::filesystem::path& folder,
                              const std::function<void()>& whileAlive = {})
{
    // Generous for a loaded sanitizer build; only a broken writer waits this long.
    constexpr int kStartMilliseconds = 30000;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    std::string program = std::string(PROGRAM_DIR) + "/unfinished_writer";
    std::string kindText = kind;
    std::string journalText = journal.string();
    std::string folderText = folder.string();
    char* argv[] = {program.data(), kindText.data(), journalText.data(), folderText.data(),
                    nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    pollfd line{ends[0], POLLIN, 0};
    char text[8] = {};
    const bool halfWay = pid > 0 && poll(&line, 1, kStartMilliseconds) > 0 &&
                         read(ends[0], text, 8) == 8 && std::string(text, 8) == "writing\n";
    close(ends[0]);
    if (halfWay && whileAlive)
        whileAlive();
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    return halfWay;
}
