#pragma once

#include <functional>

#include "builder/core/rmResourceManagerPM.h"
#include "common/SettingsSaveReport.h"
#include "shared/gtColorSettingsFormPM.h"

namespace builder {

using shared::ColorWindowSetup;

// The builder's setup: the colours of `store`, its "cs" file through `messages`; what writing
// the file came to goes to `reportSave` (empty: the window shows a failure's box itself).
// `surfaceEdited` hears of a change of the Surface as a model file keeps it (SurfaceFieldsOf);
// may be empty.
ColorWindowSetup BuilderColorWindowSetup(ResourceStore& store, common::MessageSink& messages,
                                         common::SettingsSaveReport reportSave,
                                         std::function<void()> applySpecular,
                                         std::function<void()> surfaceEdited = {});

// The builder's "Color Settings" window: the suite's colour window on the builder's setup.
class TgtColorSettingsForm : public shared::TgtColorSettingsForm {
public:
    using shared::TgtColorSettingsForm::TgtColorSettingsForm;
};

} // namespace builder
