// libFuzzer target: the best-run reader on arbitrary bytes, and on arbitrary bytes that carry a
// valid checksum (so the fields behind it are reached too).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Errors.h"
#include "game/runs/RunFile.h"

using Scripts::Runs::RunFile;

namespace {
void Read(std::string_view bytes) {
    try {
        const Scripts::Runs::RunRecord run = RunFile::Decode(bytes, "fuzz.run", "jump", 0.02);
        // What is read can be written and read back the same.
        const std::vector<uint8_t> again = RunFile::Encode(run);
        const auto back = RunFile::Decode(std::string_view(reinterpret_cast<const char*>(again.data()), again.size()),
                                          "again.run", "jump", 0.02);
        if (back.totalSteps != run.totalSteps || back.track.Size() != run.track.Size()) __builtin_trap();
    } catch (const engine::DataError&) {
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Read(std::string_view(reinterpret_cast<const char*>(data), size));
    std::string sealed(reinterpret_cast<const char*>(data), size);
    const uint64_t sum = RunFile::Checksum(data, size);
    for (int i = 0; i < 8; ++i) sealed.push_back(static_cast<char>(sum >> (8 * i)));
    Read(sealed);
    return 0;
}
