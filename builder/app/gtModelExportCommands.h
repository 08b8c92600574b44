#pragma once

#include <functional>

#include <QString>

#include "builder/app/gtBuilderServicesPM.h"
#include "builder/app/gtDesktopCommands.h"
#include "builder/commands/BuilderCore.h"

class QWidget;

namespace builder {

class TgtModelTexture;
class TppbProcessProgressBarForm;

// Saving the model as a Pelmora model file and exporting it to the other formats: the file
// dialog, the texture picture some formats name, and the writing through the progress window.

// What a save or an export needs of the main window.
struct ModelExportJob {
    const BuilderServices* services = nullptr;
    BuilderCore* core = nullptr; // the model, and the record of whether a file holds it
    TppbProcessProgressBarForm* progress = nullptr; // none: the command fails
    const TgtModelTexture* texture = nullptr;
    QWidget* dialogParent = nullptr;
    bool textureShown = false;                      // a model texture is loaded and not hidden
    std::function<void()> repaintView;              // once the dialog is gone, before the work
    std::function<void(const QString&)> showStatus; // status panel 1
    FailureReport showFailure;                      // a box, and the reason in status panel 2
    std::function<void()> clearFailure; // a file written: no earlier failure text stays up
};

// File > Save Model: a ".kmf" file, with the texture when shown (in `textureMode`, 1 decal or 2
// modulate). The core's saved mark tells whether the file was written.
void SaveModelCommand(const ModelExportJob& job, int textureMode);

// File > Export Model: the format follows the dialog's type; OBJ, VRML and COLLADA get the
// texture as a JPEG picture beside them when it is shown.
void ExportModelCommand(const ModelExportJob& job);

// The file name the export dialog shows once type `typeIndex` (0-based) is picked: the
// extension of that type in place of the current one.
QString ExportNameForType(int typeIndex, const QString& currentName);

} // namespace builder
