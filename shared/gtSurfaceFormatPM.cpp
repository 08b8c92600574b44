/*
 * Builds one QSurfaceFormat asking for an OpenGL 2.1 compatibility context with 8-bit red, green
 * and blue channels, a 16-bit depth buffer and double buffering, and installs it as the process
 * default.
 */
#include "shared/gtSurfaceFormatPM.h"

#include <QSurfaceFormat>

namespace shared {

void SetDefaultSurfaceFormat()
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setDepthBufferSize(16);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    QSurfaceFormat::setDefaultFormat(format);
}

} // namespace shared
