#pragma once

#include <cstdint>
#include <string>

namespace platform {

// One row of the system overview: what was measured, the verdict shown beside it and the
// requirement shown as the verdict's hint. `ok` false means the machine falls short here.
struct CheckRow {
    std::string value;
    std::string verdict;
    std::string hint;
    bool ok = true;
};

// `systemName` is the kernel's name (uname: "Linux"); `distribution` the name the
// distribution gives itself (os-release; empty when unknown). Only Linux passes.
CheckRow JudgeOs(const std::string& systemName, const std::string& distribution);

// `gigahertz`: the measured processor clock. 0.8 GHz and more pass.
CheckRow JudgeCpu(double gigahertz);

// `mebibytes`: physical memory; `available` says whether it is the free part (the scanner
// measures that) rather than the total. 512 MiB and more pass.
CheckRow JudgeMemory(uint64_t mebibytes, bool available);

// `mebibytes`: free space on the working folder's disk for this user. 1000 MiB and more pass.
CheckRow JudgeDisk(uint64_t mebibytes);

// The three Graphics rows; `ok` false when the renderer is missing or draws in software.
struct OpenGLRows {
    CheckRow vendor;
    CheckRow renderer;
    CheckRow version;
    bool ok = true;
};

// True for renderers that draw on the processor: Microsoft's generic one and Mesa's llvmpipe,
// softpipe and swrast.
bool IsSoftwareRenderer(const std::string& vendor, const std::string& renderer);

// From the current context's vendor, renderer and version strings.
OpenGLRows JudgeOpenGL(const std::string& vendor, const std::string& renderer,
                       const std::string& version);

// Screen size in pixels; more than 800 x 600 passes.
CheckRow JudgeScreen(int width, int height);

// The video row: whether the video layer can write clips (the builder's video capture and the
// scanner's recording depend on it). The value never shows a version.
CheckRow JudgeVideoLayer(bool works);

// `value` in the general number format with `digits` significant digits and '.' whatever the
// locale ("2.394", "3", "0.8").
std::string FormatGeneral(double value, int digits);

} // namespace platform
