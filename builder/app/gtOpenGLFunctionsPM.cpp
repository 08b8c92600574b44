/*
 * Draws the builder's model with OpenGL and manages the GL objects behind it: buffer-object entry
 * points, display lists, textures, the model shader program, client arrays and buffer objects.
 * Every triangle walk runs from index 0 up to EndMark, so the model's arrays may hold unused
 * entries past the last live triangle. The four draw paths (immediate, compiled list, client
 * arrays, buffer objects) each release what they own before building again, and DrawOrCompileModel
 * decides which ones survive. The array paths bind the model program only around their
 * glDrawArrays call, and the fixed-function pipeline draws whenever that program is absent.
 */
#include "builder/app/gtOpenGLFunctionsPM.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include "builder/core/ModelTextureBuffers.h"

namespace builder {

namespace {

// The walk ends at the first index past TriangleInfos or at the first triangle whose Frame is
// kNothing, whichever comes first.
bool EndMark(const ResourceStore& store, std::size_t t)
{
    const auto& infos = store.model.TriangleInfos;
    return t >= infos.size() || infos[t].Frame == kNothing;
}

// The entry point is stored untyped by InitVboEntryPoints; this gives it its callable type.
PFNGLBINDBUFFERPROC BindBufferFn(const GLViewState& state)
{
    return reinterpret_cast<PFNGLBINDBUFFERPROC>(state.BindBuffer);
}

// One normal serves all three corners, so each triangle is lit flat. Each texture coordinate is
// set before its vertex because glVertex takes the current coordinate.
void EmitTriangle(const TriangleVertices& v, const FaceNormal& n, const TriangleTexCoords& tc)
{
    glNormal3d(n.NX, n.NY, n.NZ);
    glTexCoord2d(tc.U0, tc.V0);
    glVertex3d(v.X0, v.Y0, v.Z0);
    glTexCoord2d(tc.U1, tc.V1);
    glVertex3d(v.X1, v.Y1, v.Z1);
    glTexCoord2d(tc.U2, tc.V2);
    glVertex3d(v.X2, v.Y2, v.Z2);
}

// Null when no context is current on this thread; callers use that to skip program calls.
QOpenGLFunctions* CurrentFunctions()
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context != nullptr ? context->functions() : nullptr;
}

// Each triangle gives `corners` of its corners (2 gives the segment from corner 0 to corner 1).
// For GL_LINE_STRIP the strip is ended and begun again after each triangle, so no line joins one
// triangle to the next.
template <class EachCorner>
void DrawOverlay(const ResourceStore& store, GLenum primitive, int corners, EachCorner&&)
{
    glBegin(primitive);
    for (std::size_t t = 0; !EndMark(store, t); ++t) {
        const TriangleVertices& v = store.model.ModelVertices[t];
        const FaceNormal& n = store.model.FaceNormals[t];
        glNormal3d(n.NX, n.NY, n.NZ);
        const double xyz[3][3] = {{v.X0, v.Y0, v.Z0}, {v.X1, v.Y1, v.Z1}, {v.X2, v.Y2, v.Z2}};
        for (int k = 0; k < corners; ++k)
            glVertex3d(xyz[k][0], xyz[k][1], xyz[k][2]);
        if (primitive == GL_LINE_STRIP) {
            glEnd();
            glBegin(primitive);
        }
    }
    glEnd();
}

} // namespace

// False when the program was never built or no context is current; the caller then draws through
// the fixed-function pipeline.
bool UseModelProgram(const GLViewState& state)
{
    if (state.ModelProgram == 0 || CurrentFunctions() == nullptr)
        return false;
    UseProgramWith(state.ModelProgram, CurrentModelProgramSettings());
    return true;
}

// Pass the result of UseModelProgram; when it was false, no program call is made, so no context is
// needed.
void EndModelProgram(bool used)
{
    if (used)
        CurrentFunctions()->glUseProgram(0);
}

// ---------------------------------------------------------------------------------------------
// OpenGL state

