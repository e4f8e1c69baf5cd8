#include "engine/render/Screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/Format.h"
#include "engine/core/Log.h"

// Static linkage keeps this copy of the writer private, whatever else in the program embeds it.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {

bool Screenshot::WritePng(const std::string& path, const Image& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() < static_cast<size_t>(image.width * image.height * 4)) {
        Log::Warning(Format("Screenshot \"{0}\" has no pixels", path));
        return false;
    }
    // PNG rows run top to bottom; the flag is this file's private copy of the writer's state.
    stbi_flip_vertically_on_write(1);
    // Encoded in memory and written here, so that a write that fails (a full disk) is noticed.
    std::string png;
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    if (!stbi_write_png_to_func(append, &png, image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
        Log::Warning(Format("Could not encode screenshot \"{0}\"", path));
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        Log::Warning(Format("Could not write screenshot \"{0}\" ({1})", path, std::strerror(errno)));
        return false;
    }
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size() && std::fflush(file) == 0;
    const int error = errno;
    if (std::fclose(file) != 0 || !written) {
        Log::Warning(Format("Could not write screenshot \"{0}\" ({1})", path, std::strerror(written ? errno : error)));
        return false;
    }
    return true;
}

}  // namespace engine
