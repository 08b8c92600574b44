#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "builder/view/gtViewArithmetic.h"

namespace builder {

// What the builder's OpenGL view keeps between frames, as plain data free of Qt and OpenGL so
// the builder's shared state can hold it; the routines of gtOpenGLFunctionsPM change it.

// Which structure draws the model. Display list is the state with all three flags false.
struct RenderModeFlags {
    bool ImmediateMode = true;
    bool VertexArrayMode = false;
    bool VboMode = false;

    bool operator==(const RenderModeFlags&) const = default;
};

// Everything the view keeps between frames. Plain data; the routines below change it.
struct GLViewState {
    ViewBox box;
    ViewportRect viewport;
    double devicePixelRatio = 1.0;
    int32_t PanLastX = 0, PanLastY = 0;
    int32_t ArcballRadius = 0;

    uint32_t DisplayListBase = 0; // the first of four consecutive lists is ModelList
    bool DisplayListsCreated = false;
    bool ModelListCompiled = false;

    std::array<uint32_t, 4> TextureNames{}; // logo b/w, logo colour, logo base, model texture
    bool TextureNamesCreated = false;

    bool GlossEnabled = false;
    bool ToolActive = false;
    std::array<float, 4> MaterialAmbient{1, 1, 1, 1};
    std::array<float, 4> MaterialDiffuse{1, 1, 1, 1};
    std::array<float, 4> MaterialSpecular{0.1f, 0.1f, 0.1f, 1};
    float MaterialShininess = 24;

    std::vector<uint32_t> SelectBuffer = std::vector<uint32_t>(kInitialSelectBufferEntries, 0);
    int32_t SelectHits = 0;

    RenderModeFlags mode;
    bool VboSupported = false;
    bool VertexArraysSupported = false;

    // Client-array path.
    std::vector<float> ArrayVertices, ArrayNormals, ArrayTexCoords;
    int32_t ArrayTriangleCount = 0;
    bool VertexArraysBuilt = false;

    // Buffer-object path.
    std::array<uint32_t, 3> BufferNames{}; // vertices, normals, texture coordinates
    int32_t VboTriangleCount = 0;
    ModelBox VboBox; // round everything the buffers draw
    // With KeepVertexCopy set, BuildVbos keeps the vertex floats in VertexCopy as well (the
    // covering draw looks there for triangles that cover no pixel centre).
    bool KeepVertexCopy = false;
    std::vector<float> VertexCopy;
    bool VbosCreated = false;
    bool StagingArraysAllocated = false;

    // The program that shades the array paths (0: none, the fixed-function pipeline draws).
    uint32_t ModelProgram = 0;

    // Buffer-object entry points, fetched by InitVboEntryPoints.
    void* BindBuffer = nullptr;
    void* BufferData = nullptr;
    void* GenBuffers = nullptr;
    void* DeleteBuffers = nullptr;
    // Optional: with them BuildVbos writes straight into the buffers instead of a staging copy.
    void* MapBuffer = nullptr;
    void* UnmapBuffer = nullptr;
};

} // namespace builder
