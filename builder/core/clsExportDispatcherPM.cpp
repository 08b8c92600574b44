/*
 * Chooses a writer for a file by its extension and runs it with progress reporting. kExportFormats
 * maps each lower-case extension to an adapter with one common signature. FindExportFormat looks a
 * name up without regard to case, and ExportFile calls the row's adapter, passing the texture flag
 * only to rows that take it. The dialog helpers read the same table without its last row. The
 * display overload wraps ExportFile, opening the progress display around the writer and closing it
 * on every exit.
 */
#include "builder/core/clsExportDispatcherPM.h"

#include "builder/core/clsDAEExporterPM.h"
#include "builder/core/clsDXFExporterPM.h"
#include "builder/core/clsOBJExporterPM.h"
#include "builder/core/clsPLYExporterPM.h"
#include "builder/core/clsRAWExporterPM.h"
#include "builder/core/clsRIBExporterPM.h"
#include "builder/core/clsSTLExporterPM.h"
#include "builder/core/clsVRMLExporterPM.h"
#include "builder/core/clsXYZExporterPM.h"

#include <algorithm>
#include <cctype>

using namespace common;

namespace builder {

namespace {

// Adapters from the table's one signature to each writer's own.
template <Status (*Export)(const std::filesystem::path&, const ResourceStore&, ExportContext&)>
Status Plain(const std::filesystem::path& fileName, const ExportJob& job, ExportContext& context)
{
    // Formats without texture support receive neither withTexture nor the clock.
    return Export(fileName, job.store, context);
}

template <Status (*Export)(const std::filesystem::path&, const ResourceStore&, ExportContext&,
                           bool)>
Status Textured(const std::filesystem::path& fileName, const ExportJob& job, ExportContext& context)
{
    return Export(fileName, job.store, context, job.withTexture);
}

Status Dae(const std::filesystem::path& fileName, const ExportJob& job, ExportContext& context)
{
    // COLLADA calls the clock-taking variant with the job's clock, so a caller can fix the time
    // stamps.
    return ExportDaeWithClock(fileName, job.store, context, job.withTexture, job.clock);
}

Status SaveKmf(const std::filesystem::path& fileName, const ExportJob& job, ExportContext& context)
{
    Status saved = SaveModelFile(fileName, job.store, job.texture, job.withTexture, context);
    // On failure the progress is left where SaveModelFile put it, and no completion text is shown.
    if (saved.ok) {
        context.ProgressPercent = 100;
        SetProgress(context, kKmfSavedText);
    }
    return saved;
}

std::string LowerCase(std::string text)
{
    // Casting to unsigned char keeps std::tolower defined for bytes above 127; only single-byte
    // case changes, so "cup.OBJ" and "cup.obj" match the same row.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

const std::array<ExportFormat, 10> kExportFormats = {{
    {".raw", "Raw Triangles", "Export Progress RAW", false, Plain<ExportRaw>},
    {".stl", "STL", "Export Progress STL", false, Plain<ExportStl>},
    {".dxf", "DXF", "Export Progress DXF", false, Plain<ExportDxf>},
    {".xyz", "Points", "Export Progress XYZ", false, Plain<ExportXyz>},
    {".wrl", "VRML", "Export Progress VRML", true, Textured<ExportVrml>},
    {".obj", "OBJ", "Export Progress OBJ", true, Textured<ExportObj>},
    {".ply", "PLY", "Export Progress PLY", false, Plain<ExportPly>},
    {".dae", "COLLADA", "Export Progress COLLADA", true, Dae},
    {".rib", "RIB", "Export Progress RIB", false, Plain<ExportRib>},
    {".kmf", "KMF", "Save Progress KMF", true, SaveKmf},
}};

std::span<const ExportFormat> ExportDialogFormats()
{
    // Drops the last row, which is correct only while the native model file stays last in the
    // table.
    return std::span<const ExportFormat>(kExportFormats).first(kExportFormats.size() - 1);
}

std::string ExportFilterLabel(const ExportFormat& format)
{
    return std::string(format.name) + " (*" + std::string(format.extension) + ")";
}

bool ExportWritesTexturePicture(std::string_view extension)
{
    // Compared as the dispatcher chooses the writer: "cup.OBJ" is an OBJ export, so it takes its
    // texture like "cup.obj".
    const std::string lower = LowerCase(std::string(extension));
    // Searches only the dialog rows, so ".kmf" gives false even though its row takes a texture.
    for (const ExportFormat& format : ExportDialogFormats())
        if (format.extension == lower)
            return format.takesTexture;
    return false;
}

const ExportFormat* FindExportFormat(const std::filesystem::path& fileName)
{
    // extension() takes the part from the last dot, so "x.stl.bak" looks up ".bak" and finds no
    // row.
    const std::string extension = LowerCase(fileName.extension().string());
    for (const ExportFormat& format : kExportFormats)
        if (format.extension == extension)
            return &format;
    return nullptr;
}

Status ExportFile(const std::filesystem::path& fileName, const ExportJob& job,
                  ExportContext& context)
{
    // The job line and percent are set before the lookup, so even an unsupported extension shows
    // which file was refused.
    context.progress.SetJob("Export " + fileName.filename().string());
    SetExportPercent(context, 0);
    const ExportFormat* format = FindExportFormat(fileName);
    if (format == nullptr) {
        const std::string extension = fileName.extension().string();
        context.messages.ShowMessage("File Format " + extension + " Not Supported for Export",
                                     MessageIcon::Error);
        return Status::Fail("Cannot export " + fileName.string() + ": the extension \"" +
                            extension + "\" names no export format.");
    }
    // The row's flag masks the caller's: an STL job always sees false, while an OBJ job keeps the
    // caller's value.
    const ExportJob rowJob{job.store, job.texture, format->takesTexture && job.withTexture,
                           job.clock};
    return format->write(fileName, rowJob, context);
}

Status ExportFile(const std::filesystem::path& fileName, const ExportJob& job,
                  ExportProgressDisplay& display, MessageSink& messages, unsigned threads)
{
    ExportContext context{display, messages, threads};
    const ExportFormat* format = FindExportFormat(fileName);
    // An unknown extension goes straight to the other overload, which shows its box without the
    // display ever opening.
    if (format == nullptr)
        return ExportFile(fileName, job, context);
    // The job line and bar are set before Open so that the display paints them in its first frame;
    // the inner ExportFile sets both again.
    display.SetJob("Export " + fileName.filename().string());
    display.SetPercent(0);
    display.Open(std::string(format->caption));
    Status result;
    try {
        result = ExportFile(fileName, job, context);
    } catch (...) {
        display.Close();
        throw;
    }
    display.Close();
    return result;
}

} // namespace builder
