/*
 * Carries out the OpenGL calls that both programs share.
 */
#include "shared/gtViewGLPM.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace shared {

void ApplyViewBox(const geometry::ViewBox& box)
{
    glMatrixMode(GL_PROJECTION);
    // glOrtho multiplies onto the current matrix, so the projection is reset first.
    glLoadIdentity();
    glOrtho(box.OrthoLeft, box.OrthoRight, box.OrthoBottom, box.OrthoTop, box.OrthoNear,
            box.OrthoFar);
    glMatrixMode(GL_MODELVIEW);
    // Leaves the modelview matrix current and set to identity.
    glLoadIdentity();
}

void ApplyViewport(const geometry::ViewportRect& viewport)
{
    glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
}

void SetupDirectionalLight()
{
    // w = 0: a directional light shining along -z from the viewer's side.
    const GLfloat position[4] = {0, 0, 400, 0};
    glEnable(GL_LIGHTING);
    // The position is transformed by the modelview matrix that is current at this call.
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHT0);
}

void UploadTextureRgb(const std::vector<uint8_t>& rgb, int32_t width, int32_t height, int envMode)
{
    // Alignment 1 makes the rows tightly packed; for example, width 5 gives 15 bytes a row with no
    // padding to 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Internal format 3 asks for three colour components.
    glTexImage2D(GL_TEXTURE_2D, 0, 3, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode);
}

std::string GLErrorText(unsigned code)
{
    const auto* text = reinterpret_cast<const char*>(gluErrorString(code));
    // gluErrorString can return null, as for a code it does not know; the number is then shown
    // instead.
    return text != nullptr ? std::string(text) : "OpenGL error " + std::to_string(code);
}

} // namespace shared
