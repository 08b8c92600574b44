#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class QOpenGLExtraFunctions;

namespace geometry {
struct PixelMapping;
}

namespace builder {

struct GLViewState;

// Draws the buffer-object model through index lists that hold only the triangles which may
// cover a pixel centre (geometry/PixelCoverage.h).
//
// A software renderer runs the geometry of a draw (vertex work, triangle set-up and binning) on
// one thread, at about 100 ns a triangle. Most triangles of a model of a million triangles seen
// whole are smaller than a pixel and contain no pixel centre, so the renderer would set them up
// and bin them only to draw nothing. Finding them needs no OpenGL: worker threads project the
// corners from the view's copy of the vertex floats (GLViewState::VertexCopy), batch after batch
// in list order, while the view's context draws each batch as soon as it is ready. Triangles keep
// their order, so the picture is the one drawing every triangle gives.
class CoveringModelDraw {
public:
    CoveringModelDraw() = default;
    CoveringModelDraw(const CoveringModelDraw&) = delete;
    CoveringModelDraw& operator=(const CoveringModelDraw&) = delete;

    // Draws `state`'s buffer objects as DrawVbos would, with the matrices, viewport and the rest
    // of the state now in force in the current context. False, with nothing drawn, without
    // buffers or without a vertex copy that matches them: the caller then uses DrawVbos.
    bool Draw(const GLViewState& state);

    // Frees the index buffer; call with the context that drew current (safe when none exists).
    void Release();

    // Triangles handed to the renderer by the last Draw.
    int64_t TrianglesDrawn() const { return m_drawn; }

private:
    struct Batch {
        int32_t first = 0, end = 0;
        std::vector<uint32_t> corners; // capacity for every triangle of the batch
        bool ready = false;
    };

    void PlanBatches(int32_t triangles);
    // Run by each worker: culls the next batch in list order until none is left.
    void CullBatches(const float* vertices, const geometry::PixelMapping& mapping);
    std::vector<std::jthread> StartCulling(const float* vertices,
                                           const geometry::PixelMapping& mapping);
    void WaitFor(const Batch& batch);
    // Uploads and draws each batch in order as soon as it is culled; the triangles drawn.
    int64_t DrawBatchesAsReady(QOpenGLExtraFunctions& f);

    std::vector<Batch> m_batches;
    std::atomic<std::size_t> m_nextBatch{0};
    std::mutex m_lock;
    std::condition_variable m_batchReady;
    uint32_t m_indexBuffer = 0;
    int64_t m_drawn = 0;
};

} // namespace builder
