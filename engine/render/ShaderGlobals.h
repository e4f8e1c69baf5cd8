#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Math.h"

namespace engine {

class Shader;
class Texture;

// Values every shader can read by name ("_BlurTexture", "_GrassMacroPower", "_blurOffset"...).
// A program picks up the globals it declares when it is bound; a material's own value of the same
// name wins. The per-frame camera and sun values travel in the FrameData uniform block instead.
class ShaderGlobals {
public:
    void SetFloat(const std::string& name, float v);
    void SetVector(const std::string& name, const Vec4& v);
    void SetMatrix(const std::string& name, const Mat4& m);
    void SetTexture(const std::string& name, std::shared_ptr<Texture> texture);

    float GetFloat(const std::string& name, float fallback = 0.0f) const;
    Vec4 GetVector(const std::string& name, const Vec4& fallback = Vec4(0.0f)) const;
    std::shared_ptr<Texture> GetTexture(const std::string& name) const;
    bool HasTexture(const std::string& name) const { return _textures.count(name) != 0; }

    // Bumped on every change (passes and tests can tell whether a value moved).
    uint64_t Version() const { return _version; }

    // Sends the scalar values this program declares. Textures are bound by Material::Apply,
    // which owns the texture unit numbering, through ForEachTexture.
    void ApplyValues(Shader& shader) const;
    template <class F>
    void ForEachTexture(F&& f) const {
        for (const auto& [name, tex] : _textures) f(name, tex);
    }

private:
    std::map<std::string, float> _floats;
    std::map<std::string, Vec4> _vectors;
    std::map<std::string, Mat4> _matrices;
    std::map<std::string, std::shared_ptr<Texture>> _textures;
    uint64_t _version = 1;
};

}  // namespace engine
