// libFuzzer target: the ride-file reader (--input) on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/Errors.h"
#include "engine/input/InputRecording.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const engine::InputRecording recording = engine::InputRecording::Parse(text, "fuzz.json");
        // What is read can be written and read back the same.
        const engine::InputRecording again = engine::InputRecording::Parse(recording.ToJson(), "again.json");
        if (again.events.size() != recording.events.size()) __builtin_trap();
    } catch (const engine::DataError&) {
    }
    return 0;
}
