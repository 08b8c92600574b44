#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "common/Status.h"

namespace updater {

// Where the update checker finds its two downloads on the maker's server, and what they are
// called in the data root's "update/" folder (the last segment of each path).
inline constexpr const char* kVersionFilePath =
    "/PelmoraV2/download/applications/versioncheck/cvpb.txt";
inline constexpr const char* kVersionFileName = "cvpb.txt";
inline constexpr const char* kInstallerPath =
    "/PelmoraV2/download/applications/PMcv2r0/PelmoraV2Setup.exe";
inline constexpr const char* kInstallerFileName = "PelmoraV2Setup.exe";
// The detached signature lies beside the installer under the installer's name plus this suffix.
inline constexpr const char* kSignatureSuffix = ".sig";

// Size caps of the downloads, in bytes. The version file is nine short lines; the installer of
// the whole suite is a few hundred megabytes at most; an Ed25519 signature is 64 bytes.
inline constexpr std::int64_t kMaxVersionFileBytes = 16 * 1024;
inline constexpr std::int64_t kMaxInstallerBytes = std::int64_t{1} << 30;
inline constexpr std::int64_t kMaxSignatureBytes = 1024;

// The values of the version file that the checker uses. The file has nine lines: integers on
// lines 1, 2, 3, 6 and 7, texts (to the end of the line) on lines 4, 5, 8 and 9.
struct VersionFile {
    int32_t PackageRelease = 0;    // line 3: the latest released build number
    std::string UpdateNotice;      // line 5: a notice for the user, "-1" for none
    std::string InstallerFileName; // line 9: the name under which the installer is started
};

// Parses the text of a version file. Lines end with LF or CR LF; an integer line holds one decimal
// 32-bit integer, blanks around it allowed, and nothing else. Fails, naming `name` and the line,
// when a line is missing or an integer line holds anything else; lines after the ninth are ignored.
common::Result<VersionFile> ParseVersionFile(const std::string& text, const std::string& name);

// True when the released build is newer than this program's own build (signed comparison).
bool IsUpdateOffered(int32_t ownBuild, int32_t packageRelease);

// This program's own build number, the fourth part of its version.
int32_t OwnBuildNumber();

// The notice label's text: "Notices: " and the notice, or empty when the notice is "-1".
std::string NoticeText(const std::string& updateNotice);

// "Applications Package Update Release " and the released build number.
std::string ReleaseText(int32_t packageRelease);

// The progress label's text, in whole kilobytes (1024 bytes): "Progress 12 kb of 300 kb", or
// "Progress 12 kb" when the server announced no total (`total` 0).
std::string ProgressText(std::int64_t received, std::int64_t total);

// The progress bar's value, 0 to 100, rounded half to even; none when no total is known.
std::optional<int> ProgressPercent(std::int64_t received, std::int64_t total);

// True when `name` can only mean a file directly inside the update folder: 1 to 64 printable
// ASCII characters, no '/' or '\', no "..", and not "." alone.
bool IsPlainInstallerName(const std::string& name);

// Reads a downloaded text file of at most `maxBytes` bytes whole. Fails, naming the file, when it
// is missing, unreadable, not a plain file or larger than that.
common::Result<std::string> LoadSmallTextFile(const std::filesystem::path& path,
                                              std::int64_t maxBytes);

} // namespace updater
