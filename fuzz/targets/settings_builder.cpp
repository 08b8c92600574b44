// The builder's own settings files "dp", "ar" and "dm" (the first byte chooses which; the rest is
// the file): accepted values save, and the saved file reads back to the same text.

#include <cstdint>

#include "builder/core/rmResourceManagerPM.h"
#include "fuzz/targets/FuzzSettings.h"

using namespace builder;

namespace {

using Load = common::BoxStatus (*)(ResourceStore&);
using Save = common::BoxStatus (*)(const ResourceStore&);

struct SettingsFile {
    const char* name;
    Load load;
    Save save;
};

constexpr SettingsFile kFiles[] = {
    {"dp", LoadDisplayPreferences, SaveDisplayPreferences},
    {"ar", LoadAutoRotateSettings, SaveAutoRotateSettings},
    {"dm", LoadDistanceSettings, SaveDistanceSettings},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const SettingsFile& file = kFiles[data[0] % std::size(kFiles)];
    const std::filesystem::path root = fuzz::ScratchFolder() / "root";
    auto storeOf = [&root](const BuilderSettings& settings) {
        ResourceStore store;
        store.DataRoot = root.string() + "/";
        store.settings = settings;
        return store;
    };
    fuzz::CheckSettingsRoundTrip<BuilderSettings>(
        fuzz::BytesOf(data + 1, size - 1), root / "settings" / file.name,
        [&](BuilderSettings& value) {
            ResourceStore store = storeOf(value);
            const bool loaded = file.load(store).ok();
            value = store.settings;
            return loaded;
        },
        [&](const BuilderSettings& value) { return file.save(storeOf(value)).ok(); });
    return 0;
}
