// The scanner's process settings file "ps": accepted values save, and the saved file reads back
// to the same text.

#include <cstdint>

#include "fuzz/targets/FuzzSettings.h"
#include "scanner/acquisition/rig/clsProcessSettingsFile.h"

using namespace scanner;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::filesystem::path file = fuzz::ScratchFolder() / "settings" / "ps";
    fuzz::CheckSettingsRoundTrip<ProcessSettings>(
        fuzz::BytesOf(data, size), file,
        [&](ProcessSettings& value) {
            const bool read = ReadProcessSettingsFile(file, value).ok;
            (void)ProcessSettingsUsable(value);
            return read;
        },
        [&](const ProcessSettings& value) { return WriteProcessSettingsFile(file, value).ok; });
    return 0;
}
