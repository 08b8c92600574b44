// unfinished_writer <kind> <journal folder> <folder>: starts a write into <folder> the way one of
// the suite's writers does, recording its temporary names in <journal folder> as a program does
// after its start, says "writing" on standard output once half of it is written, and waits to
// be killed. It ends by itself after a while, so a failed test leaves nothing behind.
//
// Kinds: "atomic" (an AtomicFile onto model.stl), "named" (a new file under its temporary name
// beside model.stl, as a writer that opens its file by name makes it), "batch" (three files
// 0.jpg .. 2.jpg of a batch that holds them all open) and "batch-closed" (the same batch with
// one open descriptor to spare, so two of them are closed under their temporary names).
#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "common/AtomicFile.h"
#include "common/FileCopy.h"
#include "common/PendingFile.h"
#include "common/TemporaryJournal.h"

namespace {

const std::string kHalf(100000, 'h');

bool WriteHalf(const std::string& kind, const std::filesystem::path& folder,
               common::AtomicFile& atomic, common::PendingFile& named, common::FileBatch& batch)
{
    if (kind == "atomic") {
        if (!atomic.Open(folder / "model.stl").ok)
            return false;
        atomic.Write(kHalf.data(), kHalf.size());
        return true;
    }
    if (kind == "named")
        return named.CreateNamed(folder / "model.stl").ok &&
               write(named.Descriptor(), kHalf.data(), kHalf.size()) > 0;
    for (int k = 0; k < 3; ++k)
        if (!batch.AddBytes(folder / (std::to_string(k) + ".jpg"), kHalf).ok)
            return false;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    const std::string kind = argv[1];
    common::RecordTemporariesIn(argv[2]);
    common::AtomicFile atomic;
    common::PendingFile named;
    common::FileBatch batch(kind == "batch-closed" ? 1 : 64);
    if (!WriteHalf(kind, argv[3], atomic, named, batch))
        return 1;
    std::printf("writing\n");
    std::fflush(stdout);
    sleep(30);
    return 0;
}