bool InitVboEntryPoints(GLViewState& state, const GLProcLoader& loader, std::string& versionWarning)
{
    // Starts true and is cleared by each failed check, so all checks run and every entry point is
    // still fetched.
    bool result = true;
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0, minor = 0;
    // A null version string parses as an empty one.
    ParseGLVersion(text != nullptr ? text : "", major, minor);
    if (major <= 1 && minor < 1) {
        versionWarning = "Minimum OpenGL 1.1 Support Required.\r\nCurrent OpenGL version is " +
                         std::to_string(major) + "." + std::to_string(minor) + ".";
        result = false;
    }
    const char* names[4] = {"glBindBuffer", "glBufferData", "glGenBuffers", "glDeleteBuffers"};
    const char* arbNames[4] = {"glBindBufferARB", "glBufferDataARB", "glGenBuffersARB",
                               "glDeleteBuffersARB"};
    const char* const* chosen = names;
    // Core names from 1.5 (1.5 and up, or any major above 1); older drivers need the ARB
    // extension, and the ARB names are fetched even when it is missing.
    if (!((major == 1 && minor > 4) || major > 1)) {
        if (!HasGLExtension("GL_ARB_VERTEX_BUFFER_OBJECT"))
            result = false;
        chosen = arbNames;
    }
    void** entries[4] = {&state.BindBuffer, &state.BufferData, &state.GenBuffers,
                         &state.DeleteBuffers};
    for (int i = 0; i < 4; ++i) {
        *entries[i] = loader ? loader(chosen[i]) : nullptr;
        if (*entries[i] == nullptr)
            result = false;
    }
    const bool core = chosen == names;
    // Map and unmap are optional: their absence does not change the result, and BuildVbos then
    // takes its staging path.
    state.MapBuffer = loader ? loader(core ? "glMapBuffer" : "glMapBufferARB") : nullptr;
    state.UnmapBuffer = loader ? loader(core ? "glUnmapBuffer" : "glUnmapBufferARB") : nullptr;
    return result;
}

bool HasGLExtension(const std::string& name)
{
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (text == nullptr)
        return false;
    // The comparison is a substring search on the upper-cased list, so `name` must be upper case,
    // and a name that is the start of a longer one also matches.
    std::string upper(text);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper.find(name) != std::string::npos;
}

void RotateAboutAxis(double angle, int32_t axis)
{
    // An axis outside 1 to 3 gives a zero vector.
    glRotated(angle, axis == 1 ? 1 : 0, axis == 2 ? 1 : 0, axis == 3 ? 1 : 0);
}

void CreateDisplayLists(GLViewState& state)
{
    // Four consecutive list names are reserved, of which the model uses the first; glGenLists
    // returns 0 on failure, which leaves DisplayListsCreated false.
    state.DisplayListBase = glGenLists(4);
    state.DisplayListsCreated = state.DisplayListBase != 0;
    state.ModelListCompiled = false;
}

void DeleteDisplayLists(GLViewState& state)
{
    if (!state.DisplayListsCreated)
        return;
    glDeleteLists(state.DisplayListBase, 4);
    state.DisplayListsCreated = false;
    // A new base must be compiled before CallModelList draws again.
    state.ModelListCompiled = false;
}

void SetupLighting()
{
    ::shared::SetupDirectionalLight();
}

void SetupMaterial(const GLViewState& state)
{
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    glMaterialfv(GL_FRONT, GL_SPECULAR, state.MaterialSpecular.data());
    glMaterialf(GL_FRONT, GL_SHININESS, state.MaterialShininess);
    glMaterialfv(GL_FRONT, GL_AMBIENT, state.MaterialAmbient.data());
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, state.MaterialDiffuse.data());
    // Both faces are lit, so triangles seen from behind are not dark.
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glShadeModel(GL_SMOOTH);
}

