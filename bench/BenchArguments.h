#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The command line of scanbench: a command, positional arguments and "--name value" options
// (an option may repeat, as --export does).
struct BenchArguments {
    std::string command;
    std::vector<std::string> positional;
    std::multimap<std::string, std::string> options;

    // The first value of an option, or null when it is absent.
    const std::string* Option(const std::string& name) const;

    // Every value of an option, in command-line order.
    std::vector<std::string> Options(const std::string& name) const;
};

// Exit status for bad input.
inline constexpr int kBadInput = 2;

// Prints the message to stderr and returns kBadInput.
int Fail(const std::string& message);

bool ParseBenchArguments(int argc, char** argv, BenchArguments& args, std::string& error);

// A whole number in [minimum, maximum], nothing else.
bool ParseInt(const std::string& text, int32_t minimum, int32_t maximum, int32_t& value);

// The commands; each returns the process's exit status.
int RunSynthRsd(const BenchArguments& args);
int RunOpen(const BenchArguments& args);
int RunCompile(const BenchArguments& args);
int RunPreview(const BenchArguments& args);
int RunScan(const BenchArguments& args);
int RunMakeFrames(const BenchArguments& args);
int RunSaveFrames(const BenchArguments& args);
