/*
 * Reads the system facts that the checks judge: the kernel name through uname, the distribution's
 * name from os-release text, memory from sysinfo and /proc/meminfo, free disk space from statvfs,
 * and processor speed from a cycle counter timed against a monotonic clock. Failures come back as
 * failed statuses with errno's message, while unreadable files give empty text. MeasureCpuGhz
 * takes its counters and pause as functions, so ReadCycleCounter and ReadMonotonicNanoseconds can
 * be replaced.
 */
#include "platform/system/SystemProbes.h"

#include "common/WholeFile.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <sstream>
#include <system_error>

#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

using namespace common;

namespace platform {
namespace {

std::string SystemReason()
{
    return std::generic_category().message(errno);
}

// A value of os-release: optionally quoted, with backslash escapes inside double quotes.
std::string Unquote(const std::string& raw)
{
    // Only a value that starts and ends with the same quote is unquoted. "a\"b" in double quotes
    // gives a"b, while single quotes keep backslashes as written.
    if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') &&
        raw.back() == raw.front()) {
        std::string out;
        const bool escapes = raw.front() == '"';
        for (std::size_t i = 1; i + 1 < raw.size(); ++i) {
            if (escapes && raw[i] == '\\' && i + 2 < raw.size())
                ++i;
            out.push_back(raw[i]);
        }
        return out;
    }
    return raw;
}

// The text of a system file, or nothing when it cannot be read.
std::string ReadWhole(const char* path)
{
    return common::ReadWholeFile(path).value;
}

} // namespace

std::string KernelName()
{
    utsname names{};
    return uname(&names) == 0 ? std::string(names.sysname) : std::string();
}

std::string DistributionName(const std::string& osReleaseText)
{
    std::string pretty, name, version;
    std::istringstream lines(osReleaseText);
    std::string line;
    while (std::getline(lines, line)) {
        // A trailing carriage return is stripped, so files with CRLF line ends still yield clean
        // values.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals);
        const std::string value = Unquote(line.substr(equals + 1));
        if (key == "PRETTY_NAME")
            pretty = value;
        else if (key == "NAME")
            name = value;
        else if (key == "VERSION_ID")
            version = value;
    }
    // PRETTY_NAME wins. Otherwise NAME and VERSION_ID are joined, so NAME=Foo with VERSION_ID=12
    // gives "Foo 12". Without any name the result is empty.
    if (!pretty.empty())
        return pretty;
    if (name.empty())
        return {};
    return version.empty() ? name : name + " " + version;
}

std::string ReadOsRelease()
{
    std::string text = ReadWhole("/etc/os-release");
    // An unreadable or empty /etc/os-release falls back to /usr/lib/os-release.
    return text.empty() ? ReadWhole("/usr/lib/os-release") : text;
}

Result<uint64_t> TotalMemoryBytes()
{
    struct sysinfo info {};
    if (sysinfo(&info) != 0)
        return {0, Status::Fail("Cannot read the memory size: " + SystemReason() + ".")};
    // totalram counts units of mem_unit bytes, so the product is taken in 64 bits.
    return {static_cast<uint64_t>(info.totalram) * info.mem_unit, Status::Ok()};
}

Result<uint64_t> AvailableMemoryBytes()
{
    std::istringstream lines(ReadWhole("/proc/meminfo"));
    std::string line;
    while (std::getline(lines, line)) {
        // Only a line starting with "MemAvailable:" is parsed, and its number is in KiB:
        // "MemAvailable: 2048 kB" gives 2097152 bytes. A line without a readable number is skipped
        // and the search goes on.
        if (line.rfind("MemAvailable:", 0) != 0)
            continue;
        std::size_t at = line.find_first_of("0123456789");
        uint64_t kib = 0;
        if (at != std::string::npos &&
            std::from_chars(line.data() + at, line.data() + line.size(), kib).ec == std::errc())
            return {kib * 1024, Status::Ok()};
    }
    return {0, Status::Fail("Cannot read the available memory from /proc/meminfo.")};
}

Result<uint64_t> FreeDiskBytes(const std::filesystem::path& folder)
{
    struct statvfs info {};
    if (statvfs(folder.c_str(), &info) != 0)
        return {0, Status::Fail("Cannot read the free space of " + folder.string() + ": " +
                                SystemReason() + ".")};
    // f_bavail counts the blocks free to unprivileged users, each f_frsize bytes long.
    return {static_cast<uint64_t>(info.f_bavail) * info.f_frsize, Status::Ok()};
}

double MeasureCpuGhz(const std::function<uint64_t()>& readCycles,
                     const std::function<uint64_t()>& readNanoseconds,
                     const std::function<void(int milliseconds)>& pause, int pauseMilliseconds)
{
    const uint64_t cycles0 = readCycles();
    const uint64_t time0 = readNanoseconds();
    pause(pauseMilliseconds);
    const uint64_t cycles1 = readCycles();
    const uint64_t time1 = readNanoseconds();
    // A clock that did not advance gives 0 instead of a division by zero. Cycles per nanosecond
    // equal GHz: 1.2e9 cycles over 5e8 ns give 2.4.
    if (time1 <= time0)
        return 0;
    // The whole 64-bit advance: a low 32-bit difference would wrap above 8.6 GHz over 500 ms.
    return static_cast<double>(cycles1 - cycles0) / static_cast<double>(time1 - time0);
}

uint64_t ReadCycleCounter()
{
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    // On other processors the monotonic nanoseconds are counted as cycles, so MeasureCpuGhz then
    // gives about 1 GHz.
    return ReadMonotonicNanoseconds();
#endif
}

uint64_t ReadMonotonicNanoseconds()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

} // namespace platform
