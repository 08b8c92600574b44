#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/BenchArguments.h"
#include "builder/core/msrScanBuildRoadPM.h"
#include "common/MessageSink.h"

namespace {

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

}  // namespace

int RunOpen(const BenchArguments& args)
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

