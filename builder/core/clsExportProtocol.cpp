#include "builder/core/clsExportProtocol.h"

#include <algorithm>

void SetExportPercent(ExportContext& context, int percent)
{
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
        const std::filesystem::path target = out.Target();
        out.Discard();
        return CancelledExport(target);
    }
    Status committed = out.Commit();
    if (!committed.ok)
        return committed;
    context.ProgressPercent = 100;
    SetProgress(context, completionText);
    return committed;
}
