#pragma once

#include <string>
#include <vector>

namespace engine {

// GLSL of the renderer's own shaders, without version lines (Shader adds them). Names:
//   "Lit"       meshes: _Color x _MainTex x vertex colour, sun + shadows + ambient + fog
//               (define INSTANCED for per-instance matrices and colours at locations 4..8)
//   "Unlit"     lines and markers: _Color x _MainTex x vertex colour
//   "Terrain"   four ground layers (_Layer0.._Layer3) blended by the splat map (_Splat)
//   "Grass"     instanced tufts with wind and macro variation
//   "Sky"       gradient, sun and drifting clouds, drawn at the far plane
//   "ShadowCaster" depth only (INSTANCED as for "Lit")
//   "Blit"      copies _MainTex
//   "Blur"      one dual-filter blur step at "_blurOffset" texels, scaled by "_strength"
//   "Cloth"     "Lit" with flutter from "_objectVelocity" and the clock "_t"
//   "Decal"     alpha-blended tyre tracks ("_Tracks_Color", "_Tiling", "_Tracks_Falloff",
//               "_Decal_Falloff"); give its material the Transparent queue
struct BuiltinShader {
    std::string name;
    std::string vertex;
    std::string fragment;
};

class BuiltinShaders {
public:
    static const std::vector<BuiltinShader>& All();
    // Null when there is no such shader.
    static const BuiltinShader* Find(const std::string& name);
};

}  // namespace engine
