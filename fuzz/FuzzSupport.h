#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/MessageSink.h"
#include "common/ProgressSink.h"

// What every fuzz target shares: a scratch folder for readers that take a path, quiet message
// and progress sinks, and the check that turns a broken promise into a crash. libFuzzer records
// a crash as a finding; the replay of the corpora fails its test the same way.
namespace fuzz {

// Prints what failed and aborts.
[[noreturn]] inline void Fail(const char* condition, const std::string& detail, const char* file,
                              int line)
{
    std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n%s\n", file, line, condition,
                 detail.c_str());
    std::fflush(stderr);
    std::abort();
}

} // namespace fuzz

// Checks a promise of the code under test; `detail` (a std::string) is printed when it fails.
#define FUZZ_CHECK(condition, detail)                                                              \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::fuzz::Fail(#condition, (detail), __FILE__, __LINE__);                                \
    } while (false)

namespace fuzz {

inline std::string_view BytesOf(const uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// A folder of this process's own, made on first use and removed when the process ends.
const std::filesystem::path& ScratchFolder();

// Writes `bytes` to `name` inside the scratch folder (subfolders are made) and returns its path.
std::filesystem::path WriteScratchFile(const std::filesystem::path& name, std::string_view bytes);

// The whole file, or an empty text when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);

// Keeps the last message shown; every question is answered No.
class QuietMessages : public common::MessageSink {
public:
    void ShowMessage(const std::string& text, common::MessageIcon) override
    {
        last = text;
        ++shown;
    }
    common::MessageAnswer AskYesNo(const std::string&) override
    {
        return common::MessageAnswer::No;
    }
    common::MessageAnswer AskYesNoCancel(const std::string&) override
    {
        return common::MessageAnswer::No;
    }

    std::string last;
    int shown = 0;
};

class QuietProgress : public common::ProgressSink {
public:
    void SetJob(const std::string&) override {}
    void SetStatus(const std::string&) override {}
    void SetPercent(int) override {}
    bool Cancelled() const override { return false; }
};

} // namespace fuzz
