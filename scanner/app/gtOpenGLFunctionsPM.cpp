#include "scanner/app/gtOpenGLFunctionsPM.h"

#include <GL/gl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include "common/ParallelFor.h"
#include "geometry/PixelCoverage.h"
#include "scanner/preview/msrPreviewModelPM.h"
#include "shared/gtModelProgramPM.h"
#include "shared/gtViewGLPM.h"

using namespace common;
using namespace geometry;

namespace scanner {

void SetupLighting()
{
    const GLfloat ambient[4] = {1, 1, 1, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    shared::SetupDirectionalLight();
}

void SetupMaterial()
{
    const GLfloat specular[4] = {0.1f, 0.1f, 0.1f, 1};
    const GLfloat white[4] = {1, 1, 1, 1};
    glEnable(GL_COLOR_MATERIAL);
    // Both sides take the drawing colour: the preview's reversed depth range shows the far side
    // of the model, whose triangles face away, and a front-only colour left them in the default
    // back material, a flat white.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT, GL_SHININESS, 28);
    glMaterialfv(GL_FRONT, GL_AMBIENT, white);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, white);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
}

void SetupBlending()
{
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_POLYGON_SMOOTH);
}

void CreateDisplayLists(PreviewGLState& state)
{
    state.DisplayListBase = glGenLists(3);
    state.ModelListCompiled = false;
}

void DeleteDisplayLists(PreviewGLState& state)
{
    if (state.DisplayListBase != 0)
        glDeleteLists(state.DisplayListBase, 3);
    state.DisplayListBase = 0;
    state.ModelListCompiled = false;
}

bool UploadTexture(int slot, const std::vector<uint8_t>& buffer)
{
    constexpr auto bytes = static_cast<std::size_t>(kLogoBufferSide) * kLogoBufferSide * 3;
    if (slot < 1 || slot > kLogoSlotCount || buffer.size() != bytes)
        return false;
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    if (largest < kLogoBufferSide)
        return false;
    shared::UploadTextureRgb(buffer, kLogoBufferSide, kLogoBufferSide,
                             slot == 1 ? GL_DECAL : GL_MODULATE);
    return true;
}

namespace {

QOpenGLFunctions* CurrentFunctions()
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context != nullptr ? context->functions() : nullptr;
}

// Where model coordinates land in the current viewport: projection x modelview.
PixelMapping CurrentPixelMapping()
{
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    std::array<float, 16> projection{}, modelview{};
    glGetFloatv(GL_PROJECTION_MATRIX, projection.data());
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview.data());
    return MappingFromMatrices(projection, modelview, viewport[2], viewport[3]);
}

// The corners and the normal (once per corner) of every triangle as floats, filled on every
// core, and uploaded into two buffer objects.
void BuildModelBuffers(PreviewGLState& state, const ScannerStore& store, int32_t triangles)
{
    QOpenGLFunctions* f = CurrentFunctions();
    if (f == nullptr)
        return;
    const auto floats = static_cast<std::size_t>(triangles) * 9;
    std::vector<float>(floats).swap(state.VertexCopy);
    std::vector<float> normals(floats);
    ParallelFor(triangles, kAllCores, [&](int64_t begin, int64_t end) {
        for (auto t = static_cast<std::size_t>(begin); t < static_cast<std::size_t>(end); ++t) {
            const PreviewTriangle& p = store.PreviewTriangles[t];
            const PreviewVector* corners[3] = {&p.Vertex1, &p.Vertex2, &p.Vertex3};
            for (std::size_t k = 0; k < 3; ++k) {
                float* v = state.VertexCopy.data() + 9 * t + 3 * k;
                v[0] = static_cast<float>(corners[k]->X);
                v[1] = static_cast<float>(corners[k]->Y);
                v[2] = static_cast<float>(corners[k]->Z);
                float* n = normals.data() + 9 * t + 3 * k;
                n[0] = static_cast<float>(p.Normal.X);
                n[1] = static_cast<float>(p.Normal.Y);
                n[2] = static_cast<float>(p.Normal.Z);
            }
        }
    });
    f->glGenBuffers(2, state.BufferNames.data());
    const auto bytes = static_cast<GLsizeiptr>(floats * sizeof(float));
    f->glBindBuffer(GL_ARRAY_BUFFER, state.BufferNames[0]);
    f->glBufferData(GL_ARRAY_BUFFER, bytes, state.VertexCopy.data(), GL_STATIC_DRAW);
    f->glBindBuffer(GL_ARRAY_BUFFER, state.BufferNames[1]);
    f->glBufferData(GL_ARRAY_BUFFER, bytes, normals.data(), GL_STATIC_DRAW);
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
    state.BufferTriangles = triangles;
}

