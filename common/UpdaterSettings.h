#pragma once

#include <string>

#include "common/Status.h"

namespace common {

// The update checker's two settings files under the data root. Neither is written by a program;
// the maker's installation lays them and an administrator may edit them.
//
// "settings/updateserver": one line, the base address of the update server, https only, without
// a trailing '/', e.g. "https://www.pelmora.example" or "https://mirror.example:8443/pelmora".
// The fixed download paths are appended to it.
inline constexpr const char* kUpdateServerSettingFile = "settings/updateserver";

// "settings/updatekey": the Ed25519 public key that signs installers, as PEM
// ("-----BEGIN PUBLIC KEY-----" ...), the form `openssl pkey -pubout` writes.
inline constexpr const char* kUpdateKeySettingFile = "settings/updatekey";

// The server used when no setting names one; the ".example" host never resolves, so an
// unconfigured build fails its check instead of asking a stranger.
inline constexpr const char* kDefaultUpdateServer = "https://www.pelmora.example";

struct UpdaterSettings {
    std::string serverUrl = kDefaultUpdateServer; // no trailing '/'
    std::string publicKeyPem;                     // empty: no key, every installer is refused
};

// Tells whether the text of the key file is a usable public key (Ok) or why not. Checking a key
// needs a cryptography library that only the update checker links, so the checker passes its
// own check here.
using PublicKeyCheck = Status (*)(const std::string& publicKeyPem);

// Reads both files under `dataRoot` (which ends with '/') into `out`. A missing file keeps the
// default. A file that holds something unusable also keeps the default for that value, and the
// returned Status names the file and the fault (the other value is still read). The key file's
// text is taken only when `checkKey` accepts it; with a null `checkKey` the key file is not read
// at all and publicKeyPem keeps its default, for programs that only want the server.
Status LoadUpdaterSettings(const std::string& dataRoot, UpdaterSettings& out,
                           PublicKeyCheck checkKey);

// Checks a server base address: "https://", a host, an optional port and path, printable ASCII
// without blanks, user names, queries or fragments. A trailing '/' is dropped from `url`.
// `url` is in/out.
Status CheckServerUrl(std::string& url);

} // namespace common
