#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The command line every bench reads: an optional command, positional arguments and
// "--name value" options (an option may repeat, as scanbench's --export does).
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

// Reads "COMMAND [arguments and options]": the command is argv[1], whatever it looks like.
// Without one, `error` is `usage`.
bool ParseBenchArguments(int argc, char** argv, const std::string& usage, BenchArguments& args,
                         std::string& error);

// Reads arguments and options from argv[first] on, for a bench without commands. "--simulated"
// is the one option that takes no value. False, with `error` saying why, when an option lacks
// its value.
bool ParseBenchOptions(int argc, char** argv, int first, BenchArguments& args, std::string& error);

// False, with `error` naming it, when an option other than `known` was given.
bool CheckKnownOptions(const BenchArguments& args, const std::vector<std::string_view>& known,
                       std::string& error);

// A whole number in [minimum, maximum], nothing else ("abc", "12x", " 3" and "" are refused).
bool ParseInt(const std::string& text, int32_t minimum, int32_t maximum, int32_t& value);

// Reads option `name` into `value` when it is given; `value` keeps its default otherwise. False,
// with `error` saying what the option wants, when the value is not a whole number in range.
bool ReadIntOption(const BenchArguments& args, const std::string& name, int32_t minimum,
                   int32_t maximum, int32_t& value, std::string& error);
