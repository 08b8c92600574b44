/*
 * Draws the model's buffer objects while worker threads cull them. The triangle list is split into
 * batches of kBatchTriangles. Each worker claims the next unclaimed batch through the atomic
 * m_nextBatch, fills the batch's index list with the triangles that may cover a pixel centre, and
 * marks it ready under m_lock. The thread holding the OpenGL context waits for the batches in list
 * order and appends each one to the frame's element buffer before drawing it. PlanBatches must
 * reset the ready flags before StartCulling launches the workers, and Draw joins them before it
 * returns.
 */
#include "builder/app/CoveringModelDraw.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <system_error>
#include <thread>

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

#include "builder/app/gtOpenGLFunctionsPM.h"
#include "common/ParallelFor.h"
#include "geometry/PixelCoverage.h"

using namespace common;
using namespace geometry;

namespace builder {

namespace {

// Small enough that the first batch is ready soon after a frame starts, large enough that a
// draw call per batch costs nothing next to its triangles.
constexpr int32_t kBatchTriangles = 32768;

// Where the model lands in the current viewport: projection x modelview, as OpenGL holds them.
PixelMapping CurrentPixelMapping(int width, int height)
{
    // Read from the fixed-function matrix stacks in column-major order, as the mapping needs them.
    std::array<float, 16> projection{}, modelview{};
    glGetFloatv(GL_PROJECTION_MATRIX, projection.data());
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview.data());
    return MappingFromMatrices(projection, modelview, width, height);
}

} // namespace

void CoveringModelDraw::PlanBatches(int32_t triangles)
{
    // Rounds up; 70000 triangles gives 3 batches: [0,32768), [32768,65536), [65536,70000).
    const auto count =
        static_cast<std::size_t>((triangles + kBatchTriangles - 1) / kBatchTriangles);
    // Batches are rebuilt only when the count or the last end changes, so their reserved capacity
    // carries over between frames.
    if (m_batches.size() != count || (count > 0 && m_batches.back().end != triangles)) {
        m_batches.assign(count, Batch{});
        for (std::size_t k = 0; k < count; ++k) {
            Batch& batch = m_batches[k];
            batch.first = static_cast<int32_t>(k) * kBatchTriangles;
            batch.end = std::min(batch.first + kBatchTriangles, triangles);
            // Reserved once: culling a batch then never allocates (nor throws on a worker).
            batch.corners.reserve(static_cast<std::size_t>(batch.end - batch.first) * 3);
        }
    }
    // WaitFor relies on these flags, so they must be cleared before any worker starts.
    for (Batch& batch : m_batches)
        batch.ready = false;
}

void CoveringModelDraw::WaitFor(const Batch& batch)
{
    std::unique_lock<std::mutex> hold(m_lock);
    // The worker sets ready under the same mutex, so a notification cannot slip in between the
    // check and the wait.
    m_batchReady.wait(hold, [&] { return batch.ready; });
}

void CoveringModelDraw::CullBatches(const float* vertices, const PixelMapping& mapping)
{
    // The post-increment hands each batch to exactly one thread, in list order. A thread stops
    // once the counter passes the last batch.
    for (std::size_t k = m_nextBatch++; k < m_batches.size(); k = m_nextBatch++) {
        Batch& batch = m_batches[k];
        batch.corners.clear();
        AppendCoveringTriangles(vertices, batch.first, batch.end, mapping, batch.corners);
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            batch.ready = true;
        }
        m_batchReady.notify_all();
    }
}

std::vector<std::jthread> CoveringModelDraw::StartCulling(const float* vertices,
                                                          const PixelMapping& mapping)
{
    // Reset before any thread starts, because the workers read it first.
    m_nextBatch = 0;
    // One core stays free for this thread, which draws the batches as they become ready.
    const unsigned workerCount = std::max(1u, ResolveThreadCount(kAllCores) - 1);
    std::vector<std::jthread> workers;
    workers.reserve(workerCount);
    try {
        for (unsigned i = 0; i < workerCount; ++i)
            workers.emplace_back([this, vertices, &mapping] { CullBatches(vertices, mapping); });
    } catch (const std::system_error&) {
        // The workers that did start take every batch; without any this thread does.
    }
    // The culling then runs here to the end, so every batch is already ready when drawing waits.
    if (workers.empty())
        CullBatches(vertices, mapping);
    return workers;
}