// True when leaving out triangles hidden behind others changes no pixel under the current
// state: depth test "less" (or "less or equal") writing depths from near to far, no blending.
bool DepthHidesTriangles()
{
    GLint function = 0;
    GLboolean writes = GL_FALSE;
    std::array<GLfloat, 2> range{};
    glGetIntegerv(GL_DEPTH_FUNC, &function);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
    glGetFloatv(GL_DEPTH_RANGE, range.data());
    return glIsEnabled(GL_DEPTH_TEST) == GL_TRUE && glIsEnabled(GL_BLEND) == GL_FALSE &&
           writes == GL_TRUE && (function == GL_LESS || function == GL_LEQUAL) &&
           range[0] < range[1];
}

// Records the depths the model surely writes into state.Depths, on every core. False when
// hidden triangles cannot be left out.
bool RecordModelDepths(PreviewGLState& state, const PixelMapping& mapping)
{
    if (!state.LeaveOutHiddenTriangles || !DepthHidesTriangles())
        return false;
    GLint subpixelBits = 4;
    glGetIntegerv(GL_SUBPIXEL_BITS, &subpixelBits);
    state.Depths.cornerSnap = std::ldexp(1.0, -std::clamp(subpixelBits, 4, 16));
    ClearNearestDepths(mapping, state.Depths);
    ParallelFor(state.BufferTriangles, kAllCores, [&](int64_t begin, int64_t end) {
        RecordNearestDepths(state.VertexCopy.data(), static_cast<int32_t>(begin),
                            static_cast<int32_t>(end), mapping, state.Depths);
    });
    return true;
}

// Small enough that the first batch is ready soon after a frame starts, large enough that a
// draw call per batch costs nothing next to its triangles.
constexpr int32_t kBatchTriangles = 32768;

// Draws the triangles that may cover a pixel centre, in list order. Worker threads find them
// batch after batch while this thread draws each batch as soon as it is ready, so the search
// runs beside the renderer's own triangle set-up. Returns the triangles drawn.
int64_t DrawCoveringBatches(PreviewGLState& state)
{
    const PixelMapping mapping = CurrentPixelMapping();
    const NearestDepths* depths = RecordModelDepths(state, mapping) ? &state.Depths : nullptr;
    const int32_t triangles = state.BufferTriangles;
    const int32_t batches = (triangles + kBatchTriangles - 1) / kBatchTriangles;
    std::vector<std::vector<uint32_t>> corners(static_cast<std::size_t>(batches));
    // Room for every triangle of a batch: the workers never allocate.
    for (auto& batch : corners)
        batch.reserve(static_cast<std::size_t>(kBatchTriangles) * 3);
    std::vector<char> ready(static_cast<std::size_t>(batches), 0);
    std::atomic<int32_t> next{0};
    std::mutex lock;
    std::condition_variable batchReady;
    auto cull = [&] {
        for (int32_t b = next++; b < batches; b = next++) {
            const int32_t first = b * kBatchTriangles;
            const int32_t end = std::min(triangles, first + kBatchTriangles);
            auto& batch = corners[static_cast<std::size_t>(b)];
            AppendCoveringTriangles(state.VertexCopy.data(), first, end, mapping, batch, depths);
            {
                const std::lock_guard<std::mutex> hold(lock);
                ready[static_cast<std::size_t>(b)] = 1;
            }
            batchReady.notify_all();
        }
    };
    const unsigned helpers = std::max(ResolveThreadCount(kAllCores), 2u) - 1;
    int64_t drawn = 0;
    {
        std::vector<std::jthread> workers;
        for (unsigned k = 0; k < helpers; ++k)
            workers.emplace_back(cull);
        for (int32_t b = 0; b < batches; ++b) {
            {
                std::unique_lock<std::mutex> hold(lock);
                batchReady.wait(hold, [&] { return ready[static_cast<std::size_t>(b)] != 0; });
            }
            const auto& batch = corners[static_cast<std::size_t>(b)];
            if (!batch.empty())
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.size()), GL_UNSIGNED_INT,
                               batch.data());
            drawn += static_cast<int64_t>(batch.size() / 3);
        }
    } // the workers are done and joined here
    return drawn;
}

