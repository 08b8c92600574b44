/*
 * Reads and writes the compile settings file as five lines: three integers, the orientation text
 * and a lower-case true or false. Reading fills a local record and copies it to the caller only
 * after all five lines are read, so a failed number leaves `out` as it was. Writing puts the five
 * values in the same order and then commits the file.
 */
#include "scanner/acquisition/review/clsCompileSettingsFile.h"

#include "common/SettingsLines.h"
#include "common/TextReader.h"
#include "common/TextWriter.h"

using namespace common;

namespace scanner {

namespace {

// Unlike the other settings files, this one writes its Boolean in lower case.
constexpr const char* kTrue = "true";
constexpr const char* kFalse = "false";

// Takes the rest of the current line as text, then moves the reader to the next line.
std::string ReadTextLine(TextReader& in)
{
    std::string text = in.ReadRestOfLine();
    in.ReadLn();
    return text;
}

} // namespace

Status ReadCompileSettings(TextReader& in, CompileSettingsFile& out)
{
    CompileSettingsFile s;
    try {
        // A number line that holds no integer throws TextReadError, which the catch below turns
        // into a failed Status carrying its message.
        s.CameraAngle = ReadIntLine(in);
        s.CenterMark = ReadIntLine(in);
        s.IsolationLevel = ReadIntLine(in);
        s.Orientation = ReadTextLine(in);
        // Only the exact text "true" gives true; "True" or an empty line gives false.
        s.FoldCompileFrames = ReadTextLine(in) == kTrue;
    } catch (const TextReadError& e) {
        return Status::Fail(e.what());
    }
    out = s;
    return Status::Ok();
}

Status ReadCompileSettingsFile(const std::filesystem::path& path, CompileSettingsFile& out)
{
    TextReader in;
    if (Status opened = in.Open(path); !opened.ok)
        return opened;
    return ReadCompileSettings(in, out);
}

Status WriteCompileSettingsFile(const std::filesystem::path& path,
                                const CompileSettingsFile& settings)
{
    TextWriter out;
    if (Status opened = out.Open(path); !opened.ok)
        return opened;
    out.Int(settings.CameraAngle).EndLine();
    out.Int(settings.CenterMark).EndLine();
    out.Int(settings.IsolationLevel).EndLine();
    out.Put(settings.Orientation).EndLine();
    out.Put(settings.FoldCompileFrames ? kTrue : kFalse).EndLine();
    // The result of Commit is the write's result.
    return out.Commit();
}

} // namespace scanner
