#include "updater/rvVersionFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>
#include <vector>

#include "common/Version.h"
#include "common/WholeFile.h"

using namespace common;

namespace updater {

namespace {

// The longest installer name accepted: real names are short, and a cap keeps labels and paths sane.
constexpr std::size_t kMaxInstallerNameLength = 64;

constexpr int kVersionFileLines = 9;

// A final newline ends the last line rather than starting an empty one: "a\r\nb\n" gives "a" and
// "b", while "a\n\nb" keeps the empty middle line. Empty text gives no lines, and only one CR
// directly before a line end is dropped.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const bool last = end == std::string::npos;
        if (last)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = last ? text.size() : end + 1;
    }
    return lines;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Trims spaces and tabs, then requires from_chars to consume every remaining character. So " +42 "
// gives 42, while "4 2" stops early, a blank line leaves nothing to parse and "3000000000" is out
// of range for int32_t; each of these gives nullopt.
std::optional<int32_t> ParseWholeNumber(const std::string& line)
{
    std::size_t begin = 0;
    std::size_t end = line.size();
    while (begin < end && IsBlank(line[begin]))
        ++begin;
    while (end > begin && IsBlank(line[end - 1]))
        --end;
    if (begin < end && line[begin] == '+')
        ++begin; // from_chars takes no plus sign, the old file reader did
    int32_t value = 0;
    const char* first = line.data() + begin;
    const char* last = line.data() + end;
    const auto [stop, error] = std::from_chars(first, last, value);
    if (first == last || error != std::errc() || stop != last)
        return std::nullopt;
    return value;
}

} // namespace

Result<VersionFile> ParseVersionFile(const std::string& text, const std::string& name)
{
    Result<VersionFile> result;
    const std::vector<std::string> lines = SplitLines(text);
    if (static_cast<int>(lines.size()) < kVersionFileLines) {
        result.status =
            Status::Fail(name + " has " + std::to_string(lines.size()) + " lines instead of " +
                         std::to_string(kVersionFileLines) + ".");
        return result;
    }
    for (int line : {1, 2, 3, 6, 7}) {
        const std::optional<int32_t> value = ParseWholeNumber(lines[line - 1]);
        if (!value) {
            result.status = Status::Fail("Line " + std::to_string(line) + " of " + name +
                                         " is not a whole number.");
            return result;
        }
        if (line == 3)
            result.value.PackageRelease = *value;
    }
    result.value.UpdateNotice = lines[4];
    result.value.InstallerFileName = lines[8];
    return result;
}

bool IsUpdateOffered(int32_t ownBuild, int32_t packageRelease)
{
    return ownBuild < packageRelease;
}

int32_t OwnBuildNumber()
{
    std::string text = "0";
    GetOwnVersionPart(4, text);
    int32_t build = 0;
    // from_chars leaves build at 0 when the text does not start with a digit, and stops quietly at
    // the first non-digit.
    std::from_chars(text.data(), text.data() + text.size(), build);
    return build;
}

std::string NoticeText(const std::string& updateNotice)
{
    return updateNotice == "-1" ? std::string() : "Notices: " + updateNotice;
}

std::string ReleaseText(int32_t packageRelease)
{
    return "Applications Package Update Release " + std::to_string(packageRelease);
}

std::string ProgressText(std::int64_t received, std::int64_t total)
{
    // Integer division truncates, so 1535 bytes show as 1 kb.
    std::string text = "Progress " + std::to_string(received / 1024) + " kb";
    if (total > 0)
        text += " of " + std::to_string(total / 1024) + " kb";
    return text;
}

std::optional<int> ProgressPercent(std::int64_t received, std::int64_t total)
{
    if (total <= 0)
        return std::nullopt;
    // The default rounding mode rounds halves to even, the suite's rule for round().
    const double percent =
        std::nearbyint(static_cast<double>(received) / static_cast<double>(total) * 100.0);
    // The clamp caps an over-long download: 300 of 200 bytes works out to 150 and shows 100, while
    // 50 of 200 shows 25.
    return static_cast<int>(std::clamp(percent, 0.0, 100.0));
}

bool IsPlainInstallerName(const std::string& name)
{
    if (name.empty() || name.size() > kMaxInstallerNameLength || name == "." ||
        name.find("..") != std::string::npos)
        return false;
    for (char c : name) {
        // Bytes of 0x80 and above fail whether char is signed (negative, so below 0x20) or
        // unsigned (above 0x7E).
        if (c < 0x20 || c > 0x7E || c == '/' || c == '\\')
            return false;
    }
    return true;
}

Result<std::string> LoadSmallTextFile(const std::filesystem::path& path, std::int64_t maxBytes)
{
    Result<std::string> result;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        result.status = Status::Fail(path.string() + " is missing or not a file.");
        return result;
    }
    // The size is checked before reading so an oversized file is never loaded. A failed size query
    // and a file over maxBytes give the same message.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > static_cast<std::uintmax_t>(maxBytes)) {
        result.status = Status::Fail("Cannot read " + path.string() + ".");
        return result;
    }
    Result<std::string> read = ReadWholeFile(path);
    if (!read.status.ok)
        result.status = Status::Fail("Cannot read " + path.string() + ".");
    else
        result.value = std::move(read.value);
    return result;
}

} // namespace updater
