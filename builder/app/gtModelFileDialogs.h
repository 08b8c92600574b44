#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <QString>

#include "builder/app/gtBuilderServicesPM.h"
#include "builder/commands/BuilderCore.h"

class QWidget;

namespace builder {

// The builder's file dialogs: the open dialogs of its two roads, and the save dialogs of Save
// Model and Export Model as the core sets them up.
//
// The open dialogs of the builder's two roads. Each starts in its folder of the data root and
// takes only its own extension; another one is refused with a warning.

// A raw scan (".rsd") from the scan folder; nullopt when cancelled or refused.
std::optional<QString> ChooseScanFile(const BuilderServices& services, QWidget* parent,
                                      const std::string& dataRoot);

// A Pelmora model (".kmf") from the models folder; nullopt when cancelled or refused.
std::optional<QString> ChooseModelFile(const BuilderServices& services, QWidget* parent,
                                       const std::string& dataRoot);

// The save dialog of `request`: its types one per ";;"; the chosen type gives a name typed
// without extension its extension. The chosen file (the dialog asked before replacing it);
// nullopt when cancelled.
std::optional<std::filesystem::path>
ChooseSaveFile(const BuilderServices& services, QWidget* parent, const SaveDialogRequest& request);

} // namespace builder
