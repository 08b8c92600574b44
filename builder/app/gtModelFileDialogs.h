#pragma once

#include <optional>
#include <string>

#include <QString>

#include "builder/app/gtBuilderServicesPM.h"

class QWidget;

namespace builder {

// The open dialogs of the builder's two roads. Each starts in its folder of the data root and
// takes only its own extension; another one is refused with a warning.

// A raw scan (".rsd") from the scan folder; nullopt when cancelled or refused.
std::optional<QString> ChooseScanFile(const BuilderServices& services, QWidget* parent,
                                      const std::string& dataRoot);

// A Pelmora model (".kmf") from the models folder; nullopt when cancelled or refused.
std::optional<QString> ChooseModelFile(const BuilderServices& services, QWidget* parent,
                                       const std::string& dataRoot);

} // namespace builder
