// The update checker's version file: parsed or refused with a reason naming the file, and an
// installer name taken from it is either a plain name inside the update folder or refused by
// the checker's own test.

#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "updater/rvVersionFile.h"

using namespace updater;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string text(fuzz::BytesOf(data, size));
    const common::Result<VersionFile> parsed = ParseVersionFile(text, "cvpb.txt");
    if (!parsed.status.ok) {
        FUZZ_CHECK(parsed.status.message.find("cvpb.txt") != std::string::npos,
                   parsed.status.message);
        return 0;
    }
    const VersionFile& v = parsed.value;
    (void)IsUpdateOffered(OwnBuildNumber(), v.PackageRelease);
    (void)NoticeText(v.UpdateNotice);
    (void)ReleaseText(v.PackageRelease);
    if (IsPlainInstallerName(v.InstallerFileName)) {
        const std::filesystem::path folder = "/update";
        const std::filesystem::path target = (folder / v.InstallerFileName).lexically_normal();
        FUZZ_CHECK(target.parent_path() == folder,
                   "the name leaves the folder: " + target.string());
    }
    // The same text as the downloaded file, read through the size-capped loader.
    const std::filesystem::path file = fuzz::WriteScratchFile("cvpb.txt", text);
    const common::Result<std::string> loaded = LoadSmallTextFile(file, kMaxVersionFileBytes);
    FUZZ_CHECK(loaded.status.ok == (text.size() <= static_cast<std::size_t>(kMaxVersionFileBytes)),
               loaded.status.message);
    return 0;
}
