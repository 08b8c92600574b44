#include "builder/app/ParallelModelDraw.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <string>
#include <system_error>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QThread>

#include "builder/app/gtOpenGLFunctionsPM.h"
#include "geometry/PixelCoverage.h"

using namespace geometry;

namespace builder {

namespace {

constexpr int kMostSlices = 8;

// The compositing pass: for every pixel of the viewport, the colour and depth of the nearest
// slice; pixels no slice drew keep what is there. The strict comparison gives ties to the
// earlier slice.
constexpr const char* kCompositeVertexShader = R"(#version 120
void main()
{
    gl_Position = gl_Vertex;
}
)";

std::string CompositeFragmentShader(int workers)
{
    std::string source = "#version 120\nuniform vec2 origin;\nuniform vec2 size;\n";
    for (int i = 0; i < workers; ++i) {
        const std::string n = std::to_string(i);
        source += "uniform sampler2D colour" + n + ";\nuniform sampler2D depth" + n + ";\n";
    }
    source += "void main()\n{\n    vec2 at = (gl_FragCoord.xy - origin) / size;\n"
              "    float nearest = 1.0;\n    vec4 colour = vec4(0.0);\n    float d;\n";
    for (int i = 0; i < workers; ++i) {
        const std::string n = std::to_string(i);
        source += "    d = texture2D(depth" + n +
                  ", at).r;\n    if (d < nearest) { nearest = d; colour = texture2D(colour" + n +
                  ", at); }\n";
    }
    source += "    if (nearest >= 1.0)\n        discard;\n    gl_FragColor = colour;\n    "
              "gl_FragDepth = nearest;\n}\n";
    return source;
}

using Vec4 = std::array<float, 4>;

Vec4 LightValue(GLenum name)
{
    Vec4 v{};
    glGetLightfv(GL_LIGHT0, name, v.data());
    return v;
}

Vec4 MaterialValue(GLenum face, GLenum name)
{
    Vec4 v{};
    glGetMaterialfv(face, name, v.data());
    return v;
}

// Where slice `slice` of `slices` starts among `triangles` triangles in list order.
int32_t SliceStart(int32_t triangles, int slice, int slices)
{
    return static_cast<int32_t>(int64_t{triangles} * slice / slices);
}

// The part of the viewport, in normalized device coordinates (left, bottom, right, top), that
// the model's box covers under the frame's matrices, two pixels wider all round and clipped to
// the viewport: the compositing pass need not look at pixels no slice can have drawn. Empty
// (left >= right) for an empty box.
std::array<float, 4> ScreenArea(const ModelBox& box, const std::array<float, 16>& projection,
                                const std::array<float, 16>& modelview, int width, int height)
{
    if (box.empty)
        return {0, 0, 0, 0};
    // Column-major 4 x 4 matrices, as OpenGL hands them out.
    auto transform = [](const std::array<float, 16>& m, const std::array<double, 4>& v) {
        std::array<double, 4> out{};
        for (std::size_t row = 0; row < 4; ++row)
            for (std::size_t col = 0; col < 4; ++col)
                out[row] += m[col * 4 + row] * v[col];
        return out;
    };
    double left = 1, bottom = 1, right = -1, top = -1;
    for (int corner = 0; corner < 8; ++corner) {
        const std::array<double, 4> point{(corner & 1) != 0 ? box.high[0] : box.low[0],
                                          (corner & 2) != 0 ? box.high[1] : box.low[1],
                                          (corner & 4) != 0 ? box.high[2] : box.low[2], 1.0};
        const std::array<double, 4> clip = transform(projection, transform(modelview, point));
        if (clip[3] <= 0)
            return {-1, -1, 1, 1}; // behind a perspective eye: take the whole viewport
        left = std::min(left, clip[0] / clip[3]);
        right = std::max(right, clip[0] / clip[3]);
        bottom = std::min(bottom, clip[1] / clip[3]);
        top = std::max(top, clip[1] / clip[3]);
    }
    const double padX = 4.0 / std::max(width, 1);
    const double padY = 4.0 / std::max(height, 1);
    return {static_cast<float>(std::max(left - padX, -1.0)),
            static_cast<float>(std::max(bottom - padY, -1.0)),
            static_cast<float>(std::min(right + padX, 1.0)),
            static_cast<float>(std::min(top + padY, 1.0))};
}

QOpenGLExtraFunctions& Functions()
{
    return *QOpenGLContext::currentContext()->extraFunctions();
}

} // namespace

