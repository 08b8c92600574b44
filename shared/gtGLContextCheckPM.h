#pragma once

#include <string>

#include "common/Status.h"

namespace shared {

// Whether the window system made an OpenGL context with what the builder's and the scanner's
// views draw with, and if not, which set-up step failed. Free of Qt: the caller reads the facts
// from its context (gtGLContextProbePM).

// A surface, as asked for or as a context has it, as far as the views depend on it.
struct GLSurfaceFacts {
    std::string api = "OpenGL"; // "OpenGL", "OpenGL ES" or "OpenVG"
    int majorVersion = 0;
    int minorVersion = 0;
    bool coreProfile = false; // no fixed-function pipeline and no display lists
    // Bits per colour channel and of the depth buffer; 0 or less: not asked for.
    int redBits = 0;
    int greenBits = 0;
    int blueBits = 0;
    int depthBits = 0;
};

// How far the window system got in making the context.
enum class GLContextStage {
    NoSurface,  // the panel's window gave it no OpenGL surface; no context was tried
    NotCreated, // the context could not be created
    NotCurrent, // it was created but could not be made current
    Made,
};

struct GLContextOutcome {
    GLContextStage stage = GLContextStage::NoSurface;
    GLSurfaceFacts asked;
    GLSurfaceFacts obtained; // meaningful from NotCurrent on
};

// The failure texts, named after the set-up step that failed.
inline constexpr const char* kChoosePfdFailedText = "Choose PFD Failed ";
inline constexpr const char* kSettingPfdFailedText = "Setting PFD Failed ";
inline constexpr const char* kContextCreationFailedText = "Context Creation Failed ";
inline constexpr const char* kLatchingContextFailedText = "Latching Current Context Failed ";

// Ok for a context made with everything asked for. Otherwise the failure text of the step:
// "Setting PFD Failed " without a surface, "Context Creation Failed ", "Latching Current Context
// Failed ", and "Choose PFD Failed " for a context made on a surface that lacks something asked
// for (another API, an older version, a core profile, fewer colour or depth bits). The text goes
// on with what was asked for in brackets, and once a context exists (the last two) also with
// what it has.
common::Status CheckGLContext(const GLContextOutcome& outcome);

// "OpenGL 2.1 compatibility profile, colour 8/8/8, depth 16": the facts as the failure texts
// name them; sizes not asked for are left out.
std::string DescribeSurface(const GLSurfaceFacts& facts);

} // namespace shared
