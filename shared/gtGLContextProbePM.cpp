/*
 * Tries a context for a format before any view panel exists. SurfaceFacts turns a QSurfaceFormat
 * into the plain facts. ProbeGLContext creates a context, makes it current on an offscreen
 * surface, and passes each outcome to CheckGLContext.
 */
#include "shared/gtGLContextProbePM.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>

namespace shared {

GLSurfaceFacts SurfaceFacts(const QSurfaceFormat& format)
{
    GLSurfaceFacts facts;
    // Any renderable type other than ES and VG, including DefaultRenderableType, counts as desktop
    // OpenGL.
    switch (format.renderableType()) {
    case QSurfaceFormat::OpenGLES:
        facts.api = "OpenGL ES";
        break;
    case QSurfaceFormat::OpenVG:
        facts.api = "OpenVG";
        break;
    default:
        facts.api = "OpenGL";
        break;
    }
    facts.majorVersion = format.majorVersion();
    facts.minorVersion = format.minorVersion();
    facts.coreProfile = format.profile() == QSurfaceFormat::CoreProfile;
    facts.redBits = format.redBufferSize();
    facts.greenBits = format.greenBufferSize();
    facts.blueBits = format.blueBufferSize();
    facts.depthBits = format.depthBufferSize();
    return facts;
}

common::Status ProbeGLContext(const QSurfaceFormat& format)
{
    GLContextOutcome outcome;
    outcome.asked = SurfaceFacts(format);
    // The context first: without one no surface is made, which on a display without OpenGL is
    // the one thing that could still go wrong.
    QOpenGLContext context;
    context.setFormat(format);
    if (!context.create()) {
        outcome.stage = GLContextStage::NotCreated;
        return CheckGLContext(outcome);
    }
    // The obtained facts come from the created context's format, which can differ from the one
    // asked for. The offscreen surface is given that same format.
    outcome.obtained = SurfaceFacts(context.format());
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface)) {
        outcome.stage = GLContextStage::NotCurrent;
        return CheckGLContext(outcome);
    }
    // Released before returning; the context and the surface are destroyed when this scope ends.
    context.doneCurrent();
    outcome.stage = GLContextStage::Made;
    return CheckGLContext(outcome);
}

} // namespace shared
