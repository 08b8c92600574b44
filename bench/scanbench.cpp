// scanbench: measures the suite's computation on files, without any window.
//
//   scanbench synth-rsd --frames F --rows R --out FILE.rsd
//       writes a synthetic full scan (a vase-like surface of revolution with a few gaps).
//
//   scanbench open FILE.rsd [--threads N]
//       runs the builder's open road on the file and prints one line per step,
//       "<step name>\t<milliseconds>", then "total_ms\t<ms>" and "peak_rss_kb\t<kB>".
//       A refused file prints the program's message to stderr.
//
// Bad arguments print a message to stderr and exit with status 2.

#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <sys/resource.h>

#include <chrono>

#include "bench/SyntheticScan.h"
#include "builder/core/msrScanBuildRoadPM.h"
#include "common/MessageSink.h"

namespace {

constexpr int kBadInput = 2;

struct Arguments {
    std::string command;
    std::vector<std::string> positional;
    std::multimap<std::string, std::string> options;

    const std::string* Option(const std::string& name) const
    {
        const auto it = options.find(name);
        return it == options.end() ? nullptr : &it->second;
    }
};

int Fail(const std::string& message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
    return kBadInput;
}

bool ParseArguments(int argc, char** argv, Arguments& args, std::string& error)
{
    if (argc < 2) {
        error = "usage: scanbench synth-rsd --frames F --rows R --out FILE.rsd";
        return false;
    }
    args.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a.starts_with("--")) {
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

int SynthRsd(const Arguments& args)
{
    const std::string* frames = args.Option("frames");
    const std::string* rows = args.Option("rows");
    const std::string* out = args.Option("out");
    if (frames == nullptr || rows == nullptr || out == nullptr)
        return Fail("usage: scanbench synth-rsd --frames F --rows R --out FILE.rsd");
    SyntheticScanSettings settings;
    if (!ParseInt(*frames, 3, 2000, settings.frames))
        return Fail("--frames must be a whole number from 3 to 2000");
    if (!ParseInt(*rows, 32, 8192, settings.rows))
        return Fail("--rows must be a whole number from 32 to 8192");
    settings.imageWidth = settings.rows * 3 / 4;
    settings.centerMark = settings.imageWidth / 2;
    settings.radius = settings.imageWidth * 0.2;
    const Status written = WriteSyntheticRawScan(settings, *out);
    if (!written.ok)
        return Fail(written.message);
    return 0;
}

// Boxes become lines on stderr, so a refused file says why.
class StderrMessageSink : public MessageSink {
public:
    void ShowMessage(const std::string& text, MessageIcon) override
    {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
    MessageAnswer AskYesNo(const std::string& text) override
    {
        std::fprintf(stderr, "%s (answered No)\n", text.c_str());
        return MessageAnswer::No;
    }
    MessageAnswer AskYesNoCancel(const std::string& text) override
    {
        std::fprintf(stderr, "%s (answered Cancel)\n", text.c_str());
        return MessageAnswer::Cancel;
    }
};

using Clock = std::chrono::steady_clock;

double MillisecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

long PeakRssKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;  // kilobytes on Linux
}

// Prints "<name>\t<ms>" for a step that started at `start` and ended now.
void PrintStep(const std::string& name, Clock::time_point start)
{
    std::printf("%s\t%.1f\n", name.c_str(), MillisecondsBetween(start, Clock::now()));
}

int Open(const Arguments& args)
{
    if (args.positional.size() != 1)
        return Fail("usage: scanbench open FILE.rsd [--threads N]");
    int32_t threads = 0;
    if (const std::string* t = args.Option("threads"); t != nullptr && !ParseInt(*t, 1, 256, threads))
        return Fail("--threads must be a whole number from 1 to 256");

    const std::string file = args.positional[0];
    ResourceStore store;
    StderrMessageSink messages;
    ModelMeasures measures;
    std::string stepName;
    Clock::time_point stepStart;
    const Clock::time_point start = Clock::now();
    const Status built = BuildModelFromScanFile(
        store, file, messages, measures,
        [&](int, const BuildStepTexts& texts) {
            if (!stepName.empty())
                PrintStep(stepName, stepStart);
            stepName = texts.splashText;
            while (!stepName.empty() && stepName.back() == ' ')
                stepName.pop_back();
            stepStart = Clock::now();
        },
        static_cast<unsigned>(threads));
    if (!built.ok)
        return Fail(built.message);
    PrintStep(stepName, stepStart);
    std::printf("total_ms\t%.1f\n", MillisecondsBetween(start, Clock::now()));
    std::printf("peak_rss_kb\t%ld\n", PeakRssKilobytes());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Arguments args;
    std::string error;
    if (!ParseArguments(argc, argv, args, error))
        return Fail(error);
    if (args.command == "synth-rsd")
        return SynthRsd(args);
    if (args.command == "open")
        return Open(args);
    return Fail("unknown command " + args.command);
}
