/*
 * Fills a FileDialogSetup for each builder file dialog and hands it to the services' dialog
 * object. Both open dialogs go through one helper, which also refuses a file with the wrong
 * extension by showing a warning. The save dialog builds its filter from the request and returns
 * the chosen name as a filesystem path. Every function returns nullopt when the dialog is
 * cancelled.
 */
#include "builder/app/gtModelFileDialogs.h"

#include <QStringList>

#include "common/MessageSink.h"
#include "common/qt/QtConvert.h"

using namespace common;

namespace builder {

namespace {

// `refusal` is the warning text, and `extension` includes its leading dot, as ".rsd" and ".kmf"
// show.
std::optional<QString> ChooseFile(const BuilderServices& services, QWidget* parent,
                                  const FileDialogSetup& setup, const QString& extension,
                                  const char* refusal)
{
    const std::optional<QString> chosen = services.dialogs->ChooseOpenFile(parent, setup);
    if (!chosen)
        return std::nullopt;
    // A plain QString comparison with the expected extension, so any other text is refused.
    if (ExtensionOf(*chosen) != extension) {
        services.messages->ShowMessage(refusal, MessageIcon::Warning);
        return std::nullopt;
    }
    return chosen;
}

} // namespace

std::optional<QString> ChooseScanFile(const BuilderServices& services, QWidget* parent,
                                      const std::string& dataRoot)
{
    FileDialogSetup setup;
    setup.title = "Open Scan";
    setup.filter = "Raw Scan Data (*.rsd)";
    setup.initialFolder = ToQString(dataRoot + "scan/");
    return ChooseFile(services, parent, setup, ".rsd", "File Not recognized as RSD File");
}

std::optional<QString> ChooseModelFile(const BuilderServices& services, QWidget* parent,
                                       const std::string& dataRoot)
{
    FileDialogSetup setup;
    setup.title = "Open Model";
    setup.filter = "Pelmora (*.kmf)";
    setup.initialFolder = ToQString(dataRoot + "models/");
    return ChooseFile(services, parent, setup, ".kmf", "File Not recognized as KMF File");
}

std::optional<std::filesystem::path>
ChooseSaveFile(const BuilderServices& services, QWidget* parent, const SaveDialogRequest& request)
{
    FileDialogSetup setup;
    setup.title = ToQString(request.title);
    QStringList types;
    for (const std::string& type : request.types)
        types << ToQString(type);
    // Qt's filter separator: two types "A (*.a)" and "B (*.b)" become "A (*.a);;B (*.b)".
    setup.filter = types.join(";;");
    setup.initialFolder = ToQString(request.folder);
    const std::optional<QString> chosen = services.dialogs->ChooseSaveFile(parent, setup);
    if (!chosen)
        return std::nullopt;
    return ToPath(*chosen);
}

} // namespace builder
