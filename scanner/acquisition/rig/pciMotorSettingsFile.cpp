/*
 * Reads and writes the rig's nine-line motor settings file and supplies its default values.
 * Reading fills a local record in the file's fixed order and copies it to the caller only once
 * every line has been read. A TextReadError thrown on the way becomes a failed Status, and the
 * caller's record stays as it was. Writing puts the same values in the same order, and Commit's
 * result decides success.
 */
#include "scanner/acquisition/rig/pciMotorSettingsFile.h"

#include "common/SettingsLines.h"
#include "common/TextReader.h"
#include "common/TextWriter.h"

using namespace common;

namespace scanner {

MotorSettings DefaultMotorSettingsValues()
{
    MotorSettings s;
    s.PortAddress = 888;
    s.DriveRatio = 1.0;
    s.StepMode = 8;
    s.StepAngleSteps = 400;
    s.ParallelStepRate = 50;
    s.ParallelClockwise = true;
    s.UsbStepRate = 50;
    s.UsbClockwise = true;
    s.SettleTimeMs = 100;
    return s;
}

Status ReadMotorSettingsFile(const std::filesystem::path& path, MotorSettings& out)
{
    TextReader in;
    if (Status opened = in.Open(path); !opened.ok)
        return opened;
    MotorSettings s;
    try {
        s.PortAddress = ReadIntLine(in);
        // The ratio is read as a real without ending its line, so ReadLn moves past the rest of
        // that line before the next integer line.
        s.DriveRatio = in.ReadReal();
        in.ReadLn();
        s.StepMode = ReadIntLine(in);
        s.StepAngleSteps = ReadIntLine(in);
        s.ParallelStepRate = ReadIntLine(in);
        s.ParallelClockwise = ReadBooleanLine(in);
        s.UsbStepRate = ReadIntLine(in);
        s.UsbClockwise = ReadBooleanLine(in);
        RequireLastValue(in, 9);
        s.SettleTimeMs = ReadIntLine(in);
    } catch (const TextReadError& e) {
        return Status::Fail(e.what());
    }
    out = s;
    return Status::Ok();
}

Status WriteMotorSettingsFile(const std::filesystem::path& path, const MotorSettings& settings)
{
    TextWriter out;
    if (Status opened = out.Open(path); !opened.ok)
        return opened;
    out.Int(settings.PortAddress).EndLine();
    out.Scientific23(settings.DriveRatio).EndLine();
    out.Int(settings.StepMode).EndLine();
    out.Int(settings.StepAngleSteps).EndLine();
    out.Int(settings.ParallelStepRate).EndLine();
    out.Put(BooleanText(settings.ParallelClockwise)).EndLine();
    out.Int(settings.UsbStepRate).EndLine();
    out.Put(BooleanText(settings.UsbClockwise)).EndLine();
    out.Int(settings.SettleTimeMs).EndLine();
    return out.Commit();
}

} // namespace scanner
