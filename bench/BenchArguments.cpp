/*
 * Turns argv into a BenchArguments and checks it. ParseBenchArguments takes argv[1] as the command
 * and hands the rest to ParseBenchOptions, which sorts each word into a positional argument or a
 * name/value pair in the options multimap. Callers then use CheckKnownOptions and ReadIntOption,
 * which relies on ParseInt for bounded whole numbers, and Fail prints a message and returns the
 * bad-input status.
 */
#include "bench/BenchArguments.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

const std::string* BenchArguments::Option(const std::string& name) const
{
    const auto it = options.find(name);
    return it == options.end() ? nullptr : &it->second;
}

std::vector<std::string> BenchArguments::Options(const std::string& name) const
{
    std::vector<std::string> values;
    // emplace puts a repeated name after the entries already there, so this range yields the
    // values in command-line order.
    const auto [first, last] = options.equal_range(name);
    for (auto it = first; it != last; ++it)
        values.push_back(it->second);
    return values;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
    return kBadInput;
}

bool ParseBenchArguments(int argc, char** argv, const std::string& usage, BenchArguments& args,
                         std::string& error)
{
    if (argc < 2) {
        error = usage;
        return false;
    }
    args.command = argv[1];
    return ParseBenchOptions(argc, argv, 2, args, error);
}

bool ParseBenchOptions(int argc, char** argv, int first, BenchArguments& args, std::string& error)
{
    for (int i = first; i < argc; ++i) {
        const std::string_view a = argv[i];
        // Tested before the "--" rule so that "--simulated" never takes the next word as its
        // value.
        if (a == "--simulated") { // the one option without a value
            args.options.emplace("simulated", "1");
        } else if (a.starts_with("--")) {
            // For example, "scanbench open --threads" has argc 3; at i = 2, i + 1 is 3, so the
            // option has no value.
            if (i + 1 >= argc) {
                error = "option " + std::string(a) + " needs a value";
                return false;
            }
            // ++i skips the value, so a value that itself starts with "--" is still taken as the
            // value.
            args.options.emplace(std::string(a.substr(2)), argv[++i]);
        } else {
            args.positional.emplace_back(a);
        }
    }
    return true;
}

bool CheckKnownOptions(const BenchArguments& args, const std::vector<std::string_view>& known,
                       std::string& error)
{
    // Only names are checked here; values are checked later by readers such as ReadIntOption.
    for (const auto& [name, value] : args.options) {
        if (std::find(known.begin(), known.end(), name) == known.end()) {
            error = "unknown option --" + name;
            return false;
        }
    }
    return true;
}

bool ParseInt(const std::string& text, int32_t minimum, int32_t maximum, int32_t& value)
{
    int32_t parsed = 0;
    // from_chars refuses "+" and spaces and reports a value too large for int32_t in ec; the ptr
    // test refuses trailing text, so for "12x" ptr stops at 'x'.
    const auto res = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size() || parsed < minimum ||
        parsed > maximum)
        return false;
    value = parsed;
    return true;
}

bool ReadIntOption(const BenchArguments& args, const std::string& name, int32_t minimum,
                   int32_t maximum, int32_t& value, std::string& error)
{
    const std::string* text = args.Option(name);
    // An absent option counts as success and leaves value unchanged.
    if (text == nullptr || ParseInt(*text, minimum, maximum, value))
        return true;
    error = "--" + name + " wants a whole number in " + std::to_string(minimum) + " .. " +
            std::to_string(maximum);
    return false;
}
