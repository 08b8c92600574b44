// The scanner's motor settings file "mc": accepted values save, and the saved file reads back to
// the same text.

#include <cstdint>

#include "fuzz/targets/FuzzSettings.h"
#include "scanner/acquisition/rig/pciMotorSettingsFile.h"

using namespace scanner;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::filesystem::path file = fuzz::ScratchFolder() / "settings" / "mc";
    fuzz::CheckSettingsRoundTrip<MotorSettings>(
        fuzz::BytesOf(data, size), file,
        [&](MotorSettings& value) { return ReadMotorSettingsFile(file, value).ok; },
        [&](const MotorSettings& value) { return WriteMotorSettingsFile(file, value).ok; });
    return 0;
}
