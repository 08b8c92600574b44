#include <chrono>
#include <cstdio>
#include <string>

#include "bench/ScanbenchCommands.h"
#include "common/MessageSink.h"
#include "scanner/preview/msrPreviewBuild.h"

using namespace common;
using namespace scanner;

namespace {

class StderrMessages : public MessageSink {
public:
    void ShowMessage(const std::string& text, MessageIcon) override
    {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
    MessageAnswer AskYesNo(const std::string&) override { return MessageAnswer::No; }
    MessageAnswer AskYesNoCancel(const std::string&) override { return MessageAnswer::Cancel; }
};

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

} // namespace

int RunPreview(const BenchArguments& args)
{
    if (args.positional.size() != 1)
        return Fail("usage: scanbench preview FILE.rsd [--threads N]");
    int32_t threads = 0;
    if (const std::string* t = args.Option("threads");
        t != nullptr && !ParseInt(*t, 1, 256, threads))
        return Fail("--threads must be a whole number from 1 to 256");
    ScannerStore store;
    StderrMessages messages;
    PreviewMeasures measures;
    // Each status text starts the next step; the time up to it belongs to the step before.
    std::string step;
    Clock::time_point stepStart = Clock::now();
    PreviewRoadCalls calls;
    calls.status = [&](const std::string& text) {
        const Clock::time_point now = Clock::now();
        if (!step.empty())
            std::printf("%s\t%.1f\n", step.c_str(), Milliseconds(stepStart, now));
        step = text;
        stepStart = now;
    };
    // A file cut short is built from the points it holds, as the scanner does; its warning goes
    // to stderr once the road is done.
    bool cutShort = false;
    calls.incomplete = [&](const std::string& text) {
        cutShort = true;
        messages.ShowMessage(text, MessageIcon::Warning);
    };
    const Clock::time_point start = Clock::now();
    const Status built = ShowBox(messages, BuildFromScan(store, args.positional[0], calls, measures,
                                                         static_cast<unsigned>(threads)));
    const Clock::time_point end = Clock::now();
    if (!built.ok)
        return Fail("the preview was not built: " + built.message);
    std::printf("triangles\t%d\n", CountPreviewTriangles(store));
    std::printf("total_ms\t%.1f\n", Milliseconds(start, end));
    // The numbers are those of part of the scan: a damaged input, like a refused one.
    return cutShort ? kBadInput : 0;
}
