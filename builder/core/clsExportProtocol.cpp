/*
 * Shared steps that export writers run around their output, with progress and the cancel flag kept
 * in an ExportContext. A writer opens its target with OpenExportFile and reports each step with
 * SetProgress, which skips the step once the job is cancelled. It ends with FinishExport, which
 * checks the cancel flag once more: a cancelled job discards the file, otherwise the file is
 * committed. ExportEntriesToWalk bounds how many triangle entries can be read, and
 * VisibleTriangleEntries picks the visible indices within that bound.
 */
#include "builder/core/clsExportProtocol.h"

#include <algorithm>

#include "builder/core/rmResourceManagerPM.h"

using namespace common;

namespace builder {

void SetExportPercent(ExportContext& context, int percent)
{
    // Clamping here keeps every later SetProgress, which reuses ProgressPercent, within the bar;
    // for example 130 becomes 100 and -5 becomes 0.
    context.ProgressPercent = std::clamp(percent, 0, 100);
    context.progress.SetPercent(context.ProgressPercent);
}

bool SetProgress(ExportContext& context, const std::string& text)
{
    if (context.progress.Cancelled())
        return false;
    context.progress.SetPercent(context.ProgressPercent);
    context.progress.SetStatus(text);
    return true;
}

Status CancelledExport(const std::filesystem::path& target)
{
    return Status::Fail("Writing " + target.string() + " was cancelled; the file was not changed.");
}

Status OpenExportFile(ExportContext& context, TextWriter& out, const std::filesystem::path& target,
                      const std::string& failureBox, MessageIcon icon)
{
    Status opened = out.Open(target);
    if (!opened.ok)
        context.messages.ShowMessage(failureBox, icon);
    return opened;
}

Status FinishExport(ExportContext& context, TextWriter& out, const std::string& completionText)
{
    if (context.progress.Cancelled()) {
        // The target is read before Discard so that the cancel message can still name it.
        const std::filesystem::path target = out.Target();
        out.Discard();
        return CancelledExport(target);
    }
    Status committed = out.Commit();
    if (!committed.ok)
        return committed;
    // The bar reaches 100 only after a successful commit; the result of SetProgress is ignored, so
    // a cancel arriving now leaves the committed file in place.
    context.ProgressPercent = 100;
    SetProgress(context, completionText);
    return committed;
}

int64_t ExportEntriesToWalk(const ResourceStore& store, bool withTexture)
{
    const TriangleModel& model = store.model;
    std::size_t entries = std::min(model.ModelVertices.size(), model.FaceNormals.size());
    if (withTexture)
        entries = std::min(entries, model.TexCoords.size());
    // For example, 10 counted triangles with 8 vertex entries and 9 normals give 8.
    return std::min<int64_t>(CountTriangles(store), static_cast<int64_t>(entries));
}

std::vector<int32_t> VisibleTriangleEntries(const ResourceStore& store, int64_t entries)
{
    std::vector<int32_t> visible;
    for (int64_t t = 0; t < entries; ++t) {
        // Only a Visible value of exactly 1 counts; any other value skips the entry.
        if (store.model.TriangleInfos[static_cast<std::size_t>(t)].Visible == 1)
            visible.push_back(static_cast<int32_t>(t));
    }
    return visible;
}

void PutLines(TextWriter& out, std::initializer_list<std::string_view> lines)
{
    for (const std::string_view line : lines)
        out.Put(line).EndLine();
}

} // namespace builder
