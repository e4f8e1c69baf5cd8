/*
 * Copies the grass fields into the renderer's shader globals at start and whenever SetProperties
 * is called; a field changed in between has no effect until the next call, and a null texture is
 * skipped.
 */
#include "game/environment/GrassShaderManager.h"

#include "engine/render/Renderer.h"
#include "engine/scene/Runtime.h"

namespace Scripts::Shaders {

void GrassShaderManager::SetProperties() {
    auto* renderer = GetRuntime().FindService<engine::Renderer>();
    if (!renderer) return;  // headless: nothing draws the grass
    engine::ShaderGlobals& g = renderer->Globals();
    if (GrassMacroVariation) g.SetTexture("_GrassMacroVariation", GrassMacroVariation);
    g.SetFloat("_GrassMacroPower", GrassMacroPower);
    g.SetFloat("_GrassMacroSmall", GrassMacroSmall);
    g.SetFloat("_GrassMacroMedium", GrassMacroMedium);
    g.SetFloat("_GrassMacroLarge", GrassMacroLarge);
}

}  // namespace Scripts::Shaders
