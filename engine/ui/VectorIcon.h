#pragma once

#include <cstdint>
#include <map>
#include <string_view>
#include <utility>

#include "engine/ui/Graphic.h"
#include "engine/ui/UiAtlas.h"

namespace engine {

enum class IconShape : uint8_t {
    ArrowLeft, ArrowRight, ArrowUp, ArrowDown,
    ChevronLeft, ChevronRight, ChevronUp, ChevronDown,
    Gear, Camera, Marker, Rewind,
};

// Simple vector icons, drawn from outlines rasterised (anti-aliased) into the UI atlas at the
// pixel size they are shown at.
class IconRasterizer {
public:
    // The icon's square region at `pixels` per side, rasterised on first use.
    static UiAtlas::Region Get(IconShape shape, int pixels, UiAtlas& atlas);
    // The icon's coverage (one byte per pixel, rows top to bottom), for tests.
    static std::vector<uint8_t> Rasterize(IconShape shape, int pixels);
    // "gear", "arrow-left", ...; false for an unknown name.
    static bool FromName(std::string_view name, IconShape& shape);
};

// An icon filling the largest square that fits its rectangle, tinted by `color`.
class VectorIcon : public CopyableComponent<VectorIcon, Graphic> {
public:
    IconShape shape = IconShape::ArrowRight;
    void Populate(UiMesh& mesh, const GraphicContext& context) override;
};

}  // namespace engine
