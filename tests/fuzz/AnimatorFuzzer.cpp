// libFuzzer target: the animator-controller reader on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/anim/AnimatorControllerLoader.h"
#include "engine/core/Errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input has no terminating null, so the view needs the size.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // DataError is an accepted refusal; any other exception escapes and libFuzzer reports a crash.
    try {
        engine::AnimatorControllerLoader::Parse(text, "fuzz.json");
    } catch (const engine::DataError&) {
    }
    return 0;
}
