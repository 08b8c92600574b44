#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

// What a user can put under a file's name instead of a file, for the tests of the readers of
// outside files, and a way to run a reader on it that fails the test instead of hanging it.

// The kinds of file a reader is given.
enum class OutsideFile {
    NamedPipe,   // a FIFO nobody writes to: opening it waits for a writer, reading it for data
    DeviceLink,  // a symbolic link to /dev/zero, which gives zeros for ever
    SparseGiant, // a regular file of 2 GiB that takes no room on the disc (see MakeSparseFile)
};

// Makes a file `size` bytes long that starts with `start` and holds zeros after it, without
// writing them: the file system stores the hole, so the test is fast and needs no disc.
inline void MakeSparseFile(const std::filesystem::path& path, const std::string& start,
                           uint64_t size)
{
    std::ofstream(path, std::ios::binary) << start;
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(size)), 0) << path;
}

inline constexpr uint64_t kSparseGiantBytes = uint64_t{2} << 30;

// Makes `kind` at `path`; a SparseGiant starts with `start`.
inline void MakeOutsideFile(OutsideFile kind, const std::filesystem::path& path,
                            const std::string& start = {})
{
    switch (kind) {
    case OutsideFile::NamedPipe:
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
        return;
    case OutsideFile::DeviceLink:
        std::filesystem::create_symlink("/dev/zero", path);
        return;
    case OutsideFile::SparseGiant:
        MakeSparseFile(path, start, kSparseGiantBytes);
        return;
    }
}

// The kinds that are not regular files, with the reason a reader gives for refusing each.
struct NotARegularFileCase {
    OutsideFile kind;
    const char* reason;
    const char* name; // for a test's name
};
inline constexpr NotARegularFileCase kNotARegularFileCases[] = {
    {OutsideFile::NamedPipe, "it is a named pipe (FIFO), not a regular file", "NamedPipe"},
    {OutsideFile::DeviceLink, "it is a character device, not a regular file", "LinkToDevZero"},
};

// What a reader run by RunReaderInChild gave back.
struct ChildReading {
    bool finished = false; // false: it was stopped, see `stopped`
    std::string text;      // what the reader returned
    std::string stopped;   // why it was stopped
};

// Runs `read` in a child process and returns the text it returned. A reader that has not
// returned after `seconds` (one waiting on a named pipe) or whose process grows beyond
// `maxMegabytes` of memory (one reading /dev/zero into memory) is killed, so a reader that
// regresses fails the test instead of hanging the run or filling the machine's memory. A reader
// that does its job returns at once; the limits are far from what it takes.
inline ChildReading RunReaderInChild(const std::function<std::string()>& read, int seconds = 30,
                                     long maxMegabytes = 1024)
{
    ChildReading result;
    int channel[2];
    if (pipe(channel) != 0) {
        result.stopped = "no pipe to the child";
        return result;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        std::string text;
        try {
            text = read();
        } catch (const std::exception& e) {
            text = std::string("exception: ") + e.what();
        }
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t put = write(channel[1], text.data() + done, text.size() - done);
            if (put <= 0)
                break;
            done += static_cast<std::size_t>(put);
        }
        _exit(0);
    }
    close(channel[1]);
    if (child < 0) {
        close(channel[0]);
        result.stopped = "no child process";
        return result;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    const std::string statm = "/proc/" + std::to_string(child) + "/statm";
    const long pageKilobytes = sysconf(_SC_PAGESIZE) / 1024;
    for (;;) {
        pollfd wait{channel[0], POLLIN, 0};
        // Wakes at the child's output or its end, and now and then to look at its memory.
        if (poll(&wait, 1, 50) > 0) {
            char buffer[4096];
            const ssize_t got = ::read(channel[0], buffer, sizeof buffer);
            if (got <= 0)
                break;
            result.text.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        long pages = 0;
        long resident = 0;
        std::ifstream(statm) >> pages >> resident;
        if (resident * pageKilobytes / 1024 > maxMegabytes)
            result.stopped = "it took more than " + std::to_string(maxMegabytes) + " MB";
        else if (std::chrono::steady_clock::now() > deadline)
            result.stopped = "it did not return within " + std::to_string(seconds) + " s";
        if (!result.stopped.empty()) {
            kill(child, SIGKILL);
            break;
        }
    }
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    result.finished = result.stopped.empty() && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (result.stopped.empty() && !result.finished)
        result.stopped = "the child ended abnormally";
    return result;
}
