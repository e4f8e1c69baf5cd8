// libFuzzer target: the ride-file reader (--input) on arbitrary bytes, and the kept-ride reader
// (the header, the events, the end) on the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Errors.h"
#include "engine/input/InputRecording.h"
#include "game/replay/RideFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const engine::InputRecording recording = engine::InputRecording::Parse(text, "fuzz.json");
        // What is read can be written and read back the same.
        const engine::InputRecording again = engine::InputRecording::Parse(recording.ToJson(), "again.json");
        if (again.events.size() != recording.events.size()) __builtin_trap();
    } catch (const engine::DataError&) {
    }
    try {
        const Scripts::Replay::RideFile ride = Scripts::Replay::RideFile::Parse(text, "fuzz.json");
        // A header that was read writes out as one that reads again.
        const std::string again = "{\"header\": " + ride.header.ToJson().dump() + ", \"events\": [\n]}\n";
        if (Scripts::Replay::RideFile::Parse(again, "again.json").header.scene != ride.header.scene) __builtin_trap();
    } catch (const engine::DataError&) {
    }
    return 0;
}
