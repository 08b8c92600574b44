// The scanner's compile settings file "scs": accepted values save, and the saved file reads back
// to the same text.

#include <cstdint>

#include "fuzz/targets/FuzzSettings.h"
#include "scanner/acquisition/review/clsCompileSettingsFile.h"

using namespace scanner;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::filesystem::path file = fuzz::ScratchFolder() / "settings" / "scs";
    fuzz::CheckSettingsRoundTrip<CompileSettingsFile>(
        fuzz::BytesOf(data, size), file,
        [&](CompileSettingsFile& value) { return ReadCompileSettingsFile(file, value).ok; },
        [&](const CompileSettingsFile& value) { return WriteCompileSettingsFile(file, value).ok; });
    return 0;
}
