#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

namespace engine {

// Logs each distinct warning once. Per-frame code that names a missing parameter, state or receiver
// would otherwise repeat the same line every frame and bury everything else in the log.
class OnceWarnings {
public:
    // Writes `message` unless a warning with the same key was already written.
    void Warn(const std::string& key, std::string_view message);
    bool Warned(const std::string& key) const { return _keys.contains(key); }
    void Clear() { _keys.clear(); }

private:
    std::unordered_set<std::string> _keys;
};

}  // namespace engine
