/*
 * Remembers used keys, so a repeated warning is logged just once.
 */
#include "engine/anim/OnceWarnings.h"

#include "engine/core/Log.h"

namespace engine {

void OnceWarnings::Warn(const std::string& key, std::string_view message) {
    if (_keys.insert(key).second) Log::Warning(message);
}

}  // namespace engine