void DrawModelBuffers(PreviewGLState& state, bool wire)
{
    QOpenGLFunctions* f = CurrentFunctions();
    if (f == nullptr || state.BufferTriangles <= 0)
        return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    f->glBindBuffer(GL_ARRAY_BUFFER, state.BufferNames[0]);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    f->glBindBuffer(GL_ARRAY_BUFFER, state.BufferNames[1]);
    glNormalPointer(GL_FLOAT, 0, nullptr);
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (state.ModelProgram != 0)
        shared::UseProgramWith(state.ModelProgram, shared::CurrentModelProgramSettings());
    if (wire) {
        glDrawArrays(GL_TRIANGLES, 0, 3 * state.BufferTriangles);
        state.TrianglesDrawn = state.BufferTriangles;
    } else {
        state.TrianglesDrawn = DrawCoveringBatches(state);
    }
    if (state.ModelProgram != 0)
        f->glUseProgram(0);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
}

} // namespace

void DeleteModelBuffers(PreviewGLState& state)
{
    QOpenGLFunctions* f = CurrentFunctions();
    if (f != nullptr && state.BufferNames[0] != 0)
        f->glDeleteBuffers(2, state.BufferNames.data());
    state.BufferNames = {};
    state.BufferTriangles = 0;
    std::vector<float>().swap(state.VertexCopy);
}

void CreateModelProgram(PreviewGLState& state)
{
    DeleteModelProgram(state);
    std::string log;
    // Without the program the fixed-function pipeline draws the same picture, only slower.
    state.ModelProgram = shared::LinkModelProgram(log);
}

void DeleteModelProgram(PreviewGLState& state)
{
    QOpenGLFunctions* f = CurrentFunctions();
    if (f != nullptr && state.ModelProgram != 0)
        f->glDeleteProgram(state.ModelProgram);
    state.ModelProgram = 0;
}

bool CompileModelList(PreviewGLState& state, const ScannerStore& store)
{
    DeleteDisplayLists(state);
    DeleteModelBuffers(state);
    CreateDisplayLists(state);
    if (state.DisplayListBase == 0)
        return true;
    const int32_t triangles = CountPreviewTriangles(store);
    if (triangles >= state.CoveringDrawMinTriangles) {
        BuildModelBuffers(state, store, triangles);
        return true;
    }
    glNewList(state.DisplayListBase + 2, GL_COMPILE);
    glBegin(GL_TRIANGLES);
    for (const PreviewTriangle& t : store.PreviewTriangles) {
        if (IsPreviewEnd(t))
            break;
        glNormal3d(t.Normal.X, t.Normal.Y, t.Normal.Z);
        glVertex3d(t.Vertex1.X, t.Vertex1.Y, t.Vertex1.Z);
        glVertex3d(t.Vertex2.X, t.Vertex2.Y, t.Vertex2.Z);
        glVertex3d(t.Vertex3.X, t.Vertex3.Y, t.Vertex3.Z);
    }
    glEnd();
    glEndList();
    state.ModelListCompiled = true;
    return true;
}

void CallModelList(PreviewGLState& state, bool wire)
{
    if (state.BufferTriangles > 0)
        DrawModelBuffers(state, wire);
    else if (state.DisplayListBase != 0 && state.ModelListCompiled)
        glCallList(state.DisplayListBase + 2);
}

} // namespace scanner
