#include "engine/render/Image.h"

namespace engine {

Color Image::Pixel(int x, int y) const {
    size_t i = static_cast<size_t>((y * width + x) * 4);
    return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, rgba[i + 3] / 255.0f};
}

}  // namespace engine
