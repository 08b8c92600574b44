// The colour file "cs" that the builder and the scanner share: accepted colours save, and the
// saved file reads back to the same text.

#include <cstdint>

#include "common/ColorSettingsFile.h"
#include "fuzz/targets/FuzzSettings.h"

using namespace common;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::filesystem::path file =
        ColorSettingsPath((fuzz::ScratchFolder() / "root").string() + "/");
    fuzz::CheckSettingsRoundTrip<ColorSettingsRecord>(
        fuzz::BytesOf(data, size), file,
        [&](ColorSettingsRecord& value) {
            return ReadColorSettingsFile(file, value, MessageIcon::Error).ok();
        },
        [&](const ColorSettingsRecord& value) {
            return WriteColorSettingsFile(file, value, MessageIcon::Error).ok();
        });
    return 0;
}
