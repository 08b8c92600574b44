#include "builder/app/gtModelExportCommands.h"

#include <QStringList>

#include <optional>
#include <stdexcept>
#include <string>

#include "builder/app/gtModelTexture.h"
#include "builder/core/clsExportDispatcherPM.h"
#include "builder/core/ppbProcessProgressBarFormPM.h"
#include "common/qt/QtConvert.h"

using namespace common;

namespace builder {

namespace {

void ExportFailed(const ModelExportJob& job, const std::string& reason)
{
    job.state->ModelSaved = false;
    job.showFailure("Export Failed", reason);
}

// Writes `file` through the progress window; a refusal shows in the status bar.
void WriteModelFile(const ModelExportJob& job, const QString& file, bool withTexture)
{
    const Status written =
        job.progress->ExportFile(ToPath(file), withTexture, job.state->store,
                                 job.texture->ModelTexture(), *job.services->messages);
    job.state->ModelSaved = written.ok;
    if (written.ok)
        job.clearFailure();
    else
        job.showStatus(ToQString(" " + written.message));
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
    setup.initialFolder = ToQString(job.state->DataRoot + "models/");
    const std::optional<QString> chosen =
        job.services->dialogs->ChooseSaveFile(job.dialogParent, setup);
    if (!chosen)
        return;
    job.repaintView();
    try {
        if (job.textureShown)
            job.state->store.texture.TextureMode = textureMode;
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
        job.dialogParent, ExportDialogSetup(job.state->DataRoot));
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
