#include "builder/app/gtColorSettingsFormPM.h"

#include <utility>

#include "builder/core/clsNativeSaveModelPM.h"

using namespace common;

namespace builder {

ColorWindowSetup BuilderColorWindowSetup(ResourceStore& store, MessageSink& messages,
                                         SettingsSaveReport reportSave,
                                         std::function<void()> applySpecular,
                                         std::function<void()> surfaceEdited)
{
    ColorWindowSetup setup;
    setup.colors = &store.settings.ColorSettings;
    setup.gradientRemovedBox = &store.settings.GradientRemovedBox;
    // The box says the file could not be read; the main window's start-up load of the same file
    // has put the reason in its status bar.
    setup.load = [&store, &messages] { (void)ShowBox(messages, LoadColorSettings(store)); };
    setup.save = [&store, &messages, report = std::move(reportSave)] {
        ReportSettingsSave(report, messages, SaveColorSettings(store));
    };
    setup.applySpecular = std::move(applySpecular);
    if (surfaceEdited) {
        // The model file keeps the Surface: a change of what it would write waits to be saved.
        setup.surfaceChanged = [&store,
                                edited = std::move(surfaceEdited)](const ColorEntity& before) {
            if (SurfaceFieldsOf(store.settings.ColorSettings.Surface) != SurfaceFieldsOf(before))
                edited();
        };
    }
    return setup;
}

} // namespace builder