// What a worker needs to draw its slice exactly as the view would draw the whole model.
struct ParallelModelDrawer::FrameState {
    std::array<float, 16> projection{}, modelview{};
    Vec4 lightPosition{}, lightAmbient{}, lightDiffuse{}, lightSpecular{}, sceneAmbient{};
    Vec4 frontSpecular{}, frontEmission{}, backAmbient{}, backDiffuse{}, backSpecular{},
        backEmission{};
    float frontShininess = 0, backShininess = 0;
    Vec4 colour{};
    GLint depthFunction = GL_LESS;
    GLint frontFace = GL_CCW;
    ModelProgramSettings program;
    GLuint texture = 0;
    std::array<GLuint, 3> buffers{};
    int32_t triangles = 0;
    int width = 0, height = 0;
    // The vertex floats of the buffers when the view keeps a copy: then each worker draws only
    // the triangles of its share that may cover a pixel centre.
    const float* vertices = nullptr;
    PixelMapping pixels;
};

struct ParallelModelDrawer::Worker {
    int slice = 0;
    // Both made and ended on the user-interface thread; the worker only makes the context
    // current (see Start).
    std::unique_ptr<QOffscreenSurface> surface;
    std::unique_ptr<QOpenGLContext> context;
    std::thread thread;
    bool started = false; // the context is made (or failed)
    bool usable = false;
    uint64_t seen = 0; // the last frame drawn
    int slices = 2;
    // Made and owned by the worker's context; the colour and depth textures are read by the view.
    GLuint program = 0, framebuffer = 0, colourTexture = 0, depthTexture = 0;
    int width = 0, height = 0;
    int64_t drawn = 0;                   // triangles of the last frame
    GLuint corners = 0;                  // element buffer: the triangles this frame draws
    std::vector<uint32_t> cornerIndices; // its contents, kept to spare an allocation a frame
};

ParallelModelDrawer::ParallelModelDrawer() : m_frame(std::make_unique<FrameState>()) {}

ParallelModelDrawer::~ParallelModelDrawer()
{
    // Without the view's context the compositing program is left to the context's end.
    m_compositeProgram = 0;
    Stop();
}

bool ParallelModelDrawer::Start(QOpenGLContext& viewContext, int slices)
{
    Stop();
    if (!QOpenGLContext::supportsThreadedOpenGL() || slices < 2)
        return false;
    slices = std::min(slices, kMostSlices);
    std::string log;
    m_compositeProgram =
        LinkProgram(kCompositeVertexShader, CompositeFragmentShader(slices).c_str(), log);
    if (m_compositeProgram == 0)
        return false;
    m_stopping = false;
    // Every context is made here, on the user-interface thread, one after the other. Mesa's
    // software renderer counts the contexts of a share group without a lock: contexts made at
    // once on several threads could lose a count, and the shared objects were then freed twice
    // when the last context ended (a crash at window close, now and then). The workers only make
    // their context current; Stop ends the contexts here again.
    for (int i = 0; i < slices; ++i) {
        auto worker = std::make_unique<Worker>();
        worker->slice = i;
        worker->slices = slices;
        worker->seen = m_generation; // frames of an earlier start are not this worker's
        worker->surface = std::make_unique<QOffscreenSurface>();
        worker->surface->setFormat(viewContext.format());
        worker->surface->create();
        worker->context = std::make_unique<QOpenGLContext>();
        worker->context->setFormat(viewContext.format());
        worker->context->setShareContext(&viewContext);
        const bool made = worker->context->create();
        // No thread owns the context until its worker takes it.
        worker->context->moveToThread(nullptr);
        m_workers.push_back(std::move(worker));
        if (!made) {
            Stop();
            return false;
        }
    }
    try {
        for (auto& worker : m_workers)
            worker->thread = std::thread([this, w = worker.get()] { WorkerLoop(*w); });
    } catch (const std::system_error&) {
        Stop(); // joins the threads that did start
        return false;
    }
    bool usable = true;
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_changed.wait(hold, [this] {
            return std::all_of(m_workers.begin(), m_workers.end(),
                               [](const auto& w) { return w->started; });
        });
        for (const auto& worker : m_workers)
            usable = usable && worker->usable;
    }
    if (!usable)
        Stop();
    return usable;
}

