#pragma once

#include <optional>
#include <string>

#include "engine/render/Renderer.h"

namespace engine {

// The renderer's quality presets, for the settings menu to store. Low is the phone default.
enum class RenderQuality { Low = 0, Medium = 1, High = 2 };

// The settings of a preset on top of `base` (colours, fog and clouds are kept): shadow map size
// and cascades, grass density and distance, anti-aliasing, render scale, level-of-detail distances.
RendererSettings QualitySettings(RenderQuality quality, RendererSettings base = {});
// "low", "medium", "high"; nothing for another word.
std::optional<RenderQuality> ParseRenderQuality(const std::string& name);
const char* RenderQualityName(RenderQuality quality);

}  // namespace engine
