#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "bench/ScanbenchCommands.h"
#include "common/PendingFile.h"
#include "common/TextWriter.h"

using namespace common;

namespace {

constexpr const char* kUsage =
    "usage: scanbench write-file --out FILE [--mb N] [--runs R] [--replace yes|no]";

// Pieces as large as the exports hand to their file: a batch of formatted chunks.
constexpr std::size_t kPieceBytes = 4 << 20;
// Write-back is started every this many bytes, as AtomicFile does.
constexpr off_t kWriteBackBytes = 8 << 20;

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The times of one write: making the file, writing its bytes, and putting it in place (the
// sync, the rename and the folder's sync; with an old file there, also its release).
struct WriteTimes {
    double create = 0;
    double write = 0;
    double commit = 0;
};

// The two ways a new file can begin: without a name (O_TMPFILE) or under a recorded temporary
// name. Written, synced and put in place as AtomicFile does, so the two compare like for like.
bool WritePendingFile(const std::filesystem::path& target, const std::string& piece,
                      std::size_t pieces, bool named, WriteTimes& times, std::string& error)
{
    Clock::time_point start = Clock::now();
    PendingFile file;
    Status status = named ? file.CreateNamed(target) : file.Create(target);
    times.create = MillisecondsSince(start);
    start = Clock::now();
    off_t written = 0;
    off_t writeBackStart = 0;
    for (std::size_t k = 0; k < pieces && status.ok; ++k) {
        if (::write(file.Descriptor(), piece.data(), piece.size()) !=
            static_cast<ssize_t>(piece.size())) {
            status = Status::Fail("write failed");
            break;
        }
        written += static_cast<off_t>(piece.size());
        if (written - writeBackStart >= kWriteBackBytes) {
            (void)::sync_file_range(file.Descriptor(), writeBackStart, written - writeBackStart,
                                    SYNC_FILE_RANGE_WRITE);
            writeBackStart = written;
        }
    }
    times.write = MillisecondsSince(start);
    start = Clock::now();
    if (status.ok && ::fsync(file.Descriptor()) != 0)
        status = Status::Fail("fsync failed");
    if (status.ok)
        status = file.Publish();
    if (status.ok) {
        const int folder =
            ::open(file.Destination().parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0 || ::fsync(folder) != 0)
            status = Status::Fail("the folder's sync failed");
        if (folder >= 0)
            ::close(folder);
    }
    times.commit = MillisecondsSince(start);
    error = status.message;
    return status.ok;
}

// The road the exports take: their formatted text, a batch of chunks at a time, through a
// TextWriter onto an AtomicFile.
bool WriteText(const std::filesystem::path& target, const std::string& piece, std::size_t pieces,
               WriteTimes& times, std::string& error)
{
    Clock::time_point start = Clock::now();
    TextWriter out;
    Status status = out.Open(target);
    times.create = MillisecondsSince(start);
    start = Clock::now();
    for (std::size_t k = 0; k < pieces && status.ok; ++k)
        out.Put(piece);
    times.write = MillisecondsSince(start);
    start = Clock::now();
    if (status.ok)
        status = out.Commit();
    times.commit = MillisecondsSince(start);
    error = status.message;
    return status.ok;
}

struct Road {
    const char* name;
    std::vector<WriteTimes> runs;
};

bool WriteOnce(const std::string& road, const std::filesystem::path& target,
               const std::string& piece, std::size_t pieces, WriteTimes& times, std::string& error)
{
    if (road == "text")
        return WriteText(target, piece, pieces, times, error);
    return WritePendingFile(target, piece, pieces, road == "named", times, error);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void PrintMedians(const Road& road, double megabytes)
{
    std::vector<double> create, write, commit, total;
    for (const WriteTimes& t : road.runs) {
        create.push_back(t.create);
        write.push_back(t.write);
        commit.push_back(t.commit);
        total.push_back(t.create + t.write + t.commit);
    }
    const double totalMs = Median(total);
    std::printf("%s create_ms\t%.1f\n", road.name, Median(create));
    std::printf("%s write_ms\t%.1f\n", road.name, Median(write));
    std::printf("%s commit_ms\t%.1f\n", road.name, Median(commit));
    std::printf("%s total_ms\t%.1f\n", road.name, totalMs);
    std::printf("%s MB/s\t%.1f\n", road.name, totalMs > 0 ? megabytes / (totalMs / 1e3) : 0.0);
}

} // namespace

// scanbench write-file --out FILE [--mb N] [--runs R] [--replace yes|no]
//   Writes N megabytes (default 240, about a large STL export) to FILE R times (default 8) on
//   each of three roads, taking turns in a rotating order so that a busy machine weighs on
//   each alike: "text" (a TextWriter onto an AtomicFile, as the exports write), "nameless"
//   and "named" (a PendingFile made without a name or under a recorded temporary name, then
//   written, synced and put in place as AtomicFile does). With --replace yes (the default)
//   each write replaces the file of the write before, as a repeated export does; with no the
//   file is deleted first, untimed. Each write starts a moment after the one before, once a
//   replaced file has been freed. Prints the medians "<road> create_ms", "write_ms",
//   "commit_ms" (sync, rename and folder sync), "total_ms" and "MB/s"; the folder's file
//   system decides much of it (compare an ext4 folder with /dev/shm).
int RunWriteFile(const BenchArguments& args)
{
    std::string error;
    int32_t megabytes = 240;
    int32_t runCount = 8;
    const std::string* out = args.Option("out");
    const std::string* replace = args.Option("replace");
    if (!CheckKnownOptions(args, {"out", "mb", "runs", "replace"}, error) ||
        !ReadIntOption(args, "mb", 1, 16384, megabytes, error) ||
        !ReadIntOption(args, "runs", 1, 1000, runCount, error))
        return Fail(error);
    if (out == nullptr || !args.positional.empty())
        return Fail(kUsage);
    if (replace != nullptr && *replace != "yes" && *replace != "no")
        return Fail("--replace must be yes or no");
    const bool replacing = replace == nullptr || *replace == "yes";
    const std::filesystem::path target(*out);

    // Text-like bytes; the page cache copies them whatever they are.
    std::string piece(kPieceBytes, '\0');
    for (std::size_t i = 0; i < piece.size(); ++i)
        piece[i] = "0123456789 .-\r\n"[i % 15];
    const std::size_t pieces =
        std::max<std::size_t>(1, (static_cast<std::size_t>(megabytes) << 20) / kPieceBytes);
    const double writtenMegabytes = static_cast<double>(pieces * kPieceBytes) / 1e6;

    Road roads[] = {{"text", {}}, {"nameless", {}}, {"named", {}}};
    constexpr int kRoads = 3;
    // One untimed write first: the file to replace, and the memory the page cache takes.
    WriteTimes warmUp;
    if (!WriteOnce("text", target, piece, pieces, warmUp, error))
        return Fail(error);
    for (int run = 0; run < runCount; ++run) {
        for (int turn = 0; turn < kRoads; ++turn) {
            Road& road = roads[(run + turn) % kRoads];
            std::error_code ec;
            if (!replacing)
                std::filesystem::remove(target, ec);
            WriteTimes times;
            if (!WriteOnce(road.name, target, piece, pieces, times, error))
                return Fail(error);
            road.runs.push_back(times);
            // A large replaced file is freed on another thread after the rename (PendingFile);
            // a user's next save comes seconds later, so the next write does not start while
            // it is freed. Freeing takes well under a millisecond a megabyte.
            std::this_thread::sleep_for(std::chrono::milliseconds(100 + megabytes));
        }
    }
    std::printf("mb\t%.1f\n", writtenMegabytes);
    for (const Road& road : roads)
        PrintMedians(road, writtenMegabytes);
    return 0;
}
