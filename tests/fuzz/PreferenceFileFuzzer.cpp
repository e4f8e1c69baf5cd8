// libFuzzer target: the preference file's reader and writer. Whatever the reader accepts, the
// writer must turn into a file the reader takes back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Errors.h"
#include "engine/storage/PreferenceFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::PreferenceJson document;
    try {
        document = engine::PreferenceFile::Parse(text, "prefs.json");
    } catch (const engine::DataError&) {
        return 0;
    }
    if (!document.is_object()) return 0;
    const std::string written = engine::PreferenceFile::Serialize(engine::PreferenceFile::ToEntries(document));
    try {
        const std::string rewritten =
            engine::PreferenceFile::Serialize(engine::PreferenceFile::ToEntries(engine::PreferenceFile::Parse(written, "saved.json")));
        if (rewritten != written) __builtin_trap();
    } catch (const engine::DataError&) {
        __builtin_trap();  // written, but not readable back
    }
    return 0;
}
