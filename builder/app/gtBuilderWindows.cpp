/*
 * Two close sweeps over the windows in BuilderWindows. CloseToolWindows closes the companion
 * windows outright, and the tool windows only when their flag in the state is set, clearing each
 * flag either way. CloseSettingsWindows closes only the settings windows that are shown, so each
 * writes its settings file. A null window pointer is skipped in both.
 */
#include "builder/app/gtBuilderWindows.h"

#include <QLabel>
#include <QProgressBar>

#include "builder/app/afAdjustmentsFormPM.h"
#include "builder/app/ctvCutTroughViewFormPM.h"
#include "builder/app/dmDistanceMeasurementFormPM.h"
#include "builder/app/dpDisplayPreferencesFormPM.h"
#include "builder/app/dsDeleteSurfacesFormPM.h"
#include "builder/app/gtAutoRotateSettingFormPM.h"
#include "builder/app/gtColorSettingsFormPM.h"
#include "builder/app/gtGraphicsCaptureFormPM.h"
#include "builder/app/mmModelMetricsFormPM.h"
#include "builder/app/smsSoftenModelSurfacesFormPM.h"
#include "builder/app/stsSmoothTriangleSurfaceFormPM.h"
#include "builder/app/taTextureAdjustmentFormPM.h"

using namespace common;

namespace builder {

void CloseToolWindows(const BuilderWindows& windows, BuilderState& state)
{
    auto closeWindow = [](QWidget* window) {
        if (window != nullptr)
            window->close();
    };
    auto closeTool = [&closeWindow](QWidget* window, bool& flag) {
        if (flag)
            closeWindow(window);
        // Cleared even when the window is null or was not open, so the flag ends off in every
        // case.
        flag = false;
    };
    closeWindow(static_cast<QWidget*>(windows.graphicsCapture));
    closeWindow(static_cast<QWidget*>(windows.displayPreferences));
    closeTool(static_cast<QWidget*>(windows.adjustments), state.AdjustToolOpen);
    closeTool(static_cast<QWidget*>(windows.smoothSurfaces), state.SmoothToolOpen);
    closeTool(static_cast<QWidget*>(windows.deleteSurfaces), state.DeleteToolOpen);
    closeWindow(static_cast<QWidget*>(windows.autoRotateSettings));
    closeWindow(static_cast<QWidget*>(windows.modelMetrics));
    closeWindow(static_cast<QWidget*>(windows.cutThroughView));
    closeTool(static_cast<QWidget*>(windows.softenSurfaces), state.SoftenToolOpen);
    closeWindow(static_cast<QWidget*>(windows.colorSettings));
    // DistanceMode serves as the open flag of the distance window.
    closeTool(static_cast<QWidget*>(windows.distanceMeasurement), state.DistanceMode);
    // Closing the tool windows ends their edit mode; the texture tool stays active while open.
    state.gl.ToolActive = state.TextureToolOpen;
}

void CloseSettingsWindows(const BuilderWindows& windows)
{
    QWidget* const settingsWindows[] = {windows.displayPreferences, windows.autoRotateSettings,
                                        windows.colorSettings, windows.distanceMeasurement};
    for (QWidget* window : settingsWindows)
        if (window != nullptr && window->isVisible())
            window->close();
}

} // namespace builder
