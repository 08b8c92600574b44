#include "bench/BenchArguments.h"

#include <charconv>
#include <cstdio>
#include <string_view>

const std::string* BenchArguments::Option(const std::string& name) const
{
    const auto it = options.find(name);
    return it == options.end() ? nullptr : &it->second;
}

std::vector<std::string> BenchArguments::Options(const std::string& name) const
{
    std::vector<std::string> values;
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

bool ParseBenchArguments(int argc, char** argv, BenchArguments& args, std::string& error)
{
    if (argc < 2) {
        error = "usage: scanbench synth-rsd|open ... (see bench/scanbench.cpp)";
        return false;
    }
    args.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--simulated") { // the one option without a value
            args.options.emplace("simulated", "1");
        } else if (a.starts_with("--")) {
            if (i + 1 >= argc) {
                error = "option " + std::string(a) + " needs a value";
                return false;
            }
            args.options.emplace(std::string(a.substr(2)), argv[++i]);
        } else {
            args.positional.emplace_back(a);
        }
    }
    return true;
}

bool ParseInt(const std::string& text, int32_t minimum, int32_t maximum, int32_t& value)
{
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    return res.ec == std::errc() && res.ptr == text.data() + text.size() && value >= minimum &&
           value <= maximum;
}
