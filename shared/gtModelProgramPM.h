#pragma once

#include <cstdint>
#include <string>

namespace shared {

// The small shader program that the builder's array paths and the scanner's preview draw the
// model with. It lights every fragment with the light, material and texture state the
// fixed-function pipeline would use, both sides lit as with two-sided lighting. Two-sided
// lighting itself sends every triangle of the software renderer through its slow per-triangle
// path; lighting per fragment instead moves the work from the renderer's single vertex thread to
// its rasterizer threads. The normal of a triangle is the same at its three corners, so the
// picture is that of the fixed-function pipeline. Everything here needs a current context.

// The uniforms the current fixed-function state asks for.
struct ModelProgramSettings {
    bool lighting = false;
    bool separateSpecular = false;
    int texturing = 0; // 0 none, 1 decal, 2 modulate
};
ModelProgramSettings CurrentModelProgramSettings();

// A new model program linked in the current context; 0 when it cannot be (`log` then says why).
uint32_t LinkModelProgram(std::string& log);
// Any program linked from two sources; 0 on failure, with the reason in `log`.
uint32_t LinkProgram(const char* vertexSource, const char* fragmentSource, std::string& log);
// Binds a model program with the given uniforms.
void UseProgramWith(uint32_t program, const ModelProgramSettings& settings);

} // namespace shared
