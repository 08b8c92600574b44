#include "shared/gtModelProgramPM.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <QOpenGLContext>
#include <QOpenGLFunctions>

namespace shared {

namespace {

// The model program. The vertex stage only transforms; the fragment stage evaluates the
// fixed-function lighting equation for one directional light and an infinite viewer: emission,
// scene and light ambient, diffuse and the specular term that exists only where the surface
// faces the light. The front takes ambient and diffuse from the current colour (colour
// material), the back its own material, as two-sided lighting does. Texturing follows the
// decal and modulate environments of an RGB texture, and the specular colour is added before
// texturing or, with the separate specular colour, after it.
constexpr const char* kModelVertexShader = R"(#version 120
varying vec3 eyeNormal;
void main()
{
    gl_Position = ftransform();
    gl_TexCoord[0] = gl_TextureMatrix[0] * gl_MultiTexCoord0;
    gl_FrontColor = gl_Color;
    eyeNormal = gl_NormalMatrix * gl_Normal;
}
)";

constexpr const char* kModelFragmentShader = R"(#version 120
uniform bool lighting;
uniform bool separateSpecular;
uniform int texturing;  // 0 none, 1 decal, 2 modulate
uniform sampler2D picture;
varying vec3 eyeNormal;
void main()
{
    vec4 primary = gl_Color;
    vec3 secondary = vec3(0.0);
    if (lighting) {
        vec3 n = gl_FrontFacing ? eyeNormal : -eyeNormal;
        vec4 ambient = gl_FrontFacing ? gl_Color : gl_BackMaterial.ambient;
        vec4 diffuse = gl_FrontFacing ? gl_Color : gl_BackMaterial.diffuse;
        vec4 specular = gl_FrontFacing ? gl_FrontMaterial.specular : gl_BackMaterial.specular;
        float shininess = gl_FrontFacing ? gl_FrontMaterial.shininess : gl_BackMaterial.shininess;
        vec4 emission = gl_FrontFacing ? gl_FrontMaterial.emission : gl_BackMaterial.emission;
        vec3 toLight = normalize(gl_LightSource[0].position.xyz);
        vec3 halfway = normalize(toLight + vec3(0.0, 0.0, 1.0));
        float nDotL = dot(n, toLight);
        vec3 lit = emission.rgb + gl_LightModel.ambient.rgb * ambient.rgb +
                   gl_LightSource[0].ambient.rgb * ambient.rgb +
                   max(nDotL, 0.0) * gl_LightSource[0].diffuse.rgb * diffuse.rgb;
        vec3 shine = vec3(0.0);
        if (nDotL > 0.0)
            shine = pow(max(dot(n, halfway), 0.0), shininess) * gl_LightSource[0].specular.rgb *
                    specular.rgb;
        if (separateSpecular) {
            primary = vec4(clamp(lit, 0.0, 1.0), diffuse.a);
            secondary = clamp(shine, 0.0, 1.0);
        } else {
            primary = vec4(clamp(lit + shine, 0.0, 1.0), diffuse.a);
        }
    }
    if (texturing == 1)
        primary.rgb = texture2D(picture, gl_TexCoord[0].st).rgb;
    else if (texturing == 2)
        primary.rgb *= texture2D(picture, gl_TexCoord[0].st).rgb;
    gl_FragColor = vec4(clamp(primary.rgb + secondary, 0.0, 1.0), primary.a);
}
)";

QOpenGLFunctions* CurrentFunctions()
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context != nullptr ? context->functions() : nullptr;
}

GLuint CompileStage(QOpenGLFunctions& f, GLenum stage, const char* source, std::string& log)
{
    const GLuint shader = f.glCreateShader(stage);
    f.glShaderSource(shader, 1, &source, nullptr);
    f.glCompileShader(shader);
    GLint compiled = GL_FALSE;
    f.glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE)
        return shader;
    char text[1024] = {};
    f.glGetShaderInfoLog(shader, sizeof text, nullptr, text);
    log += text;
    f.glDeleteShader(shader);
    return 0;
}

} // namespace

ModelProgramSettings CurrentModelProgramSettings()
{
    GLint colorControl = GL_SINGLE_COLOR;
    glGetIntegerv(GL_LIGHT_MODEL_COLOR_CONTROL, &colorControl);
    GLint envMode = GL_MODULATE;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
    ModelProgramSettings settings;
    settings.lighting = glIsEnabled(GL_LIGHTING) == GL_TRUE;
    settings.separateSpecular = colorControl == GL_SEPARATE_SPECULAR_COLOR;
    settings.texturing = glIsEnabled(GL_TEXTURE_2D) == GL_TRUE ? (envMode == GL_DECAL ? 1 : 2) : 0;
    return settings;
}

void UseProgramWith(uint32_t program, const ModelProgramSettings& settings)
{
    QOpenGLFunctions* f = CurrentFunctions();
    f->glUseProgram(program);
    f->glUniform1i(f->glGetUniformLocation(program, "lighting"), settings.lighting);
    f->glUniform1i(f->glGetUniformLocation(program, "separateSpecular"), settings.separateSpecular);
    f->glUniform1i(f->glGetUniformLocation(program, "texturing"), settings.texturing);
    f->glUniform1i(f->glGetUniformLocation(program, "picture"), 0);
}

uint32_t LinkProgram(const char* vertexSource, const char* fragmentSource, std::string& log)
{
    QOpenGLFunctions* f = CurrentFunctions();
    if (f == nullptr || !f->hasOpenGLFeature(QOpenGLFunctions::Shaders)) {
        log = "The OpenGL driver offers no shaders.";
        return 0;
    }
    const GLuint vertex = CompileStage(*f, GL_VERTEX_SHADER, vertexSource, log);
    const GLuint fragment = CompileStage(*f, GL_FRAGMENT_SHADER, fragmentSource, log);
    if (vertex == 0 || fragment == 0) {
        f->glDeleteShader(vertex);
        f->glDeleteShader(fragment);
        return 0;
    }
    const GLuint program = f->glCreateProgram();
    f->glAttachShader(program, vertex);
    f->glAttachShader(program, fragment);
    f->glLinkProgram(program);
    // The program keeps what it needs; the stages go with it when it is deleted.
    f->glDeleteShader(vertex);
    f->glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    f->glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        char text[1024] = {};
        f->glGetProgramInfoLog(program, sizeof text, nullptr, text);
        log += text;
        f->glDeleteProgram(program);
        return 0;
    }
    return program;
}

uint32_t LinkModelProgram(std::string& log)
{
    return LinkProgram(kModelVertexShader, kModelFragmentShader, log);
}

} // namespace shared
