/*
 * Turns measured system values into rows of the system overview. Each Judge function formats its
 * value, compares it with a fixed minimum and fills verdict and hint through Row. JudgeOpenGL
 * fills three rows but decides through IsSoftwareRenderer. FormatGeneral gives the processor speed
 * the same decimal point whatever the locale.
 */
#include "platform/system/SystemChecks.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace platform {
namespace {

// The failure texts keep the spelling the users' documentation shows.
constexpr const char* kInsufficientSpeed = "Insufficiant Speed ";
constexpr const char* kInsufficientCapacity = "Insufficiant Capacity";
constexpr const char* kNotSupported = "Not Supported";
constexpr const char* kGraphicsHint = "OpenGL Supported Graphics Card Recommended";

constexpr double kMinCpuMegahertz = 800;
constexpr uint64_t kMinMemoryMebibytes = 512;
constexpr uint64_t kMinDiskMebibytes = 1000;
// These bounds are exclusive: 800 x 600 itself fails, while 801 x 601 passes.
constexpr int kMinScreenWidthExclusive = 800;
constexpr int kMinScreenHeightExclusive = 600;

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A passing row always shows "OK" and a failing one shows failVerdict. The hint is the same either
// way.
CheckRow Row(std::string value, bool ok, const char* failVerdict, std::string hint)
{
    return {std::move(value), ok ? "OK" : failVerdict, std::move(hint), ok};
}

} // namespace

CheckRow JudgeOs(const std::string& systemName, const std::string& distribution)
{
    const bool linux = systemName == "Linux";
    // "Linux" with distribution D gives "Linux (D)". An empty system name shows "Unknown" and
    // fails.
    std::string value = systemName.empty() ? "Unknown" : systemName;
    if (!distribution.empty())
        value += " (" + distribution + ")";
    return Row(value, linux, kNotSupported, "Recommended OS: Linux");
}

CheckRow JudgeCpu(double gigahertz)
{
    // 2.394 GHz shows as "2.394 GHz" and passes, since 2394 >= 800. 0.7999 GHz gives 799.9 MHz and
    // fails.
    return Row(FormatGeneral(gigahertz, 4) + " GHz", gigahertz * 1000 >= kMinCpuMegahertz,
               kInsufficientSpeed, "Recommended CPU Speed > 800 MHz");
}

CheckRow JudgeMemory(uint64_t mebibytes, bool available)
{
    const bool ok = mebibytes >= kMinMemoryMebibytes;
    return Row(std::to_string(mebibytes) + (available ? " MB Available" : " MB"), ok,
               kInsufficientCapacity,
               ok ? "Recommended Memory > 512 MB" : "Recommended System Memory Size> 512 MB");
}

CheckRow JudgeDisk(uint64_t mebibytes)
{
    return Row(std::to_string(mebibytes) + " MB", mebibytes >= kMinDiskMebibytes,
               kInsufficientCapacity, "Recommended Free Disk Space > 1000 MB");
}

bool IsSoftwareRenderer(const std::string& vendor, const std::string& renderer)
{
    if (vendor == "Microsoft Corporation")
        return true;
    // The renderer name is lowercased first, so "LLVMpipe" still matches llvmpipe. The vendor must
    // match exactly.
    const std::string name = Lower(renderer);
    for (const char* software : {"llvmpipe", "softpipe", "swrast"})
        if (name.find(software) != std::string::npos)
            return true;
    return false;
}

OpenGLRows JudgeOpenGL(const std::string& vendor, const std::string& renderer,
                       const std::string& version)
{
    OpenGLRows rows;
    rows.vendor.value = vendor;
    rows.renderer.value = renderer;
    rows.version.value = version;
    // An empty vendor means no renderer was reported: all three rows show "NA" with the graphics
    // hint and fail.
    if (vendor.empty()) {
        for (CheckRow* row : {&rows.vendor, &rows.renderer, &rows.version}) {
            row->value = "NA";
            row->verdict = "NA";
            row->hint = kGraphicsHint;
            row->ok = false;
        }
        rows.ok = false;
        return rows;
    }
    // Only the vendor row carries the verdict; the other two show their strings alone.
    rows.ok = !IsSoftwareRenderer(vendor, renderer);
    rows.vendor.ok = rows.ok;
    rows.vendor.verdict = rows.ok ? "OK" : kNotSupported;
    rows.vendor.hint = rows.ok ? "Hardware Rendered OpenGL Graphics Enabled" : kGraphicsHint;
    return rows;
}

CheckRow JudgeScreen(int width, int height)
{
    return Row(std::to_string(width) + " x " + std::to_string(height),
               width > kMinScreenWidthExclusive && height > kMinScreenHeightExclusive,
               kNotSupported, "Recommended Minimal Screen Resolution 1024x768");
}

CheckRow JudgeVideoLayer(bool works)
{
    // The value is always "NA". A failing layer also shows "NA" as its verdict, not a failure
    // text, yet ok is false.
    return {"NA", works ? "OK" : "NA", "DirectX 8 or Higher Required", works};
}

std::string FormatGeneral(double value, int digits)
{
    char text[64];
    // to_chars uses no locale. r.ptr marks the end of the digits written, so 2.3941 with 4 digits
    // gives "2.394" and 3.0 gives "3".
    const std::to_chars_result r =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits);
    return std::string(text, r.ptr);
}

} // namespace platform
