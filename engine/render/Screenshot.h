#pragma once

#include <string>

#include "engine/render/ProceduralTextures.h"

namespace engine {

class Screenshot {
public:
    // Writes an image (rows bottom to top, as GL reads them) as a PNG with the top row first.
    // False, with a warning naming the file, when it cannot be written.
    static bool WritePng(const std::string& path, const Image& image);
};

}  // namespace engine
