/*
 * Builds GL programs from GLSL source pairs and sends uniform values to them. The constructor and
 * Rebuild both go through LinkProgram, which compiles two stages behind the text from Preamble,
 * links them and ties the FrameData block to its binding point. The setters find their uniform
 * through Location, a per-program cache, and then write to whichever program is in use, so Use
 * comes first. The version line is read at each build, so it has to be set before the first shader
 * is made.
 */
#include "engine/render/Shader.h"

#include <epoxy/gl.h>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Errors.h"
#include "engine/core/Format.h"

namespace engine {

namespace {

// A shader's or a program's info log; glGet*iv and glGet*InfoLog are the matching pair.
template <class GetIv, class GetLog>
std::string InfoLog(unsigned id, GetIv getIv, GetLog getLog) {
    // GL's length counts the closing null. With no log it can be 0, and the buffer still gets one
    // byte.
    GLint length = 0;
    getIv(id, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(length > 1 ? length : 1), '\0');
    getLog(id, length, nullptr, log.data());
    return log;
}

// The caller owns the returned shader object. On failure the log is read before the object is
// deleted, since it goes with it.
unsigned CompileStage(const std::string& shaderName, GLenum stage, const std::string& text) {
    unsigned id = glCreateShader(stage);
    const char* src = text.c_str();
    glShaderSource(id, 1, &src, nullptr);
    glCompileShader(id);
    GLint ok = 0;
    glGetShaderiv(id, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        std::string log = InfoLog(id, glGetShaderiv, glGetShaderInfoLog);
        glDeleteShader(id);
        throw Error(Format("Shader \"{0}\": the {1} stage does not compile: {2}", shaderName,
                           stage == GL_VERTEX_SHADER ? "vertex" : "fragment", log));
    }
    return id;
}

}  // namespace

// Order matters: GLSL wants #version first, and the defines must precede the source that tests
// them. With the default version line, {"SKINNED"} gives "#version 330 core", then "#define
// SKINNED".
std::string Shader::Preamble(const std::vector<std::string>& defines) {
    std::string text = s_versionLine + "\n";
    // ES has no default float precision in fragment shaders and none at all for shadow samplers;
    // highp everywhere keeps world positions and shadow depths exact on mobile GPUs too.
    if (IsGles()) {
        text +=
            "precision highp float;\nprecision highp int;\nprecision highp sampler2D;\n"
            "precision highp sampler2DShadow;\n";
    }
    for (const std::string& d : defines) text += "#define " + d + "\n";
    return text;
}

namespace {

// Compiles and links one program; throws Error naming the shader on failure.
unsigned LinkProgram(const std::string& name, const std::string& vertexSource, const std::string& fragmentSource,
                     const std::vector<std::string>& defines) {
    std::string preamble = Shader::Preamble(defines);
    unsigned vs = CompileStage(name, GL_VERTEX_SHADER, preamble + vertexSource);
    // CompileStage frees only its own shader, so a failing fragment stage has to release the
    // finished vertex stage here before the error travels on.
    unsigned fs = 0;
    try {
        fs = CompileStage(name, GL_FRAGMENT_SHADER, preamble + fragmentSource);
    } catch (...) {
        glDeleteShader(vs);
        throw;
    }
    unsigned program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion here; they go when the program does, on the
    // failure path too.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        std::string log = InfoLog(program, glGetProgramiv, glGetProgramInfoLog);
        glDeleteProgram(program);
        throw Error(Format("Shader \"{0}\" does not link: {1}", name, log));
    }
    // Linking resets block bindings, so this is done for every new program. One that does not use
    // FrameData has no index and is left alone.
    unsigned block = glGetUniformBlockIndex(program, "FrameData");
    if (block != GL_INVALID_INDEX) glUniformBlockBinding(program, block, Shader::kFrameBlockBinding);
    return program;
}

}  // namespace

// _name is declared before _program and so is initialised first; LinkProgram can therefore read it
// after the move.
Shader::Shader(std::string name, const std::string& vertexSource, const std::string& fragmentSource,
               const std::vector<std::string>& defines)
    : _name(std::move(name)), _program(LinkProgram(_name, vertexSource, fragmentSource, defines)) {}

void Shader::Rebuild(const std::string& vertexSource, const std::string& fragmentSource,
                     const std::vector<std::string>& defines) {
    // Linked before anything is touched, so a throw leaves the old program and its cached
    // locations in place.
    unsigned program = LinkProgram(_name, vertexSource, fragmentSource, defines);
    if (_program) glDeleteProgram(_program);
    _program = program;
    // Locations belong to one linked program; the new one may number its uniforms differently.
    _locations.clear();
}

Shader::~Shader() {
    if (_program) glDeleteProgram(_program);
}

void Shader::Use() const {
    glUseProgram(_program);
}

// A result of -1 is cached as well, so a missing name costs one GL query per program, not one per
// call.
int Shader::Location(const std::string& uniform) const {
    auto it = _locations.find(uniform);
    if (it != _locations.end()) return it->second;
    int loc = glGetUniformLocation(_program, uniform.c_str());
    _locations.emplace(uniform, loc);
    return loc;
}

// As in the other setters, a name the program lacks is skipped silently, so callers can send the
// same values to every variant.
void Shader::SetFloat(const std::string& name, float v) const {
    if (int l = Location(name); l >= 0) glUniform1f(l, v);
}

void Shader::SetInt(const std::string& name, int v) const {
    if (int l = Location(name); l >= 0) glUniform1i(l, v);
}

void Shader::SetVec4(const std::string& name, const Vec4& v) const {
    if (int l = Location(name); l >= 0) glUniform4fv(l, 1, glm::value_ptr(v));
}

void Shader::SetVec3(const std::string& name, const Vec3& v) const {
    if (int l = Location(name); l >= 0) glUniform3fv(l, 1, glm::value_ptr(v));
}

void Shader::SetMat4(const std::string& name, const Mat4& m) const {
    if (int l = Location(name); l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(m));
}

// The count check also keeps m[0] from being read when there are no matrices.
void Shader::SetMat4Array(const std::string& name, const Mat4* m, int count) const {
    if (int l = Location(name); l >= 0 && count > 0) glUniformMatrix4fv(l, count, GL_FALSE, glm::value_ptr(m[0]));
}

}  // namespace engine
