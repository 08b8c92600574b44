// The installer's detached signature and the public key it is checked with. The first byte
// chooses the part under test: the signature file (checked against a fixed key and installer,
// so only the one true signature may pass), or the key text.

#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "updater/rvInstallerSignature.h"

using namespace updater;

namespace {

// An Ed25519 key pair made for this target; the private half is not kept, so no input can carry
// a valid signature of the installer below.
constexpr const char* kPublicKeyPem =
    "-----BEGIN PUBLIC KEY-----\n"
    "MCowBQYDK2VwAyEAXGb+MNwuuFGC3Mn6vigrEwq6sXW1yEolhUQdUG6p0lY=\n"
    "-----END PUBLIC KEY-----\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view rest = fuzz::BytesOf(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        const std::filesystem::path installer =
            fuzz::WriteScratchFile("PelmoraV2Setup.exe", "an installer");
        const std::filesystem::path signature =
            fuzz::WriteScratchFile("PelmoraV2Setup.exe.sig", rest);
        const common::Status verified =
            VerifyInstallerSignature(installer, signature, kPublicKeyPem);
        FUZZ_CHECK(!verified.ok, "a forged signature was accepted");
        FUZZ_CHECK(!verified.message.empty(), "a refusal without a reason");
        return 0;
    }
    const std::string pem(rest);
    if (CheckPublicKey(pem).ok) {
        const std::filesystem::path installer = fuzz::WriteScratchFile("setup.exe", "x");
        const std::filesystem::path signature =
            fuzz::WriteScratchFile("setup.exe.sig", std::string(64, '\0'));
        FUZZ_CHECK(!VerifyInstallerSignature(installer, signature, pem).ok,
                   "a zero signature was accepted");
    }
    return 0;
}