void ParallelModelDrawer::Stop()
{
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_stopping = true;
    }
    m_changed.notify_all();
    for (auto& worker : m_workers)
        if (worker->thread.joinable())
            worker->thread.join();
    m_workers.clear();
    if (m_compositeProgram != 0 && QOpenGLContext::currentContext() != nullptr)
        Functions().glDeleteProgram(m_compositeProgram);
    m_compositeProgram = 0;
}

void ParallelModelDrawer::WorkerLoop(Worker& worker)
{
    QOpenGLContext& context = *worker.context;
    context.moveToThread(QThread::currentThread());
    bool usable = context.makeCurrent(worker.surface.get());
    if (usable) {
        std::string log;
        worker.program = LinkModelProgram(log);
        usable = worker.program != 0;
    }
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        worker.started = true;
        worker.usable = usable;
    }
    m_changed.notify_all();
    if (!usable) {
        context.doneCurrent();
        context.moveToThread(nullptr);
        return;
    }

    QOpenGLExtraFunctions& f = Functions();
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(m_lock);
            m_changed.wait(hold, [&] { return m_stopping || m_generation != worker.seen; });
            if (m_stopping)
                break;
            worker.seen = m_generation;
        }
        const FrameState& frame = *m_frame; // unchanged until every worker has reported
        PrepareTargets(worker, frame);
        ApplyFrameState(worker, frame);
        DrawSlice(worker, frame);
        f.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // The view reads the textures as soon as it hears of this.
        glFinish();
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            --m_pending;
        }
        m_changed.notify_all();
    }

    if (worker.corners != 0)
        f.glDeleteBuffers(1, &worker.corners);
    if (worker.framebuffer != 0) {
        f.glDeleteFramebuffers(1, &worker.framebuffer);
        glDeleteTextures(1, &worker.colourTexture);
        glDeleteTextures(1, &worker.depthTexture);
    }
    f.glDeleteProgram(worker.program);
    context.doneCurrent();
    // Back to no thread, so that Stop can end the context on the user-interface thread.
    context.moveToThread(nullptr);
}

void ParallelModelDrawer::PrepareTargets(Worker& worker, const FrameState& frame)
{
    QOpenGLExtraFunctions& f = Functions();
    if (worker.width == frame.width && worker.height == frame.height)
        return;
    if (worker.framebuffer == 0) {
        f.glGenFramebuffers(1, &worker.framebuffer);
        glGenTextures(1, &worker.colourTexture);
        glGenTextures(1, &worker.depthTexture);
    }
    const std::pair<GLuint, std::array<GLenum, 3>> textures[] = {
        {worker.colourTexture, {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE}},
        {worker.depthTexture, {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT}}};
    for (const auto& [name, layout] : textures) {
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(layout[0]), frame.width, frame.height, 0,
                     layout[1], layout[2], nullptr);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    f.glBindFramebuffer(GL_FRAMEBUFFER, worker.framebuffer);
    f.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                             worker.colourTexture, 0);
    f.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D,
                             worker.depthTexture, 0);
    worker.width = frame.width;
    worker.height = frame.height;
}

