#pragma once

#include "common/SettingsSaveReport.h"
#include "scanner/app/gtResourceManagerPM.h"
#include "shared/gtColorSettingsFormPM.h"

namespace scanner {

// The scanner's "Color Settings" window: the suite's colour window in its scanner layout (no
// Alpha and Shine rows, alpha kept, a white Line and a translucent Surface by Default) over the
// scanner's own colour record and "cs" routines. Create it after the data root was assigned.
// What writing the file came to goes to `reportSave` (empty: the window shows a failure's box
// itself).
class TgtColorSettingsForm : public shared::TgtColorSettingsForm {
public:
    TgtColorSettingsForm(ColorResources& resources, common::MessageSink& messages,
                         common::SettingsSaveReport reportSave, QWidget* parent = nullptr);

    // Also clears ColorWindowOpen.
    void FormClose() override;

    // The window was opened from Graphics > Color; the main window closes it when graphics
    // mode is left with this set.
    bool ColorWindowOpen = false;
};

} // namespace scanner
