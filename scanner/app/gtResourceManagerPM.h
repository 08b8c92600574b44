#pragma once

#include <optional>
#include <string>

#include "common/BoxStatus.h"
#include "common/ColorSettingsFile.h"
#include "common/MessageSink.h"

namespace scanner {

// The scanner's colour record and its copy of the data root. The main window assigns DataRoot
// right after it chose the root; the colour window and the preview read ColorSettings.
struct ColorResources {
    std::string DataRoot; // ends with '/'
    common::ColorSettingsRecord ColorSettings;
    // The colour window's "Remove Background Gradient" box as it stands, once the window is
    // there: the preview follows the box at once, the record's Background option only when the
    // window closes.
    std::optional<bool> GradientRemovedBox;
};

// Read and write DataRoot + "settings/cs", the colour file the builder reads and writes too, in
// the same layout. Each hands back its box for the caller to show: a failed load "Could Not Load
// Color Settings" (information) with the file and the reason, leaving the record as it was; a
// failed write "Could Not Save Color Settings" (information) with the file and the reason.
// Unlike the builder's loader, the Surface alpha keeps the value read (the scanner's models
// may be translucent). The file is replaced at once, so the builder never reads half of it.
common::BoxStatus LoadColorSettings(ColorResources& resources);
common::BoxStatus SaveColorSettings(const ColorResources& resources);

} // namespace scanner
