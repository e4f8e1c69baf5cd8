/*
 * Holds named shader values and sends them to a program together with the fixed-function state.
 * Apply binds the program, sends the globals, then the material's own floats and vectors, then
 * textures on consecutive units, and last the render state. The order matters, because uniforms go
 * to the program in use and later values replace earlier ones.
 */
#include "engine/render/Material.h"

#include <epoxy/gl.h>

#include "engine/core/Errors.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderGlobals.h"
#include "engine/render/Texture.h"

namespace engine {

Material::Material(std::shared_ptr<Shader> shader, std::string name)
    : _shader(std::move(shader)), _name(std::move(name)) {
    // Rejects a null shader at construction instead of at the first draw; the ValuesOnly
    // constructor is the way to have none.
    if (!_shader) throw NullReferenceError("Material \"" + _name + "\" has no shader");
}

Material::Material(ValuesOnly, std::string name) : _name(std::move(name)) {
}

float Material::GetFloat(const std::string& name, float fallback) const {
    auto it = _floats.find(name);
    return it == _floats.end() ? fallback : it->second;
}

Vec4 Material::GetVector(const std::string& name, const Vec4& fallback) const {
    auto it = _vectors.find(name);
    return it == _vectors.end() ? fallback : it->second;
}

std::shared_ptr<Texture> Material::GetTexture(const std::string& name) const {
    auto it = _textures.find(name);
    return it == _textures.end() ? nullptr : it->second;
}

// Sets each switch explicitly in both directions, so the result does not depend on what the
// previous draw left behind.
void ApplyRenderState(CullMode cull, BlendMode blend, bool depthTest, bool depthWrite) {
    if (cull == CullMode::Off) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(cull == CullMode::Back ? GL_BACK : GL_FRONT);
    }
    switch (blend) {
        case BlendMode::Opaque:
            glDisable(GL_BLEND);
            break;
        case BlendMode::Alpha:
            glEnable(GL_BLEND);
            // Alpha has its own factors so that coverage builds up: 0.5 over 0.5 gives 0.5 + 0.5 *
            // 0.5 = 0.75, where the colour factors would give 0.5.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Additive:
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            break;
    }
    if (depthTest) {
        glEnable(GL_DEPTH_TEST);
        // Fragments at exactly the stored depth pass, so the same geometry can be drawn over
        // itself.
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    // The mask also governs glClear, so it must be on again before the depth buffer is cleared.
    // With the depth test off, GL writes no depth whatever the mask says.
    glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);
}

void Material::Apply(const ShaderGlobals& globals, int firstTextureUnit, Shader* program) const {
    // A replacement program lets even a material without a shader be applied.
    if (!program && !_shader) throw NullReferenceError("Material \"" + _name + "\" has no shader");
    Shader& s = program ? *program : *_shader;
    s.Use();
    // Globals first, so this material's values of the same name overwrite them. Because a
    // material can overwrite a global, the globals are re-sent whenever the material changes too;
    // the version check only saves the work for consecutive draws of one program.
    globals.ApplyValues(s);
    for (const auto& [name, v] : _floats) s.SetFloat(name, v);
    for (const auto& [name, v] : _vectors) s.SetVec4(name, v);

    int unit = firstTextureUnit;
    auto bind = [&](const std::string& name, const std::shared_ptr<Texture>& tex) {
        int loc = s.Location(name);
        // A texture that is null or that the program does not use takes no unit, so the numbering
        // has no gaps.
        if (loc < 0 || !tex) return;
        tex->Bind(unit);
        glUniform1i(loc, unit);
        ++unit;
    };
    globals.ForEachTexture([&](const std::string& name, const std::shared_ptr<Texture>& tex) {
        // A global is skipped when the material has an entry of that name, even a null one, so a
        // shared name does not use two units.
        if (_textures.count(name) == 0) bind(name, tex);
    });
    for (const auto& [name, tex] : _textures) bind(name, tex);
    ApplyRenderState(cull, blend, depthTest, depthWrite);
}

}  // namespace engine
