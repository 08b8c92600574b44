// The update checker's settings files "updateserver" and "updatekey" (the first byte chooses
// which; the rest is the file): a refused value keeps the default and the Status says why, an
// accepted server address is one the checker may use.

#include <cstdint>

#include "common/UpdaterSettings.h"
#include "fuzz/FuzzSupport.h"
#include "updater/rvInstallerSignature.h"

using namespace common;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool keyFile = data[0] % 2 == 1;
    const std::filesystem::path root = fuzz::ScratchFolder() / "root";
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    fuzz::WriteScratchFile(std::filesystem::path("root") /
                               (keyFile ? kUpdateKeySettingFile : kUpdateServerSettingFile),
                           fuzz::BytesOf(data + 1, size - 1));
    UpdaterSettings settings;
    const Status loaded =
        LoadUpdaterSettings(root.string() + "/", settings,
                            [](const std::string& pem) { return updater::CheckPublicKey(pem); });
    if (!loaded.ok)
        FUZZ_CHECK(!loaded.message.empty(), "a refusal without a reason");
    std::string url = settings.serverUrl;
    const Status usable = CheckServerUrl(url);
    FUZZ_CHECK(usable.ok && url == settings.serverUrl,
               "an accepted server address fails its own check: " + settings.serverUrl);
    if (!settings.publicKeyPem.empty())
        FUZZ_CHECK(updater::CheckPublicKey(settings.publicKeyPem).ok, "an unusable key was taken");
    return 0;
}
