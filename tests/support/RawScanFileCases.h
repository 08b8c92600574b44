#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "tests/support/OutsideFiles.h"
#include "tests/support/TempDir.h"

// Files both raw scan readers (the builder's and the scanner's preview) are given, with the one
// outcome both must reach: the tests of each reader run this table, so the two cannot disagree
// again as they did on a Ctrl-Z in the data and on a centre column beyond the frame.

struct RawScanFileCase {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
    // The refusal, with "<file>" for the file's path; empty when the scan loads.
    std::string refusal;
    // When it loads: the data lines read and the points the header declares.
    int32_t pointsRead = 0;
    int32_t declaredPoints = 0;
};

inline std::ostream& operator<<(std::ostream& os, const RawScanFileCase& c)
{
    return os << c.what;
}

// `text` with every "<file>" in it replaced by the path of `file`.
inline std::string WithFilePath(std::string text, const std::filesystem::path& file)
{
    for (std::size_t at = text.find("<file>"); at != std::string::npos; at = text.find("<file>"))
        text.replace(at, 6, file.string());
    return text;
}

inline std::string RefusalFor(const RawScanFileCase& c, const std::filesystem::path& file)
{
    return WithFilePath(c.refusal, file);
}

// A whole scan of 24 frames of 32 rows with 40 points: longer than the probe that tells text
// from binary data, so a file that goes on with zeros after it still starts as text.
inline std::string RawScanWith40Points()
{
    std::string text = "2 32 24 0 30 12 24 40 Cam\r\n";
    for (int i = 0; i < 40; ++i)
        text += "15.048126 " + std::to_string(i % 32) + " " + std::to_string(i / 32) + "\r\n";
    return text;
}

inline std::function<void(const std::filesystem::path&)> WritesText(std::string text)
{
    return [text](const std::filesystem::path& file) { WriteFileBytes(file, text); };
}

inline const RawScanFileCase kRawScanFileCases[] = {
    {"a whole scan", WritesText(RawScanWith40Points()), "", 40, 40},
    {"a named pipe", [](const auto& f) { MakeOutsideFile(OutsideFile::NamedPipe, f); },
     "Cannot read <file>: it is a named pipe (FIFO), not a regular file."},
    {"dev zero under the scan's name",
     [](const auto& f) { MakeOutsideFile(OutsideFile::DeviceLink, f); },
     "Cannot read <file>: it is a character device, not a regular file."},
    // 64 KiB of room for the header and 64 bytes for each point it declares.
    {"2 GiB behind a header of 40 points",
     [](const auto& f) { MakeOutsideFile(OutsideFile::SparseGiant, f, RawScanWith40Points()); },
     "Cannot read <file>: it is larger than the 68096 bytes a raw scan with its header can "
     "hold."},
    // Both end the text at a Ctrl-Z: the builder said so, the preview read past it.
    {"a Ctrl-Z inside the data",
     WritesText("2 10 10 0 30 5 2 2 X\r\n5 1 0\r\n\x1a"
                "6 2 1\r\n"),
     "", 1, 2},
    {"a Ctrl-Z in a short header's data",
     WritesText("2 10 10 0 30 5\r\n5 1 0\r\n\x1a"
                "6 2 1\r\n"),
     "", 1, 1},
    // Both keep the centre in the frame: the builder took any, the preview refused.
    {"a centre column beyond the frame", WritesText("2 32 24 0 30 999999 24 1 X\r\n5 1 0\r\n"),
     "The header of <file> gives CenterMark 999999; it must lie between 0 and 32."},
    {"a negative centre column", WritesText("2 32 24 0 30 -1\r\n5 1 0\r\n"),
     "The header of <file> gives CenterMark -1; it must lie between 0 and 32."},
    {"a centre on the frame's edge", WritesText("2 32 24 0 30 32 24 1 X\r\n5 1 0\r\n"), "", 1, 1},
    {"a value of 1E10", WritesText("2 32 24 0 30 12 24 1 X\r\n1E10 1 0\r\n"),
     "Line 2 of <file> gives the value 10000000000; it must lie between -10000000 and "
     "10000000."},
};