void SetupBlending()
{
    // Ordinary alpha blending; the hidden triangles of DrawModelImmediate rely on it with alpha 0.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void GlossOn(GLViewState& state, ColorSettingsRecord& colors)
{
    // The specular part is added after texturing, so textures do not dim the highlight; GlossOff
    // does not undo this.
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    colors.Surface.Level = 0.7;
    ApplySpecular(state, colors);
}

void GlossOff(GLViewState& state, ColorSettingsRecord& colors)
{
    colors.Surface.Level = 0.2;
    ApplySpecular(state, colors);
}

void ApplySpecular(GLViewState& state, const ColorSettingsRecord& colors)
{
    const auto level = static_cast<float>(colors.Surface.Level);
    // The grey level is kept in `state` so a later SetupMaterial sends the same specular colour.
    state.MaterialSpecular = {level, level, level, 1.0f};
    glMaterialfv(GL_FRONT, GL_SPECULAR, state.MaterialSpecular.data());
    glMaterialf(GL_FRONT, GL_SHININESS, state.MaterialShininess);
}

bool UploadTexture(int slot, const std::vector<uint8_t>& buffer)
{
    const int32_t side = TextureSlotSize(slot);
    // The buffer holds three bytes per pixel; for a side of 256 that is at least 196608 bytes. A
    // side of 0 means the slot has no size.
    if (side == 0 ||
        buffer.size() < static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 3)
        return false;
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    if (largest < side)
        return false;
    const bool sphereMap = slot == 3 || slot == kEnvironmentMapSlot;
    if (sphereMap) {
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    }
    if (slot == kEnvironmentMapSlot) {
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        // Overwritten by the query, so the upload keeps whatever environment mode is in force.
        GLint environment = GL_MODULATE;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &environment);
        UploadTextureRgb(buffer, side, side, environment);
        return true;
    }
    const bool decal = slot == 1 || slot == kModelTextureSlot;
    UploadTextureRgb(buffer, side, side, decal ? GL_DECAL : GL_MODULATE);
    return true;
}

bool CreateModelProgram(GLViewState& state, std::string& log)
{
    // Deleting first means a rebuild never keeps two programs; on failure ModelProgram ends as 0.
    DeleteModelProgram(state);
    state.ModelProgram = LinkModelProgram(log);
    return state.ModelProgram != 0;
}

void DeleteModelProgram(GLViewState& state)
{
    if (state.ModelProgram == 0)
        return;
    if (QOpenGLFunctions* f = CurrentFunctions())
        f->glDeleteProgram(state.ModelProgram);
    // Zeroed even without a current context, so the name is dropped then without being deleted.
    state.ModelProgram = 0;
}

// ---------------------------------------------------------------------------------------------
// Draw paths

void BuildVertexArrays(GLViewState& state, const ResourceStore& store,
                       const IsolationLimits& limits)
{
    ReleaseVertexArrays(state);
    // FillDrawArrays returns the number of triangles it kept, which sets how many vertices are
    // drawn.
    state.ArrayTriangleCount = FillDrawArrays(store, limits, state.ArrayVertices,
                                              state.ArrayNormals, state.ArrayTexCoords);
    state.VertexArraysBuilt = true;
}

void DrawVertexArrays(const GLViewState& state)
{
    if (!state.VertexArraysBuilt)
        return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, state.ArrayVertices.data());
    glNormalPointer(GL_FLOAT, 0, state.ArrayNormals.data());
    glTexCoordPointer(2, GL_FLOAT, 0, state.ArrayTexCoords.data());
    const bool shaded = UseModelProgram(state);
    // Three vertices per triangle: 1000 kept triangles draw vertices 0 to 2999.
    glDrawArrays(GL_TRIANGLES, 0, 3 * state.ArrayTriangleCount);
    EndModelProgram(shaded);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void ReleaseVertexArrays(GLViewState& state)
{
    if (!state.VertexArraysBuilt)
        return;
    // Swapping with an empty vector frees the storage; clear would keep its capacity.
    std::vector<float>().swap(state.ArrayVertices);
    std::vector<float>().swap(state.ArrayNormals);
    std::vector<float>().swap(state.ArrayTexCoords);
    state.ArrayTriangleCount = 0;
    // The pointers must not keep addresses of freed arrays.
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glNormalPointer(GL_FLOAT, 0, nullptr);
    glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
    state.VertexArraysBuilt = false;
}

