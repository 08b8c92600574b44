#include "builder/app/gtModelExportCommands.h"

#include <QStringList>

#include <optional>
#include <stdexcept>
#include <string>

#include "builder/app/gtModelTexture.h"
#include "builder/core/clsExportDispatcherPM.h"
#include "builder/core/ppbProcessProgressBarFormPM.h"
#include "common/MessageSink.h"
#include "common/qt/QtConvert.h"

using namespace common;

namespace builder {

namespace {

void ExportFailed(const ModelExportJob& job, const std::string& reason)
{
    job.core->MarkModelSaved(false);
    job.showFailure("Export Failed", reason);
}

// Passes boxes on and notes whether one came up: a writer that cannot create its file says so
// in a box of its own, and the user is not told a second time.
class NotingMessageSink final : public MessageSink {
public:
    explicit NotingMessageSink(MessageSink& boxes) : m_boxes(boxes) {}

    void ShowMessage(const std::string& text, MessageIcon icon) override
    {
        m_shown = true;
        m_boxes.ShowMessage(text, icon);
    }
    MessageAnswer AskYesNo(const std::string& text) override { return m_boxes.AskYesNo(text); }
    MessageAnswer AskYesNoCancel(const std::string& text) override
    {
        return m_boxes.AskYesNoCancel(text);
    }

    bool Shown() const { return m_shown; }

private:
    MessageSink& m_boxes;
    bool m_shown = false;
};

// Writes `file` through the progress window. A failure the writer has already shown in a box
// goes to the status bar; any other (a write error such as a full disc) gets the "Export Failed"
// box with its reason.
void WriteModelFile(const ModelExportJob& job, const QString& file, bool withTexture)
{
    NotingMessageSink messages(*job.services->messages);
    const Status written = job.progress->ExportFile(
        ToPath(file), withTexture, job.core->State().store, job.texture->ModelTexture(), messages);
    job.core->MarkModelSaved(written.ok);
    if (written.ok)
        job.clearFailure();
    else if (messages.Shown())
        job.showStatus(ToQString(" " + written.message));
    else
        ExportFailed(job, written.message);
}

FileDialogSetup ExportDialogSetup(const std::string& dataRoot)
{
    FileDialogSetup setup;
    setup.title = "Export Model";
    QStringList types;
    for (const ExportFormat& format : ExportDialogFormats())
        types << ToQString(ExportFilterLabel(format));
    setup.filter = types.join(";;");
    setup.defaultSuffix = "raw";
    setup.initialFolder = ToQString(dataRoot + "models/");
    setup.onTypeChange = ExportNameForType;
    return setup;
}

} // namespace

void SaveModelCommand(const ModelExportJob& job, int textureMode)
{
    FileDialogSetup setup;
    setup.title = "Save Model";
    setup.filter = "Pelmora (*.kmf)";
    setup.defaultSuffix = "kmf";
    setup.initialFolder = ToQString(job.core->State().DataRoot + "models/");
    const std::optional<QString> chosen =
        job.services->dialogs->ChooseSaveFile(job.dialogParent, setup);
    if (!chosen)
        return;
    job.repaintView();
    try {
        if (job.textureShown)
            job.core->State().store.texture.TextureMode = textureMode;
        if (job.progress == nullptr) {
            ExportFailed(job, "The progress window is missing.");
            return;
        }
        WriteModelFile(job, *chosen, job.textureShown);
    } catch (const std::exception& e) {
        ExportFailed(job, e.what());
    }
}

void ExportModelCommand(const ModelExportJob& job)
{
    const std::optional<QString> chosen = job.services->dialogs->ChooseSaveFile(
        job.dialogParent, ExportDialogSetup(job.core->State().DataRoot));
    if (!chosen)
        return;
    job.repaintView();
    try {
        if (job.progress == nullptr) {
            ExportFailed(job, "The progress window is missing.");
            return;
        }
        // OBJ, VRML and COLLADA name a picture of the texture, written first beside them.
        bool withTexture = false;
        if (job.textureShown && ExportWritesTexturePicture(ExtensionOf(*chosen).toStdString())) {
            if (const Status written = job.texture->ExportTextureJpeg(*chosen); !written.ok) {
                ExportFailed(job, written.message);
                return;
            }
            withTexture = true;
        }
        WriteModelFile(job, *chosen, withTexture);
    } catch (const std::exception& e) {
        ExportFailed(job, e.what());
    }
}

QString ExportNameForType(int typeIndex, const QString& currentName)
{
    // The dialog's types count from 0 here; the nine export types are 0 .. 8.
    const auto formats = ExportDialogFormats();
    if (typeIndex < 0 || typeIndex >= static_cast<int>(formats.size()))
        return currentName;
    const QString extension = ToQString(std::string(formats[typeIndex].extension));
    const auto dot = currentName.lastIndexOf('.');
    return (dot < 0 ? currentName : currentName.left(dot)) + extension;
}

} // namespace builder
