#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "builder/app/gtViewArithmetic.h"
#include "scanner/acquisition/msrRecordMapsPM.h"

namespace scanner {

// The scanner's OpenGL preview state and routines: a smaller variant of the builder's unit. The
// preview draws one compiled display list of untextured triangles; the logo scene draws three
// textures. The arithmetic (view box, zoom, pan, viewport, centring, fitting) lives in
// builder/app/gtViewArithmetic.h and scanner/preview/msrPreviewModelPM.h, free of OpenGL.
// Every routine here needs the view's context current.

// What the preview keeps between frames.
struct PreviewGLState {
    builder::ViewBox box;
    builder::ViewportRect viewport;
    int32_t PanLastX = 0, PanLastY = 0;

    // The first of three consecutive lists; the third holds the preview model. 0: none.
    uint32_t DisplayListBase = 0;
    bool ModelListCompiled = false;

    // The logo pictures "ltxbw", "ltxc" and "lbs".
    std::array<uint32_t, 3> LogoTextureNames{};
    bool LogoTexturesLoaded = false;
};

// Light model ambient (1, 1, 1, 1), then light 0 as the builder's: directional from (0, 0, 400).
void SetupLighting();
// Colour material; front specular (0.1, 0.1, 0.1, 1), shininess 28, front ambient and diffuse
// (1, 1, 1, 1), two-sided lighting. The shading model is left as it is.
void SetupMaterial();
// The blend function, then blending and point, line and polygon smoothing on.
void SetupBlending();

// Three consecutive display lists from one call.
void CreateDisplayLists(PreviewGLState& state);
void DeleteDisplayLists(PreviewGLState& state);

// Uploads logo buffer `slot` (1 to 3, 1024 x 1024 RGB) to the bound texture: unpack alignment 1,
// clamped, nearest; decal for slot 1, modulate for slots 2 and 3. False, with nothing uploaded,
// for a buffer of another size or a driver whose textures cannot be that large.
bool UploadTexture(int slot, const std::vector<uint8_t>& buffer);

// Deletes the three lists, creates three new ones and compiles every triangle of the preview
// before its end entry into the third: the normal, then the three corners. No colour and no
// texture coordinates; the scene sets the colour. Returns true.
bool CompileModelList(PreviewGLState& state, const ScannerStore& store);
// Draws the third list when it holds the model.
void CallModelList(const PreviewGLState& state);

} // namespace scanner
