#pragma once

#include <QSurfaceFormat>

#include "common/Status.h"
#include "shared/gtGLContextCheckPM.h"

namespace shared {

// Whether the display can give the builder's and the scanner's views an OpenGL context, asked
// before a view makes its OpenGL panel. A window that holds such a panel is composed through
// OpenGL as a whole: on a display without OpenGL (no GLX or EGL, a remote X display, a broken
// driver) the toolkit's next flush of that window crashes, and taking the panel away afterwards
// is too late. Without a panel the window draws as any other.

// `format` as the context check reads it.
GLSurfaceFacts SurfaceFacts(const QSurfaceFormat& format);

// Makes a context of `format`, makes it current on an offscreen surface and checks it as the
// views check theirs (CheckGLContext): Ok, or the failure text of the step that failed with what
// was asked for and, once a context exists, what it has. The context goes again at once.
common::Status ProbeGLContext(const QSurfaceFormat& format);

} // namespace shared
