#include "scanner/app/gtOpenGLFunctionsPM.h"

#include <GL/gl.h>

#include "scanner/preview/msrPreviewModelPM.h"

namespace scanner {

void SetupLighting()
{
    const GLfloat ambient[4] = {1, 1, 1, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    // w = 0: a directional light shining along -z from the viewer's side.
    const GLfloat position[4] = {0, 0, 400, 0};
    glEnable(GL_LIGHTING);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHT0);
}

void SetupMaterial()
{
    const GLfloat specular[4] = {0.1f, 0.1f, 0.1f, 1};
    const GLfloat white[4] = {1, 1, 1, 1};
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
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
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, kLogoBufferSide, kLogoBufferSide, 0, GL_RGB, GL_UNSIGNED_BYTE,
                 buffer.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, slot == 1 ? GL_DECAL : GL_MODULATE);
    return true;
}

bool CompileModelList(PreviewGLState& state, const ScannerStore& store)
{
    DeleteDisplayLists(state);
    CreateDisplayLists(state);
    if (state.DisplayListBase == 0)
        return true;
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

void CallModelList(const PreviewGLState& state)
{
    if (state.DisplayListBase != 0 && state.ModelListCompiled)
        glCallList(state.DisplayListBase + 2);
}

} // namespace scanner