void ParallelModelDrawer::ApplyFrameState(const Worker& worker, const FrameState& frame)
{
    QOpenGLExtraFunctions& f = Functions();
    f.glBindFramebuffer(GL_FRAMEBUFFER, worker.framebuffer);
    glViewport(0, 0, frame.width, frame.height);
    // Only the depth is cleared: the view reads a colour only where this frame's depth
    // says a triangle was drawn.
    glClearDepth(1.0);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(static_cast<GLenum>(frame.depthFunction));
    glFrontFace(static_cast<GLenum>(frame.frontFace));
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);

    // The light's position is kept as the view's context holds it, in eye coordinates.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glLightfv(GL_LIGHT0, GL_POSITION, frame.lightPosition.data());
    glLightfv(GL_LIGHT0, GL_AMBIENT, frame.lightAmbient.data());
    glLightfv(GL_LIGHT0, GL_DIFFUSE, frame.lightDiffuse.data());
    glLightfv(GL_LIGHT0, GL_SPECULAR, frame.lightSpecular.data());
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, frame.sceneAmbient.data());
    glDisable(GL_COLOR_MATERIAL);
    glMaterialfv(GL_FRONT, GL_SPECULAR, frame.frontSpecular.data());
    glMaterialfv(GL_FRONT, GL_EMISSION, frame.frontEmission.data());
    glMaterialf(GL_FRONT, GL_SHININESS, frame.frontShininess);
    glMaterialfv(GL_BACK, GL_AMBIENT, frame.backAmbient.data());
    glMaterialfv(GL_BACK, GL_DIFFUSE, frame.backDiffuse.data());
    glMaterialfv(GL_BACK, GL_SPECULAR, frame.backSpecular.data());
    glMaterialfv(GL_BACK, GL_EMISSION, frame.backEmission.data());
    glMaterialf(GL_BACK, GL_SHININESS, frame.backShininess);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(frame.projection.data());
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(frame.modelview.data());
    glColor4fv(frame.colour.data());
    f.glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, frame.program.texturing != 0 ? frame.texture : 0);
}

void ParallelModelDrawer::DrawSlice(Worker& worker, const FrameState& frame)
{
    QOpenGLExtraFunctions& f = Functions();
    // This worker's share of the triangles, in list order.
    const int32_t first = SliceStart(frame.triangles, worker.slice, worker.slices);
    const int32_t end = SliceStart(frame.triangles, worker.slice + 1, worker.slices);
    UseProgramWith(worker.program, frame.program);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    f.glBindBuffer(GL_ARRAY_BUFFER, frame.buffers[0]);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    f.glBindBuffer(GL_ARRAY_BUFFER, frame.buffers[1]);
    glNormalPointer(GL_FLOAT, 0, nullptr);
    f.glBindBuffer(GL_ARRAY_BUFFER, frame.buffers[2]);
    glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
    if (frame.vertices != nullptr && end > first) {
        worker.cornerIndices.clear();
        AppendCoveringTriangles(frame.vertices, first, end, frame.pixels, worker.cornerIndices);
        if (worker.corners == 0)
            f.glGenBuffers(1, &worker.corners);
        f.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, worker.corners);
        f.glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                       static_cast<GLsizeiptr>(worker.cornerIndices.size() * sizeof(uint32_t)),
                       worker.cornerIndices.data(), GL_STREAM_DRAW);
        if (!worker.cornerIndices.empty())
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(worker.cornerIndices.size()),
                           GL_UNSIGNED_INT, nullptr);
        f.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        worker.drawn = static_cast<int64_t>(worker.cornerIndices.size() / 3);
    } else {
        if (end > first)
            glDrawArrays(GL_TRIANGLES, 3 * first, 3 * (end - first));
        worker.drawn = std::max(end - first, 0);
    }
    f.glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    f.glUseProgram(0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

bool ParallelModelDrawer::Draw(const GLViewState& state)
{
    if (!Running() || state.ModelProgram == 0 || !state.VbosCreated)
        return false;
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (viewport[2] <= 0 || viewport[3] <= 0)
        return false;

    FrameState& frame = *m_frame;
    glGetFloatv(GL_PROJECTION_MATRIX, frame.projection.data());
    glGetFloatv(GL_MODELVIEW_MATRIX, frame.modelview.data());
    frame.lightPosition = LightValue(GL_POSITION);
    frame.lightAmbient = LightValue(GL_AMBIENT);
    frame.lightDiffuse = LightValue(GL_DIFFUSE);
    frame.lightSpecular = LightValue(GL_SPECULAR);
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, frame.sceneAmbient.data());
    frame.frontSpecular = MaterialValue(GL_FRONT, GL_SPECULAR);
    frame.frontEmission = MaterialValue(GL_FRONT, GL_EMISSION);
    frame.frontShininess = MaterialValue(GL_FRONT, GL_SHININESS)[0];
    frame.backAmbient = MaterialValue(GL_BACK, GL_AMBIENT);
    frame.backDiffuse = MaterialValue(GL_BACK, GL_DIFFUSE);
    frame.backSpecular = MaterialValue(GL_BACK, GL_SPECULAR);
    frame.backEmission = MaterialValue(GL_BACK, GL_EMISSION);
    frame.backShininess = MaterialValue(GL_BACK, GL_SHININESS)[0];
    glGetFloatv(GL_CURRENT_COLOR, frame.colour.data());
    glGetIntegerv(GL_DEPTH_FUNC, &frame.depthFunction);
    glGetIntegerv(GL_FRONT_FACE, &frame.frontFace);
    frame.program = CurrentModelProgramSettings();
    GLint texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    frame.texture = static_cast<GLuint>(texture);
    frame.buffers = state.BufferNames;
    frame.triangles = state.VboTriangleCount;
    frame.width = viewport[2];
    frame.height = viewport[3];
    frame.vertices = state.VertexCopy.size() >= static_cast<std::size_t>(state.VboTriangleCount) * 9
                         ? state.VertexCopy.data()
                         : nullptr;
    frame.pixels =
        MappingFromMatrices(frame.projection, frame.modelview, frame.width, frame.height);
    // The workers read buffers and textures this context may have just changed.
    glFlush();

    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_pending = static_cast<int>(m_workers.size());
        ++m_generation;
    }
    m_changed.notify_all();
    // The view's context stays idle meanwhile: with it drawing from the shared buffers at the
    // same time as the workers, the software renderer crashed now and then in tests.
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_changed.wait(hold, [this] { return m_pending == 0; });
    }
    const std::array<float, 4> area =
        ScreenArea(state.VboBox, frame.projection, frame.modelview, viewport[2], viewport[3]);
    if (area[0] < area[2] && area[1] < area[3])
        Composite(viewport[2], viewport[3], viewport[0], viewport[1], area);
    return true;
}