int64_t CoveringModelDraw::DrawBatchesAsReady(QOpenGLExtraFunctions& f)
{
    // A byte offset into the element buffer: each batch's indices follow the previous ones.
    int64_t offset = 0;
    for (const Batch& batch : m_batches) {
        WaitFor(batch);
        const auto count = static_cast<GLsizei>(batch.corners.size());
        if (count == 0)
            continue;
        const auto bytes = static_cast<GLsizeiptr>(count * sizeof(uint32_t));
        f.glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(offset), bytes,
                          batch.corners.data());
        // Bounds the indices to the batch's vertices; for [32768,65536) that is 98304 to 196607.
        f.glDrawRangeElements(GL_TRIANGLES, static_cast<GLuint>(3 * batch.first),
                              static_cast<GLuint>(3 * batch.end - 1), count, GL_UNSIGNED_INT,
                              reinterpret_cast<const void*>(offset));
        offset += bytes;
    }
    // 12 bytes per triangle; for example 24000 bytes means 2000 triangles.
    return offset / static_cast<int64_t>(3 * sizeof(uint32_t));
}

bool CoveringModelDraw::Draw(const GLViewState& state)
{
    const int32_t triangles = state.VboTriangleCount;
    // Culling reads 9 floats per triangle (three corners of three coordinates), so a shorter copy
    // is refused.
    if (!state.VbosCreated || triangles <= 0 ||
        state.VertexCopy.size() < static_cast<std::size_t>(triangles) * 9)
        return false;
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (context == nullptr)
        return false;
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (viewport[2] <= 0 || viewport[3] <= 0)
        return false;
    const PixelMapping mapping = CurrentPixelMapping(viewport[2], viewport[3]);
    PlanBatches(triangles);
    // Joined when this function returns; by then every batch is culled and drawn.
    const std::vector<std::jthread> workers = StartCulling(state.VertexCopy.data(), mapping);

    QOpenGLExtraFunctions& f = *context->extraFunctions();
    // Made on the first draw with the current context and kept across frames.
    if (m_indexBuffer == 0)
        f.glGenBuffers(1, &m_indexBuffer);
    f.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    // A fresh store each frame: the renderer never waits for the last frame's draws.
    const int64_t bytes = int64_t{triangles} * 3 * static_cast<int64_t>(sizeof(uint32_t));
    // Sized for every triangle, so all batches fit even when nothing is culled.
    f.glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr,
                   GL_STREAM_DRAW);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // The indices in the batches refer to these three arrays.
    f.glBindBuffer(GL_ARRAY_BUFFER, state.BufferNames[0]);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    f.glBindBuffer(GL_ARRAY_BUFFER, state.BufferNames[1]);
    glNormalPointer(GL_FLOAT, 0, nullptr);
    f.glBindBuffer(GL_ARRAY_BUFFER, state.BufferNames[2]);
    glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
    // EndModelProgram gets back whatever UseModelProgram returned.
    const bool shaded = UseModelProgram(state);
    m_drawn = DrawBatchesAsReady(f);
    EndModelProgram(shaded);
    f.glBindBuffer(GL_ARRAY_BUFFER, 0);
    f.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    return true;
}

void CoveringModelDraw::Release()
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    // A buffer name can be deleted only with a context current; without one, the name is just
    // forgotten.
    if (m_indexBuffer != 0 && context != nullptr)
        context->extraFunctions()->glDeleteBuffers(1, &m_indexBuffer);
    m_indexBuffer = 0;
    m_batches.clear();
    m_drawn = 0;
}

} // namespace builder
