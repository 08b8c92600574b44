#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "builder/core/gtModelMeasuresPM.h"
#include "builder/core/rmResourceManagerPM.h"
#include "builder/view/gtViewArithmetic.h"
#include "builder/view/gtViewState.h"
#include "shared/gtModelProgramPM.h"
#include "shared/gtViewGLPM.h"

namespace builder {

// The builder's OpenGL view: the view box with its zoom and pan, the viewport, light and
// material, the select buffer, the logo textures and the four ways of drawing the model
// (immediate, client arrays, one compiled display list, buffer objects).
//
// The arithmetic (view box, zoom, pan, viewport, pick region, select buffer size, which
// triangles are kept) lives in gtViewArithmetic, the box and viewport in geometry/ViewBox.h
// shared with the scanner; all of it free of OpenGL and tested without a window.
// Everything here needs the view's context current; the view makes it current before calling.

// Looks up an OpenGL entry point by name; null when the driver has none.
using GLProcLoader = std::function<void*(const char* name)>;

// Checks the OpenGL version and fetches the buffer-object entry points (core names from 1.5,
// else the ARB names when the extension is offered). True when all four were found. Below 1.1
// `versionWarning` receives the warning text.
bool InitVboEntryPoints(GLViewState& state, const GLProcLoader& loader,
                        std::string& versionWarning);

// True when `name` (upper case) occurs in the upper-cased extension string.
bool HasGLExtension(const std::string& name);

// The box into the projection matrix, identity into the modelview matrix; the viewport (shared
// with the scanner's preview, shared/gtViewGLPM.h).
using ::shared::ApplyViewBox;
using ::shared::ApplyViewport;
// The auto-rotation about the chosen axis (1 x, 2 y, 3 z).
void RotateAboutAxis(double angle, int32_t axis);

void CreateDisplayLists(GLViewState& state);
void DeleteDisplayLists(GLViewState& state);
void SetupLighting();
void SetupMaterial(const GLViewState& state);
void SetupBlending();
// Gloss: separate specular colour and Surface level 0.7; off: level 0.2 (the colour control
// stays). Both send the new specular colour.
void GlossOn(GLViewState& state, ColorSettingsRecord& colors);
void GlossOff(GLViewState& state, ColorSettingsRecord& colors);
void ApplySpecular(GLViewState& state, const ColorSettingsRecord& colors);

// Uploads an RGB picture to the bound 2D texture, nearest-filtered and clamped (shared with the
// scanner's preview).
using ::shared::UploadTextureRgb;

// Uploads the buffer of texture slot `slot` (1 to 5, see ModelTextureBuffers.h: a square of
// TextureSlotSize(slot) pixels) to the bound 2D texture with that slot's parameters: nearest
// filters and clamping for all; decal for slots 1 and 4, modulate for 2 and 3; slot 3 selects
// sphere-map coordinate generation without enabling it, slot 5 selects and enables it and leaves
// the texture environment as it is. False, with nothing uploaded, when the buffer is smaller
// than the slot's side or the driver's textures cannot be that large.
bool UploadTexture(int slot, const std::vector<uint8_t>& buffer);

// The array paths draw through a small shader program that lights every fragment with the
// light, material and texture state the fixed-function pipeline would use, both sides lit as
// with two-sided lighting. Two-sided lighting itself sends every triangle of the software
// renderer through its slow per-triangle path; lighting per fragment instead moves the work
// from the renderer's single vertex thread to its rasterizer threads. The normal of a triangle
// is the same at its three corners, so the picture is that of the fixed-function pipeline.
// CreateModelProgram returns false (ModelProgram stays 0, the pipeline draws) when the driver
// cannot build it; `log` receives the compiler's text then.
bool CreateModelProgram(GLViewState& state, std::string& log);
void DeleteModelProgram(GLViewState& state);
// Binds the model program with uniforms that mirror the fixed-function state now in force
// (lighting, separate specular colour, the texture environment); false when there is none.
bool UseModelProgram(const GLViewState& state);
void EndModelProgram(bool used);

// The pieces of the above for other contexts that draw the model (shared with the scanner's
// preview, shared/gtModelProgramPM.h).
using ::shared::CurrentModelProgramSettings;
using ::shared::LinkModelProgram;
using ::shared::LinkProgram;
using ::shared::ModelProgramSettings;
using ::shared::UseProgramWith;

// The draw paths. Each walks the triangles up to the end mark.
void BuildVertexArrays(GLViewState& state, const ResourceStore& store,
                       const IsolationLimits& limits);
void DrawVertexArrays(const GLViewState& state);
void ReleaseVertexArrays(GLViewState& state);
void BuildVbos(GLViewState& state, const ResourceStore& store, const IsolationLimits& limits);
void DrawVbos(const GLViewState& state);
// Only triangles [first, first + count) of the buffers.
void DrawVbosRange(const GLViewState& state, int32_t first, int32_t count);
void DeleteVbos(GLViewState& state);
void ReleaseVboArrays(GLViewState& state);

// Immediate drawing (with ToolActive or ImmediateMode): every triangle inside the isolation
// box, each under its index as selection name; hidden ones transparent and culled when
// back-facing. Otherwise compiles the visible triangles into ModelList.
void DrawOrCompileModel(GLViewState& state, const ResourceStore& store,
                        const IsolationLimits& limits);

// Only the immediate drawing, every triangle named; the selection pass uses it.
void DrawModelImmediate(const ResourceStore& store, const IsolationLimits& limits,
                        const ColorEntity& surface);

void CallModelList(const GLViewState& state);

void DrawWireOverlay(const ResourceStore& store);
void DrawPointOverlay(const ResourceStore& store);
void DrawLineOverlay(const ResourceStore& store);
void DrawBoundingBox(const ModelMeasures& measures);
// Draws the segment between corner 0 of the two triangles and returns its length.
double DrawDistanceLine(const ResourceStore& store, int32_t first, int32_t second);

} // namespace builder
