#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "builder/core/gtModelMeasuresPM.h"
#include "builder/core/rmResourceManagerPM.h"
#include "builder/view/gtViewState.h"

namespace builder {

// What the Render Settings window sets; the model scene reads it every frame.
struct RenderSettingsValues {
    bool TexturableWire = true;
    bool SingleShade = false;
    int PointSize = 1; // 1 .. 20
    int WireWidth = 1; // 1 .. 20

    bool operator==(const RenderSettingsValues&) const = default;
};

// What the View, Appearence and pop-up menus choose for the model scene; the menu commands change
// it and their check marks show it, the view reads it every frame.
struct ViewChoices {
    bool surface = true;
    bool wire = false;
    bool quads = false;
    bool points = false;
    bool textureHidden = true; // Hide Texture (a texture shows only once one is loaded)
    // Decal: the texture replaces the surface colour; Modulate: it tints it. Neither is marked
    // until a texture or a choice sets one; the model is then drawn and saved modulated.
    enum class TextureMode { Unchosen, Decal, Modulate } textureMode = TextureMode::Unchosen;
    bool rotateGuideShown = true;

    bool Decal() const { return textureMode == TextureMode::Decal; }

    bool operator==(const ViewChoices&) const = default;
};

// What the Delete Surfaces window sets for the brush.
struct DeleteBrushValues {
    int BrushSize = 2; // pick region side, 2 .. 32 pixels
    bool DeleteAllThrough = false;
    bool RebuildBrush = false;
    bool DisplayBoundingBox = false;
};

// The builder's shared state: the model, the view settings and the flags the main window and
// its tool windows both read and write. The builder's core (BuilderCore) owns it; each tool
// window gets it by reference and writes only the fields its own controls stand for. Whether a
// file holds the model's edits is the core's own record: an edit says so through
// BuilderCore::MarkModelEdited.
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
    bool ModelTextureLoaded = false; // a picture or the model file gave the model a texture
    bool ModelFromKmf = false;
    bool LogoMode = false;
    bool RepaintEnabled = false; // the view paints; off before show and after close
    ViewChoices view;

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
    std::string SnapshotFileName;    // the single picture's file

    // The model texture as the view shows it: 2048 x 2048 pixels (kModelTextureBufferSize) of
    // red, green and blue, row 0 first, empty until a texture was loaded. The texture commands
    // (TgtModelTexture) fill it, the view uploads it, and saves and exports write it.
    std::vector<uint8_t> TextureBuffer4;

    // The Adjust Texture window's settings, applied when the model texture is adjusted.
    int TextureAngle = 0; // radial position, 0 .. 360 degrees
    bool TextureRowsFlipped = false;
    bool TextureColumnsFlipped = false;
};

} // namespace builder
