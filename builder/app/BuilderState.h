#pragma once

#include <cstdint>
#include <string>

#include <QString>

#include "builder/app/gtOpenGLFunctionsPM.h"
#include "builder/core/gtModelMeasuresPM.h"
#include "builder/core/rmResourceManagerPM.h"

namespace builder {

// What the Render Settings window sets; the model scene reads it every frame.
struct RenderSettingsValues {
    bool TexturableWire = true;
    bool SingleShade = false;
    int PointSize = 1; // 1 .. 20
    int WireWidth = 1; // 1 .. 20

    bool operator==(const RenderSettingsValues&) const = default;
};

// What the Delete Surfaces window sets for the brush.
struct DeleteBrushValues {
    int BrushSize = 2; // pick region side, 2 .. 32 pixels
    bool DeleteAllThrough = false;
    bool RebuildBrush = false;
    bool DisplayBoundingBox = false;
};

// The builder's shared state: the model, the view settings and the flags the main window and
// its tool windows both read and write. The main window owns it; each tool window gets it by
// reference and writes only the fields its own controls stand for.
struct BuilderState {
    // The model and how it is drawn.
    ResourceStore store;
    ModelMeasures measures;
    GLViewState gl;
    IsolationLimits isolation;
    RenderSettingsValues renderSettings;
    DeleteBrushValues deleteBrush;
    bool ModelMetricsBoundingBox = false;

    // The folder (ending in '/') that holds "data/", "frames/", "models/" and "scan/".
    std::string DataRoot;

    // What is shown.
    bool ModelLoaded = false;
    bool ModelSaved = false;
    bool ModelFromKmf = false;
    bool LogoMode = false;
    bool RepaintEnabled = false; // the view paints; off before show and after close

    // Which tool window holds the view in its edit mode.
    bool AdjustToolOpen = false, SmoothToolOpen = false, SoftenToolOpen = false,
         DeleteToolOpen = false, DistanceMode = false, TextureToolOpen = false;
    bool AdjustPatchData = true; // the Adjustments window's "Patch Data" box

    // The two points of the distance measurement.
    bool FirstPointPicked = false, SecondPointPicked = false;

    // Capture requests the Graphics Capture window makes; the next paint carries them out.
    bool CaptureRequested = false, BatchCaptureOn = false, CaptureAsBitmap = false;
    int32_t CaptureFrameCounter = 0; // the number of the series' next frame
    int CaptureQuality = 90;         // JPEG quality of captured images
    QString SnapshotFileName;        // the single picture's file

    // The Adjust Texture window's settings, applied when the model texture is adjusted.
    int TextureAngle = 0; // radial position, 0 .. 360 degrees
    bool TextureRowsFlipped = false;
    bool TextureColumnsFlipped = false;
};

} // namespace builder
