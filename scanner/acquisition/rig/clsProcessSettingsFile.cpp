/*
 * Gives the settings of a fresh installation, checks that loaded settings are usable, and reads
 * and writes them as the eight-line settings file. Reading and writing handle the values in the
 * same fixed order, so a field that is added or moved must change in both. Reading fills a local
 * copy and hands it to the caller only once every line has been read.
 */
#include "scanner/acquisition/rig/clsProcessSettingsFile.h"

#include <string>

#include "common/SettingsLines.h"
#include "common/TextReader.h"
#include "common/TextWriter.h"

using namespace common;

namespace scanner {

namespace {

constexpr int kResolutionStep = 200; // the resolution box offers 200, 400, ... 2000 frames
constexpr int kMaxResolution = 2000;

} // namespace

ProcessSettings DefaultProcessSettingsValues()
{
    ProcessSettings s;
    s.PcControl = true;
    s.UseParallelPort = false;
    s.BufferOnDisc = true;
    s.MemorySizeMB = 256;
    s.ScanResolution = 800;
    s.StackFilter = -1;
    s.FrameFormat = 1;
    s.ScanKind = 1;
    return s;
}

Status ProcessSettingsUsable(const ProcessSettings& s)
{
    // Builds the refusal text. For example, ScanResolution 900 is inside 200..2000, but 900 % 200
    // is 100, so the text is "The scan resolution 900 of the Process Settings is not one of 200,
    // 400, ... 2000."
    auto refused = [](const char* value, int number, const char* known) {
        return Status::Fail(std::string("The ") + value + " " + std::to_string(number) +
                            " of the Process Settings is not " + known + ".");
    };
    // The checks run in field order and stop at the first failure, so an all-zero struct is
    // reported for its scan resolution alone.
    if (s.ScanResolution < kResolutionStep || s.ScanResolution > kMaxResolution ||
        s.ScanResolution % kResolutionStep != 0)
        return refused("scan resolution", s.ScanResolution, "one of 200, 400, ... 2000");
    if (s.StackFilter != -1 && s.StackFilter != 3 && s.StackFilter != 5 && s.StackFilter != 7 &&
        s.StackFilter != 9)
        return refused("stack filter", s.StackFilter, "-1 (none), 3, 5, 7 or 9");
    if (s.FrameFormat < 1 || s.FrameFormat > 3)
        return refused("frame format", s.FrameFormat, "1, 2 or 3");
    if (s.ScanKind < 1 || s.ScanKind > 3)
        return refused("scan kind", s.ScanKind, "1, 2 or 3");
    return Status::Ok();
}

Status ReadProcessSettingsFile(const std::filesystem::path& path, ProcessSettings& out)
{
    TextReader in;
    if (Status opened = in.Open(path); !opened.ok)
        return opened;
    ProcessSettings s;
    try {
        s.PcControl = ReadBooleanLine(in);
        s.UseParallelPort = ReadBooleanLine(in);
        s.BufferOnDisc = ReadBooleanLine(in);
        s.MemorySizeMB = ReadIntLine(in);
        s.ScanResolution = ReadIntLine(in);
        s.StackFilter = ReadIntLine(in);
        s.FrameFormat = ReadIntLine(in);
        RequireLastValue(in, 8);
        s.ScanKind = ReadIntLine(in);
    } catch (const TextReadError& e) {
        return Status::Fail(e.what());
    }
    out = s;
    return Status::Ok();
}

Status WriteProcessSettingsFile(const std::filesystem::path& path, const ProcessSettings& settings)
{
    TextWriter out;
    if (Status opened = out.Open(path); !opened.ok)
        return opened;
    out.Put(BooleanText(settings.PcControl)).EndLine();
    out.Put(BooleanText(settings.UseParallelPort)).EndLine();
    out.Put(BooleanText(settings.BufferOnDisc)).EndLine();
    out.Int(settings.MemorySizeMB).EndLine();
    out.Int(settings.ScanResolution).EndLine();
    out.Int(settings.StackFilter).EndLine();
    out.Int(settings.FrameFormat).EndLine();
    out.Int(settings.ScanKind).EndLine();
    // The lines pass through the writer and become the file only at Commit, whose status is the
    // result.
    return out.Commit();
}

} // namespace scanner
