#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "common/Status.h"

namespace platform {

// The kernel's name as uname gives it ("Linux").
std::string KernelName();

// The distribution's name from os-release text: PRETTY_NAME, else NAME and VERSION_ID; empty
// when the text names none. Quotes and escapes of the shell-like format are undone.
std::string DistributionName(const std::string& osReleaseText);

// The contents of /etc/os-release, or of /usr/lib/os-release when the first is missing; empty
// when neither can be read.
std::string ReadOsRelease();

// Physical memory in bytes: all of it, or what is available to new programs without swapping
// (the kernel's MemAvailable). Fails with the system's reason.
common::Result<uint64_t> TotalMemoryBytes();
common::Result<uint64_t> AvailableMemoryBytes();

// Bytes free for an unprivileged user on the filesystem holding `folder`.
common::Result<uint64_t> FreeDiskBytes(const std::filesystem::path& folder);

// The processor's clock in GHz: the cycle counter's advance over a pause of about
// `pauseMilliseconds`, divided by the nanoseconds that really passed (a pause may run long).
// `readCycles` and `readNanoseconds` are monotonic counters; `pause` waits. Returns 0 when no
// time passed.
double MeasureCpuGhz(const std::function<uint64_t()>& readCycles,
                     const std::function<uint64_t()>& readNanoseconds,
                     const std::function<void(int milliseconds)>& pause, int pauseMilliseconds);

// The processor's cycle counter (the time-stamp counter on x86; elsewhere nanoseconds, which
// reads as 1 GHz) and a monotonic clock in nanoseconds.
uint64_t ReadCycleCounter();
uint64_t ReadMonotonicNanoseconds();

} // namespace platform
