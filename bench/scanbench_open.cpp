#include <sys/resource.h>

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "bench/ScanbenchCommands.h"
#include "builder/core/clsExportDispatcherPM.h"
#include "builder/core/gtSurfaceNormalsPM.h"
#include "builder/core/ioFilePakagingPM.h"
#include "builder/core/msrScanBuildRoadPM.h"
#include "builder/core/msrTriangulationPM.h"
#include "builder/core/rmResourceManagerPM.h"
#include "builder/core/stnSmoothTriangleNormalsPM.h"
#include "common/DataRoot.h"
#include "common/MessageSink.h"
#include "common/ProgressSink.h"
#include "common/RawScanFormat.h"

using namespace builder;

using namespace common;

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
    return usage.ru_maxrss; // kilobytes on Linux
}

// Prints "<name>\t<ms>" for a step that started at `start` and ended now; returns the ms.
double PrintStep(const std::string& name, Clock::time_point start)
{
    const double ms = MillisecondsBetween(start, Clock::now());
    std::printf("%s\t%.1f\n", name.c_str(), ms);
    return ms;
}

// Prints "<name> MB/s\t<rate>" for `bytes` handled in `ms`.
void PrintRate(const std::string& name, double bytes, double ms)
{
    std::printf("%s MB/s\t%.1f\n", name.c_str(), ms > 0 ? bytes / 1e6 / (ms / 1e3) : 0.0);
}

// A job display nobody looks at: the bench measures the writers, not a window.
class SilentProgressSink : public ProgressSink {
public:
    void SetJob(const std::string&) override {}
    void SetStatus(const std::string&) override {}
    void SetPercent(int) override {}
    bool Cancelled() const override { return false; }
};

std::string LowerExtension(const std::filesystem::path& path)
{
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// The model-file road without a window: unpack, read, then triangulate, centre, face normals and
// the softening replayed from the file's history. Prints one line per step.
bool OpenModelFileSteps(ResourceStore& store, const std::filesystem::path& file,
                        MessageSink& messages, unsigned threads)
{
    Clock::time_point start = Clock::now();
    std::string text;
    if (Status unpackedOk = UnpackModelText(file, text); !unpackedOk.ok) {
        std::fprintf(stderr, "%s\n", unpackedOk.message.c_str());
        return false;
    }
    const double textBytes = static_cast<double>(text.size());
    const ModelFileReading loaded = LoadModelText(store, text, file.string());
    if (loaded.load != ModelFileLoad::LoadedGrid) {
        (void)ShowBox(messages, loaded.refusal);
        return false;
    }
    text = std::string();
    PrintRate("open kmf", textBytes, PrintStep("open kmf", start));

    start = Clock::now();
    Triangulate(store, threads);
    PrintStep("Triangulating 3D Data", start);
    start = Clock::now();
    ModelMeasures measures;
    CenterModel(store, measures, threads);
    PrintStep("Reseting Model Around Origin", start);
    start = Clock::now();
    ComputeFaceNormals(store, threads);
    PrintStep("Setting Surface Normals", start);
    start = Clock::now();
    AverageNormalsWithHistory(store);
    PrintStep("Averaging Surface Normals", start);
    return true;
}

// Writes `target` through the program's export dispatcher as step "<label> <ext>".
bool WriteThroughDispatcher(const std::string& label, const std::filesystem::path& target,
                            const ResourceStore& store, MessageSink& messages, unsigned threads)
{
    SilentProgressSink progress;
    ExportContext context{progress, messages, threads};
    const Clock::time_point start = Clock::now();
    const Status written = ExportFile(target, ExportJob{store, {}, false}, context);
    if (!written.ok) {
        std::fprintf(stderr, "%s\n", written.message.c_str());
        return false;
    }
    const std::string name = label + " " + LowerExtension(target).substr(1);
    const double ms = PrintStep(name, start);
    std::error_code ec;
    // The rate counts the bytes on disk (for the model file, the packed bytes).
    PrintRate(name, static_cast<double>(std::filesystem::file_size(target, ec)), ms);
    return true;
}

// The colours the builder would export with: the "cs" file of `dataRoot`, or of the data root
// the build lays out beside the programs (the shipped defaults). Without them every export
// would be black and fully transparent.
bool LoadExportColours(ResourceStore& store, const std::string* dataRoot, MessageSink& messages)
{
    ResourceStore settings;
    settings.DataRoot = dataRoot != nullptr ? std::filesystem::path(*dataRoot).string()
                                            : GetProgramFolder() + kDataFolderName;
    if (settings.DataRoot.back() != '/')
        settings.DataRoot += '/';
    if (!ShowBox(messages, LoadColorSettings(settings)).ok) {
        std::fprintf(stderr, "no colour settings in %ssettings/\n", settings.DataRoot.c_str());
        return false;
    }
    store.settings.ColorSettings = settings.settings.ColorSettings;
    return true;
}

} // namespace

