#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QOffscreenSurface;
class QOpenGLContext;

namespace builder {

struct GLViewState;

// Draws the buffer-object model in slices on several OpenGL contexts at once and composites
// the slices by depth into the view.
//
// A software renderer runs the geometry of one draw (vertex work, triangle set-up and binning)
// on a single thread, at about 100 ns a triangle, so a model of a million triangles cannot turn
// faster than about ten frames a second from one context. Each worker here has a context of its
// own that shares the view's buffers and textures; it draws its share of the triangles with the
// view's matrices, light, material and colour into its own colour and depth textures. The view
// then draws one rectangle that takes, for every pixel, the colour of the nearest slice and
// writes its depth, so later drawing is hidden by the model as before. Slices are taken in
// triangle order and a tie goes to the earlier slice, as it does in one draw.
//
// With the view's copy of the vertex floats (GLViewState::VertexCopy), a worker first leaves
// out the triangles of its share that cover no pixel centre (geometry/PixelCoverage.h) and draws
// the rest through an index list of its own: most triangles of a large model seen whole are smaller
// than a pixel, and the renderer would set up and bin them only to draw nothing.
class ParallelModelDrawer {
public:
    ParallelModelDrawer();
    ~ParallelModelDrawer();
    ParallelModelDrawer(const ParallelModelDrawer&) = delete;
    ParallelModelDrawer& operator=(const ParallelModelDrawer&) = delete;

    // Splits the model into `slices` (2 to 8), one worker each, on contexts that share
    // `viewContext`. Call on the user-interface
    // thread with `viewContext` current. False, with nothing left running, when the platform
    // cannot draw from other threads or a context, surface or program cannot be made.
    bool Start(QOpenGLContext& viewContext, int slices);

    // Ends the workers and frees what they made. Call with the view's context current (the
    // compositing program belongs to it); safe to call when not running.
    void Stop();

    bool Running() const { return !m_workers.empty(); }

    // Draws the model of `state`'s buffer objects as DrawVbos would, split over the workers,
    // into the framebuffer bound in the current (view) context, over the current viewport.
    // Uses the model program (its uniforms are set here from the view's state); false, with
    // nothing drawn, when not running or without the program: the caller then uses DrawVbos.
    bool Draw(const GLViewState& state);

    // How many triangles the workers handed to the renderer in the last Draw (those of no
    // pixel left out).
    int64_t TrianglesDrawn() const;

private:
    struct FrameState;
    struct Worker;

    void WorkerLoop(Worker& worker);
    // In the worker's context: its colour and depth textures at the frame's size, the view's
    // state, and its share of the triangles.
    static void PrepareTargets(Worker& worker, const FrameState& frame);
    static void ApplyFrameState(const Worker& worker, const FrameState& frame);
    static void DrawSlice(Worker& worker, const FrameState& frame);
    void Composite(int width, int height, int originX, int originY,
                   const std::array<float, 4>& area);

    std::vector<std::unique_ptr<Worker>> m_workers;
    std::unique_ptr<FrameState> m_frame;
    std::mutex m_lock;
    std::condition_variable m_changed;
    uint64_t m_generation = 0; // counts the frames handed out
    int m_pending = 0;         // workers still drawing the current frame
    bool m_stopping = false;
    uint32_t m_compositeProgram = 0;
};

} // namespace builder
