/*
 * Reads the update checker's server address and public key from two small files under the data
 * root, checking each before it replaces a default. ReadSmallFile treats a missing file as no
 * setting and refuses anything above 16 KiB before reading it. FirstLine trims the server file to
 * its first line, and CheckServerUrl validates it and drops trailing slashes. LoadUpdaterSettings
 * keeps only the first failure, so a bad server file does not stop the key file from being read.
 */
#include "common/UpdaterSettings.h"

#include "common/WholeFile.h"

#include <cstdint>
#include <filesystem>
#include <system_error>
#include <utility>

namespace common {

namespace {

// Settings files are a line or a short PEM block; anything larger is not one of them.
constexpr std::uintmax_t kMaxSettingFileBytes = 16 * 1024;

// Reads a whole small file. `found` tells whether it exists at all.
Status ReadSmallFile(const std::filesystem::path& path, std::string& text, bool& found)
{
    std::error_code error;
    found = std::filesystem::exists(path, error);
    // A missing file is not an error: the caller keeps its default value.
    if (!found)
        return Status::Ok();
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        return Status::Fail("Cannot read " + path.string() + ": " + error.message() + ".");
    if (size > kMaxSettingFileBytes)
        return Status::Fail(path.string() + " is too large to be a settings file.");
    WholeFileFailure why;
    Result<std::string> read = ReadWholeFile(path, &why);
    if (why.step == WholeFileFailure::Step::Open)
        return Status::Fail("Cannot open " + path.string() + ".");
    if (!read.status.ok)
        return read.status;
    text = std::move(read.value);
    return Status::Ok();
}

std::string FirstLine(const std::string& text)
{
    std::string line = text.substr(0, text.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
    return line;
}

} // namespace

Status CheckServerUrl(std::string& url)
{
    const std::string scheme = "https://";
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    if (url.compare(0, scheme.size(), scheme) != 0 || url.size() == scheme.size())
        return Status::Fail("The update server address must start with https:// and name a host.");
    for (char c : url) {
        if (c <= 0x20 || c >= 0x7F || c == '?' || c == '#' || c == '@' || c == '\\')
            return Status::Fail("The update server address holds a character an address of a "
                                "plain https server cannot hold.");
    }
    // The host and the port stand between the scheme and the path. An IPv6 address stands in
    // brackets, since its colons would read as the port's.
    const std::size_t pathStart = url.find('/', scheme.size());
    const std::string authority = url.substr(scheme.size(), pathStart - scheme.size());
    std::size_t hostEnd = authority.find(':');
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t bracket = authority.find(']');
        // With no closing bracket, hostEnd becomes 0, so the host is empty and is refused below.
        hostEnd = bracket == std::string::npos ? 0 : bracket + 1;
    }
    const std::string host = authority.substr(0, hostEnd);
    if (host.empty() || host == "[]")
        return Status::Fail("The update server address names no host after https://.");
    if (hostEnd < authority.size()) {
        const std::string port = authority.substr(hostEnd);
        // A colon and one to five digits; the length check keeps stoi within int range.
        const bool digits = port.size() >= 2 && port.size() <= 6 && port[0] == ':' &&
                            port.find_first_not_of("0123456789", 1) == std::string::npos;
        if (!digits || std::stoi(port.substr(1)) < 1 || std::stoi(port.substr(1)) > 65535)
            return Status::Fail("The update server address has no port from 1 to 65535 after "
                                "its host's colon.");
    }
    return Status::Ok();
}

Status LoadUpdaterSettings(const std::string& dataRoot, UpdaterSettings& out,
                           PublicKeyCheck checkKey)
{
    Status first = Status::Ok();
    // Records only the first failure; later ones are dropped so the message names the earliest
    // fault.
    auto keep = [&first](Status s) {
        if (first.ok && !s.ok)
            first = std::move(s);
    };

    const std::filesystem::path serverFile = dataRoot + kUpdateServerSettingFile;
    std::string text;
    bool found = false;
    if (Status read = ReadSmallFile(serverFile, text, found); !read.ok) {
        keep(read);
    } else if (found) {
        std::string url = FirstLine(text);
        if (Status checked = CheckServerUrl(url); !checked.ok)
            keep(Status::Fail(serverFile.string() + ": " + checked.message));
        else
            out.serverUrl = url;
    }

    if (checkKey == nullptr)
        return first;
    const std::filesystem::path keyFile = dataRoot + kUpdateKeySettingFile;
    // The text is cleared before reuse; ReadSmallFile also resets found for the key file.
    text.clear();
    if (Status read = ReadSmallFile(keyFile, text, found); !read.ok) {
        keep(read);
    } else if (found) {
        if (Status checked = checkKey(text); !checked.ok)
            keep(Status::Fail(keyFile.string() + ": " + checked.message));
        else
            out.publicKeyPem = text;
    }
    return first;
}

} // namespace common
