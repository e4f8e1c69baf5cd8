/*
 * Keeps named values in one map per type and copies the numeric ones into a shader on request.
 * Setters raise a shared version number, getters fall back when a name is absent, and ApplyValues
 * pushes floats, vectors and matrices through the shader's own setters, which skip undeclared
 * names.
 */
#include "engine/render/ShaderGlobals.h"

#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace engine {

void ShaderGlobals::SetFloat(const std::string& name, float v) {
    auto [it, added] = _floats.try_emplace(name, v);
    if (added || it->second != v) {
        it->second = v;
        ++_version;
    }
}

void ShaderGlobals::SetVector(const std::string& name, const Vec4& v) {
    auto [it, added] = _vectors.try_emplace(name, v);
    if (added || it->second != v) {
        it->second = v;
        ++_version;
    }
}

// Matrices and textures are not compared, so setting an equal one still raises the version.
void ShaderGlobals::SetMatrix(const std::string& name, const Mat4& m) {
    _matrices[name] = m;
    ++_version;
}

void ShaderGlobals::SetTexture(const std::string& name, std::shared_ptr<Texture> texture) {
    _textures[name] = std::move(texture);
    ++_version;
}

float ShaderGlobals::GetFloat(const std::string& name, float fallback) const {
    auto it = _floats.find(name);
    return it == _floats.end() ? fallback : it->second;
}

Vec4 ShaderGlobals::GetVector(const std::string& name, const Vec4& fallback) const {
    auto it = _vectors.find(name);
    return it == _vectors.end() ? fallback : it->second;
}

std::shared_ptr<Texture> ShaderGlobals::GetTexture(const std::string& name) const {
    auto it = _textures.find(name);
    return it == _textures.end() ? nullptr : it->second;
}

// The shader has to be in use already, because its setters write to the current program.
void ShaderGlobals::ApplyValues(Shader& shader) const {
    for (const auto& [name, v] : _floats) shader.SetFloat(name, v);
    for (const auto& [name, v] : _vectors) shader.SetVec4(name, v);
    for (const auto& [name, m] : _matrices) shader.SetMat4(name, m);
}

}  // namespace engine