int64_t ParallelModelDrawer::TrianglesDrawn() const
{
    // The workers wrote their counts before reporting the frame done, under the lock.
    int64_t sum = 0;
    for (const auto& worker : m_workers)
        sum += worker->drawn;
    return sum;
}

void ParallelModelDrawer::Composite(int width, int height, int originX, int originY,
                                    const std::array<float, 4>& area)
{
    QOpenGLExtraFunctions& f = Functions();
    const GLuint program = m_compositeProgram;
    f.glUseProgram(program);
    f.glUniform2f(f.glGetUniformLocation(program, "origin"), static_cast<float>(originX),
                  static_cast<float>(originY));
    f.glUniform2f(f.glGetUniformLocation(program, "size"), static_cast<float>(width),
                  static_cast<float>(height));
    const int workers = static_cast<int>(m_workers.size());
    for (int i = 0; i < workers; ++i) {
        const Worker& worker = *m_workers[static_cast<std::size_t>(i)];
        const std::string n = std::to_string(i);
        f.glUniform1i(f.glGetUniformLocation(program, ("colour" + n).c_str()), 2 * i);
        f.glUniform1i(f.glGetUniformLocation(program, ("depth" + n).c_str()), 2 * i + 1);
        f.glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + 2 * i));
        glBindTexture(GL_TEXTURE_2D, worker.colourTexture);
        f.glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + 2 * i + 1));
        glBindTexture(GL_TEXTURE_2D, worker.depthTexture);
    }
    glDepthMask(GL_TRUE);
    glBegin(GL_QUADS);
    glVertex2f(area[0], area[1]);
    glVertex2f(area[2], area[1]);
    glVertex2f(area[2], area[3]);
    glVertex2f(area[0], area[3]);
    glEnd();
    for (int unit = 2 * workers - 1; unit >= 0; --unit) {
        f.glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    // The view's own texture goes back where the scene bound it.
    glBindTexture(GL_TEXTURE_2D, m_frame->texture);
    f.glUseProgram(0);
}

} // namespace builder
