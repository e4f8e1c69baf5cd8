#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/Math.h"

namespace engine {

class Shader;
class ShaderGlobals;
class Texture;

enum class CullMode { Back, Front, Off };
enum class BlendMode { Opaque, Alpha, Additive };

// Render queues in drawing order; transparent materials draw after the sky, back to front.
enum class RenderQueue : int { Opaque = 2000, AlphaTest = 2450, Transparent = 3000 };

// A shader plus the values it is drawn with, and the fixed-function state around it. Copies are
// independent instances (a component that edits its material takes its own copy).
class Material {
public:
    explicit Material(std::shared_ptr<Shader> shader, std::string name = "material");
    // A material that only carries values, without a program (a light cookie's parameters, or
    // values checked where there is no GL context); drawing with it throws NullReferenceError.
    struct ValuesOnly {};
    Material(ValuesOnly, std::string name);

    const std::string& Name() const { return _name; }
    const std::shared_ptr<Shader>& GetShader() const { return _shader; }
    std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }

    void SetFloat(const std::string& name, float v) { _floats[name] = v; }
    void SetVector(const std::string& name, const Vec4& v) { _vectors[name] = v; }
    void SetColor(const std::string& name, const Color& c) { _vectors[name] = Vec4(c.r, c.g, c.b, c.a); }
    void SetTexture(const std::string& name, std::shared_ptr<Texture> t) { _textures[name] = std::move(t); }
    float GetFloat(const std::string& name, float fallback = 0.0f) const;
    Vec4 GetVector(const std::string& name, const Vec4& fallback = Vec4(0.0f)) const;
    std::shared_ptr<Texture> GetTexture(const std::string& name) const;
    bool HasFloat(const std::string& name) const { return _floats.count(name) != 0; }
    bool HasVector(const std::string& name) const { return _vectors.count(name) != 0; }

    CullMode cull = CullMode::Back;
    BlendMode blend = BlendMode::Opaque;
    bool depthWrite = true;
    bool depthTest = true;
    RenderQueue queue = RenderQueue::Opaque;
    bool castShadows = true;

    // Binds the program, the globals it declares (when they changed since it was last bound),
    // this material's values and textures, and the render state. Texture units from
    // `firstTextureUnit` up are used; lower ones belong to the renderer (the shadow map).
    // `program` replaces the material's own program (a variant of it, such as the instanced one).
    void Apply(const ShaderGlobals& globals, int firstTextureUnit, Shader* program = nullptr) const;

private:
    std::shared_ptr<Shader> _shader;
    std::string _name;
    std::map<std::string, float> _floats;
    std::map<std::string, Vec4> _vectors;
    std::map<std::string, std::shared_ptr<Texture>> _textures;
};

// Sets the fixed-function state of a material (also used for the renderer's own draws).
void ApplyRenderState(CullMode cull, BlendMode blend, bool depthTest, bool depthWrite);

}  // namespace engine