// scanbench open FILE.rsd|FILE.kmf [--threads N] [--export OUT]... [--save OUT.kmf]
//   A ".kmf" file runs the model-file road (step "open kmf": unpack and read; then the
//   triangulation, centring, face normals and replayed softening); any other file the raw-scan
//   road. Each --export writes OUT through the program's export dispatcher (format by extension)
//   as step "export <ext>", and --save writes a model file as step "save kmf"; each such step also
//   prints "<step> MB/s\t<rate>" of the bytes on disk ("open kmf": of the unpacked text).
//   Exports and saves use the colours of the "cs" file in --data-root DIR, or of the data root
//   beside the programs, which holds the shipped defaults. A raw scan cut short is built and
//   exported from the points it holds, as the builder does; its warning goes to stderr and the
//   exit status is kBadInput.
int RunOpen(const BenchArguments& args)
{
    if (args.positional.size() != 1)
        return Fail("usage: scanbench open FILE.rsd|FILE.kmf [--threads N] [--export OUT]... "
                    "[--save OUT.kmf] [--data-root DIR]");
    int32_t threads = 0;
    if (const std::string* t = args.Option("threads");
        t != nullptr && !ParseInt(*t, 1, 256, threads))
        return Fail("--threads must be a whole number from 1 to 256");
    const std::vector<std::string> exports = args.Options("export");
    const std::vector<std::string> saves = args.Options("save");
    for (const std::string& target : exports)
        if (FindExportFormat(target) == nullptr || LowerExtension(target) == ".kmf")
            return Fail("--export " + target + ": the extension names no export format");
    for (const std::string& target : saves)
        if (LowerExtension(target) != ".kmf")
            return Fail("--save " + target + ": the model file takes the extension .kmf");

    const std::string file = args.positional[0];
    ResourceStore store;
    StderrMessageSink messages;
    if ((!exports.empty() || !saves.empty()) &&
        !LoadExportColours(store, args.Option("data-root"), messages))
        return Fail("the export colours could not be read");
    const Clock::time_point start = Clock::now();
    bool cutShort = false;
    if (LowerExtension(file) == ".kmf") {
        if (!OpenModelFileSteps(store, file, messages, static_cast<unsigned>(threads)))
            return Fail("the model file was refused");
    } else {
        ModelMeasures measures;
        std::string stepName;
        Clock::time_point stepStart;
        const Result<RawScanReading> built = BuildModelFromScanFile(
            store, file, measures,
            [&](int, const BuildStepTexts& texts) {
                if (!stepName.empty())
                    PrintStep(stepName, stepStart);
                stepName = texts.splashText;
                while (!stepName.empty() && stepName.back() == ' ')
                    stepName.pop_back();
                stepStart = Clock::now();
            },
            static_cast<unsigned>(threads));
        if (!built.status.ok) {
            (void)ShowBox(messages, built.value.refusal);
            return Fail(built.status.message);
        }
        PrintStep(stepName, stepStart);
        // Built from the points the file holds, as the builder does; the warning it shows.
        cutShort = built.value.CutShort();
        if (cutShort)
            messages.ShowMessage(
                IncompleteScanText(built.value.pointsRead, built.value.declaredPoints),
                MessageIcon::Warning);
    }
    for (const std::string& target : exports)
        if (!WriteThroughDispatcher("export", target, store, messages,
                                    static_cast<unsigned>(threads)))
            return Fail("export " + target + " failed");
    for (const std::string& target : saves)
        if (!WriteThroughDispatcher("save", target, store, messages,
                                    static_cast<unsigned>(threads)))
            return Fail("save " + target + " failed");
    std::printf("total_ms\t%.1f\n", MillisecondsBetween(start, Clock::now()));
    std::printf("peak_rss_kb\t%ld\n", PeakRssKilobytes());
    // The numbers are those of part of the scan: a damaged input, like a refused one.
    return cutShort ? kBadInput : 0;
}