void BuildVbos(GLViewState& state, const ResourceStore& store, const IsolationLimits& limits)
{
    ReleaseVboArrays(state);
    // Buffers hold vertices, normals and texture coordinates, in that order in BufferNames.
    DeleteVbos(state);
    if (state.GenBuffers == nullptr)
        return;
    auto gen = reinterpret_cast<PFNGLGENBUFFERSPROC>(state.GenBuffers);
    auto bind = BindBufferFn(state);
    auto data = reinterpret_cast<PFNGLBUFFERDATAPROC>(state.BufferData);
    gen(3, state.BufferNames.data());
    state.StagingArraysAllocated = true;
    const DrawArrayPlan plan = PlanDrawArrays(store, limits);
    state.VboTriangleCount = static_cast<int32_t>(plan.kept);
    state.VboBox = plan.box;
    // Per triangle 9 vertex floats, 9 normal floats (the face normal at each corner) and 6 texture
    // floats; 1000 kept triangles give 9000, 9000 and 6000 floats, 36000 bytes for the vertices.
    const std::size_t floats[3] = {static_cast<std::size_t>(plan.kept) * 9,
                                   static_cast<std::size_t>(plan.kept) * 9,
                                   static_cast<std::size_t>(plan.kept) * 6};
    // The vertex floats go through the copy when one is kept, and are uploaded from there.
    std::vector<float>().swap(state.VertexCopy);
    if (state.KeepVertexCopy)
        state.VertexCopy.resize(floats[0]);
    // A model of millions of triangles: writing the floats straight into the buffers spares
    // a staging copy of the same size and its upload.
    bool written = false;
    // Mapping is tried only when both entry points exist and there is at least one triangle to
    // write.
    if (state.MapBuffer != nullptr && state.UnmapBuffer != nullptr && plan.kept > 0) {
        auto map = reinterpret_cast<PFNGLMAPBUFFERPROC>(state.MapBuffer);
        auto unmap = reinterpret_cast<PFNGLUNMAPBUFFERPROC>(state.UnmapBuffer);
        float* mapped[3] = {};
        bool allMapped = true;
        for (std::size_t i = 0; i < 3; ++i) {
            bind(GL_ARRAY_BUFFER, state.BufferNames[i]);
            // With a kept copy the vertex floats are written into VertexCopy instead of a mapping
            // and uploaded from it in the loop below.
            if (i == 0 && state.KeepVertexCopy) {
                mapped[i] = state.VertexCopy.data();
                continue;
            }
            // Allocating with null data gives the buffer its size before it is mapped.
            data(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(floats[i] * sizeof(float)), nullptr,
                 GL_STATIC_DRAW);
            mapped[i] = static_cast<float*>(map(GL_ARRAY_BUFFER, GL_WRITE_ONLY));
            // One failed mapping stops the write, but the buffers that were mapped are still
            // unmapped below.
            allMapped = allMapped && mapped[i] != nullptr;
        }
        if (allMapped)
            WriteDrawArrays(store, limits, plan, mapped[0], mapped[1], mapped[2]);
        // Unmapping fails when the driver lost the contents meanwhile; the staging road below
        // then fills the buffers again.
        written = allMapped;
        for (std::size_t i = 0; i < 3; ++i) {
            if (mapped[i] == nullptr)
                continue;
            bind(GL_ARRAY_BUFFER, state.BufferNames[i]);
            if (i == 0 && state.KeepVertexCopy)
                data(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(floats[0] * sizeof(float)), mapped[0],
                     GL_STATIC_DRAW);
            else
                written = unmap(GL_ARRAY_BUFFER) == GL_TRUE && written;
        }
    }
    // Staging path: fills fresh arrays and uploads them, replacing whatever the mapped attempt
    // left; the triangle count is taken from this fill.
    if (!written) {
        std::vector<float> vertices, normals, texCoords;
        state.VboTriangleCount = FillDrawArrays(store, limits, vertices, normals, texCoords);
        const std::vector<float>* arrays[3] = {&vertices, &normals, &texCoords};
        for (std::size_t i = 0; i < 3; ++i) {
            bind(GL_ARRAY_BUFFER, state.BufferNames[i]);
            data(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(arrays[i]->size() * sizeof(float)),
                 arrays[i]->data(), GL_STATIC_DRAW);
        }
        if (state.KeepVertexCopy)
            state.VertexCopy = std::move(vertices);
    }
    // Unbinding keeps later client-array pointers from being read as offsets into these buffers.
    bind(GL_ARRAY_BUFFER, 0);
    state.VbosCreated = true;
    // Cleared at the end, so the flag stays true only while a build is in progress.
    state.StagingArraysAllocated = false;
}

