#pragma once

#include <filesystem>
#include <string>

#include "common/Status.h"

namespace updater {

// Checks that `publicKeyPem` is one Ed25519 public key in PEM form.
common::Status CheckPublicKey(const std::string& publicKeyPem);

// Verifies that `signatureFile` holds the detached Ed25519 signature (64 raw bytes, as
// `openssl pkeyutl -sign -rawin` writes it) of the whole of `file`, made with the private half of
// `publicKeyPem`. Fails, naming the file, when either file cannot be read, the key is unusable,
// the signature has the wrong size or does not match.
common::Status VerifyInstallerSignature(const std::filesystem::path& file,
                                        const std::filesystem::path& signatureFile,
                                        const std::string& publicKeyPem);

} // namespace updater
