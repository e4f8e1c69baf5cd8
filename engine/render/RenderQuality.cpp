/*
 * Turns a quality preset into renderer settings and converts presets to and from their names. A
 * preset overwrites a fixed group of fields in a copy of the caller's settings and leaves the
 * rest. Renderer::ApplyQuality carries such settings into a running renderer field by field, so a
 * field added to the presets has to be added there too; it does not copy renderScale, which
 * SetRenderScale changes.
 */
#include "engine/render/RenderQuality.h"

namespace engine {

RendererSettings QualitySettings(RenderQuality quality, RendererSettings s) {
    switch (quality) {
        case RenderQuality::Low:
            // A 1920 x 1080 output is drawn at 1344 x 756 and then scaled up.
            s.renderScale = 0.7f;
            s.shadowMapSize = 1024;
            s.shadowCascades = 1;
            s.softShadows = false;
            s.trilinear = false;
            s.shadowDistance = 40.0f;
            s.grassDistance = 20.0f;
            s.grassDensity = 0.4f;
            // Two samples where the context multisamples (phones do it at little cost); none on a
            // software rasteriser, where FXAA would cost a third of the frame.
            s.msaaSamples = 2;
            s.fxaa = false;
            s.terrainLodDistances = {16.0f, 40.0f, 90.0f};
            s.instanceLodDistance = 25.0f;
            s.instanceDrawDistance = 350.0f;
            break;
        case RenderQuality::Medium:
            s.renderScale = 1.0f;
            s.shadowMapSize = 1024;
            // Cascades sit side by side in the shadow map, so this makes it 2048 x 1024.
            s.shadowCascades = 2;
            s.softShadows = true;
            s.trilinear = true;
            s.shadowDistance = 60.0f;
            s.grassDistance = 30.0f;
            s.grassDensity = 0.75f;
            s.msaaSamples = 4;
            // Takes effect only where the camera target ends up without multisampling.
            s.fxaa = true;
            s.terrainLodDistances = {40.0f, 90.0f, 180.0f};
            s.instanceLodDistance = 60.0f;
            s.instanceDrawDistance = 600.0f;
            break;
        case RenderQuality::High:
            s.renderScale = 1.0f;
            s.shadowMapSize = 2048;
            s.shadowCascades = 2;
            s.softShadows = true;
            s.trilinear = true;
            s.shadowDistance = 90.0f;
            s.grassDistance = 40.0f;
            s.grassDensity = 1.0f;
            s.msaaSamples = 4;
            s.fxaa = true;
            s.terrainLodDistances = {60.0f, 130.0f, 260.0f};
            s.instanceLodDistance = 90.0f;
            s.instanceDrawDistance = 900.0f;
            break;
    }
    return s;
}

// The match is exact and case-sensitive: "Low" gives nothing.
std::optional<RenderQuality> ParseRenderQuality(const std::string& name) {
    if (name == "low") return RenderQuality::Low;
    if (name == "medium") return RenderQuality::Medium;
    if (name == "high") return RenderQuality::High;
    return std::nullopt;
}

const char* RenderQualityName(RenderQuality quality) {
    switch (quality) {
        case RenderQuality::Low: return "low";
        case RenderQuality::Medium: return "medium";
        case RenderQuality::High: return "high";
    }
    // Reached only by a value outside the enum, for which QualitySettings returns its input
    // unchanged.
    return "medium";
}

}  // namespace engine
