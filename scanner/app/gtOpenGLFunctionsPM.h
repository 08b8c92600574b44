#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "geometry/PixelCoverage.h"
#include "geometry/ViewBox.h"
#include "scanner/acquisition/compute/msrRecordMapsPM.h"

namespace scanner {

// The scanner's OpenGL preview state and routines: a smaller variant of the builder's unit. The
// preview draws one compiled display list of untextured triangles; the logo scene draws three
// textures. The arithmetic (view box, zoom, pan, viewport, centring, fitting) lives in
// geometry/ViewBox.h and scanner/preview/msrPreviewModelPM.h, free of OpenGL.
// Every routine here needs the view's context current.

// From this many triangles on, the preview is drawn from buffer objects through the triangles
// that may cover a pixel centre (geometry/PixelCoverage.h). A software renderer sets up every
// triangle on one thread; a scan of a million points has two million triangles, most smaller
// than a pixel and covering no pixel centre, and drawing them all from the list takes several
// times the 100 ms a frame may take. Leaving out those that draw nothing, and those surely
// hidden behind others (about half of the rest for a turning scan), gives the same picture.
inline constexpr int32_t kCoveringDrawTriangles = 200000;

// What the preview keeps between frames.
struct PreviewGLState {
    geometry::ViewBox box;
    geometry::ViewportRect viewport;
    int32_t PanLastX = 0, PanLastY = 0;

    // The first of three consecutive lists; the third holds the preview model. 0: none.
    uint32_t DisplayListBase = 0;
    bool ModelListCompiled = false;

    // A large preview is held in buffer objects instead of the list (see CompileModelList):
    // vertices and normals, 9 floats a triangle each.
    std::array<uint32_t, 2> BufferNames{};
    int32_t BufferTriangles = 0;
    std::vector<float> VertexCopy; // the vertex floats, for finding the covering triangles
    int64_t TrianglesDrawn = 0;    // by the last covering draw
    int32_t CoveringDrawMinTriangles = kCoveringDrawTriangles;
    // The covering draw also leaves out the triangles hidden behind others, found from the
    // depths the model surely writes (kept here between frames: a picture-sized buffer).
    bool LeaveOutHiddenTriangles = true;
    geometry::NearestDepths Depths;
    // The program that lights the buffer objects' fragments (shared/gtModelProgramPM.h); 0: the
    // fixed-function pipeline draws them.
    uint32_t ModelProgram = 0;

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
// texture coordinates; the scene sets the colour. A preview of CoveringDrawMinTriangles or more
// goes into buffer objects instead, the same corners and normals as floats, and the list stays
// empty. Returns true.
bool CompileModelList(PreviewGLState& state, const ScannerStore& store);
// Draws the model: the third list, or the buffer objects. Filled polygons are drawn through the
// triangles that may cover a pixel centre and are not hidden behind others, found on every core;
// `wire` draws every triangle, as lines can colour pixels whose centre no triangle covers.
void CallModelList(PreviewGLState& state, bool wire);
// Frees the buffer objects (the context must be current).
void DeleteModelBuffers(PreviewGLState& state);
// Links the model program into ModelProgram (stays 0 when the driver cannot) and deletes it.
void CreateModelProgram(PreviewGLState& state);
void DeleteModelProgram(PreviewGLState& state);

} // namespace scanner