void DrawVbos(const GLViewState& state)
{
    DrawVbosRange(state, 0, state.VboTriangleCount);
}

void DrawVbosRange(const GLViewState& state, int32_t first, int32_t count)
{
    // Nothing is drawn before BuildVbos has run or for an empty range.
    if (!state.VbosCreated || count <= 0)
        return;
    // Each buffer is bound and its pointer set on every draw: another path may have pointed the
    // client arrays elsewhere since the buffers were built.
    auto bind = BindBufferFn(state);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    bind(GL_ARRAY_BUFFER, state.BufferNames[0]);
    // With a buffer bound, a null pointer means offset 0 into that buffer.
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    bind(GL_ARRAY_BUFFER, state.BufferNames[1]);
    glNormalPointer(GL_FLOAT, 0, nullptr);
    bind(GL_ARRAY_BUFFER, state.BufferNames[2]);
    glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
    const bool shaded = UseModelProgram(state);
    // Offsets are in vertices: first 10 and count 5 draw vertices 30 to 44.
    glDrawArrays(GL_TRIANGLES, 3 * first, 3 * count);
    EndModelProgram(shaded);
    // Unbound so the client-array path can pass real addresses afterwards.
    bind(GL_ARRAY_BUFFER, 0);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void DeleteVbos(GLViewState& state)
{
    if (!state.VbosCreated)
        return;
    // Unbinding before deletion leaves no deleted name bound.
    BindBufferFn(state)(GL_ARRAY_BUFFER, 0);
    reinterpret_cast<PFNGLDELETEBUFFERSPROC>(state.DeleteBuffers)(3, state.BufferNames.data());
    state.BufferNames = {};
    std::vector<float>().swap(state.VertexCopy);
    state.VbosCreated = false;
}

void ReleaseVboArrays(GLViewState& state)
{
    // The staging arrays live only inside BuildVbos; the flag tells a half-done build.
    state.StagingArraysAllocated = false;
}

void DrawModelImmediate(const ResourceStore& store, const IsolationLimits& limits,
                        const ColorEntity& surface)
{
    for (std::size_t t = 0; !EndMark(store, t); ++t) {
        // The selection name is the triangle's index, so a hit maps straight back to it; it is
        // loaded even for triangles then skipped by the isolation test.
        glLoadName(static_cast<GLuint>(t));
        const TriangleVertices& v = store.model.ModelVertices[t];
        if (!InsideIsolation(v, limits))
            continue;
        if (store.model.TriangleInfos[t].Visible != 0) {
            glDisable(GL_CULL_FACE);
            glDisable(GL_BLEND);
            glColor4d(surface.Red, surface.Green, surface.Blue, surface.Alpha);
        } else {
            // Hidden: invisible, but still named and still writing depth, so the rebuild brush
            // can find it again.
            glEnable(GL_CULL_FACE);
            glEnable(GL_BLEND);
            glColor4d(0, 0, 0, 0);
        }
        // One plain triangle per name: selection mode on Mesa fails on mixed primitive types.
        glBegin(GL_TRIANGLES);
        EmitTriangle(v, store.model.FaceNormals[t], store.model.TexCoords[t]);
        glEnd();
    }
    // Leaves culling off as the other draw paths expect it.
    glDisable(GL_CULL_FACE);
}

void DrawOrCompileModel(GLViewState& state, const ResourceStore& store,
                        const IsolationLimits& limits)
{
    glDisable(GL_CULL_FACE);
    // Tool mode and immediate mode draw every frame without a list; the array and buffer data are
    // kept only when their own mode is also on.
    if (state.ToolActive || state.mode.ImmediateMode) {
        if (!state.mode.VertexArrayMode)
            ReleaseVertexArrays(state);
        if (!state.mode.VboMode)
            DeleteVbos(state);
        DeleteDisplayLists(state);
        DrawModelImmediate(store, limits, store.settings.ColorSettings.Surface);
        return;
    }
    // The compile path owns the model alone: the arrays and buffers are freed and a fresh list
    // base is taken.
    ReleaseVertexArrays(state);
    DeleteVbos(state);
    DeleteDisplayLists(state);
    CreateDisplayLists(state);
    if (!state.DisplayListsCreated)
        return;
    glNewList(state.DisplayListBase, GL_COMPILE);
    glBegin(GL_TRIANGLES);
    for (std::size_t t = 0; !EndMark(store, t); ++t) {
        // Only visible triangles go into the list, all inside one glBegin/glEnd and without
        // selection names.
        if (store.model.TriangleInfos[t].Visible == 0)
            continue;
        EmitTriangle(store.model.ModelVertices[t], store.model.FaceNormals[t],
                     store.model.TexCoords[t]);
    }
    glEnd();
    glEndList();
    state.ModelListCompiled = true;
}

void CallModelList(const GLViewState& state)
{
    // A list base without a compiled model list draws nothing.
    if (state.DisplayListsCreated && state.ModelListCompiled)
        glCallList(state.DisplayListBase);
}

void DrawWireOverlay(const ResourceStore& store)
{
    // Each triangle draws as corner 0 to 1 to 2.
    DrawOverlay(store, GL_LINE_STRIP, 3, 0);
}

void DrawPointOverlay(const ResourceStore& store)
{
    // All three corners of each triangle as points.
    DrawOverlay(store, GL_POINTS, 3, 0);
}

void DrawLineOverlay(const ResourceStore& store)
{
    // One segment per triangle, corner 0 to corner 1.
    DrawOverlay(store, GL_LINES, 2, 0);
}

void DrawBoundingBox(const ModelMeasures& m)
{
    // The box height is fixed at a quarter of ModelSizeY above and below 0, whatever the model's
    // height. BoundMinX and BoundMinZ are negated to give the low sides.
    const double h = m.ModelSizeY * 0.25;
    const double x0 = -m.BoundMinX, x1 = m.BoundMaxX, z0 = -m.BoundMinZ, z1 = m.BoundMaxZ;
    glPushMatrix();
    glTranslated(m.ModelOffsetX, 0, m.ModelOffsetZ);
    glBegin(GL_LINES);
    // The two end faces at z0 and z1, four edges each; with the four joins below, 12 edges in all.
    for (double z : {z0, z1}) {
        const double face[4][2] = {{x0, -h}, {x1, -h}, {x1, h}, {x0, h}};
        for (int e = 0; e < 4; ++e) {
            glVertex3d(face[e][0], face[e][1], z);
            glVertex3d(face[(e + 1) % 4][0], face[(e + 1) % 4][1], z);
        }
    }
    const double joins[4][2] = {{x0, -h}, {x1, -h}, {x1, h}, {x0, h}};
    for (const auto& j : joins) {
        glVertex3d(j[0], j[1], z0);
        glVertex3d(j[0], j[1], z1);
    }
    glEnd();
    // The push and pop keep the offset translation out of later drawing.
    glPopMatrix();
}

double DrawDistanceLine(const ResourceStore& store, int32_t first, int32_t second)
{
    const auto count = static_cast<int32_t>(store.model.ModelVertices.size());
    // Any index outside ModelVertices returns 0 and draws nothing; the same index twice draws a
    // zero-length line and returns 0.
    if (first < 0 || second < 0 || first >= count || second >= count)
        return 0.0;
    const TriangleVertices& p = store.model.ModelVertices[static_cast<std::size_t>(first)];
    const TriangleVertices& q = store.model.ModelVertices[static_cast<std::size_t>(second)];
    // The line takes the current colour; only the two end points are white.
    glBegin(GL_LINES);
    glVertex3d(p.X0, p.Y0, p.Z0);
    glVertex3d(q.X0, q.Y0, q.Z0);
    glEnd();
    glPointSize(5.0f);
    glColor4d(1, 1, 1, 0.9);
    glBegin(GL_POINTS);
    glVertex3d(p.X0, p.Y0, p.Z0);
    glVertex3d(q.X0, q.Y0, q.Z0);
    glEnd();
    const double dx = q.X0 - p.X0, dy = q.Y0 - p.Y0, dz = q.Z0 - p.Z0;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace builder
