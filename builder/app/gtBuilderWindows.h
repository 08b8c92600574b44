#pragma once

#include "builder/commands/BuilderState.h"

namespace shared {
class TmsrAboutForm;
}

namespace builder {

class TssfSplashScreenForm;
class TgtColorSettingsForm;
class TmsrSystemOverviewForm;
class TgtAutoRotateSettingForm;
class TgtGraphicsCaptureForm;
class TsmsSoftenModelSurfacesForm;
class TstsSmoothTriangleSurfaceForm;
class TafAdjustmentsForm;
class TmrsModelRenderSettingsForm;
class TdsDeleteSurfacesForm;
class TmmModelMetricsForm;
class TdpDisplayPreferencesForm;
class TctvCutThroughViewForm;
class TdmDistanceMeasurementForm;
class TtaTextureAdjustmentForm;
class TeoExportOptionsForm;
class TppbProcessProgressBarForm;
class TprvPelmoraRenovexForm;
class TssShaderSettingsForm;

// The windows created after the main window; all outlive it.
struct BuilderWindows {
    TssfSplashScreenForm* splash = nullptr; // freed by the main window when start-up ends
    TgtColorSettingsForm* colorSettings = nullptr;
    TmsrSystemOverviewForm* systemOverview = nullptr;
    TgtAutoRotateSettingForm* autoRotateSettings = nullptr;
    TgtGraphicsCaptureForm* graphicsCapture = nullptr;
    shared::TmsrAboutForm* about = nullptr;
    TsmsSoftenModelSurfacesForm* softenSurfaces = nullptr;
    TstsSmoothTriangleSurfaceForm* smoothSurfaces = nullptr;
    TafAdjustmentsForm* adjustments = nullptr;
    TmrsModelRenderSettingsForm* renderSettings = nullptr;
    TdsDeleteSurfacesForm* deleteSurfaces = nullptr;
    TmmModelMetricsForm* modelMetrics = nullptr;
    TdpDisplayPreferencesForm* displayPreferences = nullptr;
    TctvCutThroughViewForm* cutThroughView = nullptr;
    TdmDistanceMeasurementForm* distanceMeasurement = nullptr;
    TtaTextureAdjustmentForm* textureAdjustment = nullptr;
    TeoExportOptionsForm* exportOptions = nullptr;
    TppbProcessProgressBarForm* progress = nullptr;
    TprvPelmoraRenovexForm* renovex = nullptr;
    TssShaderSettingsForm* shaderSettings = nullptr;
};

// Closes the windows whose content belongs to the model that is going: the plain companion
// windows, and the tool windows whose flag in `state` says they are open (the flags go off).
// Their edit mode ends with them; the texture tool, which stays, keeps the view's tool mode.
void CloseToolWindows(const BuilderWindows& windows, BuilderState& state);

// Closes the settings windows that are open (Rendering Preferences, Auto Rotate Settings,
// Color Settings, Distance Measurement). Each writes its settings file when it closes, so a
// value changed in a window left open is not lost when the program ends.
void CloseSettingsWindows(const BuilderWindows& windows);

} // namespace builder
