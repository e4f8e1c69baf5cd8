/*
 * Fills numbered placeholders in one pass from left to right. Inserted text is not scanned again,
 * so an argument containing "{0}" comes out unchanged.
 */
#include "engine/core/Format.h"

namespace engine {

std::string FormatIndexed(std::string_view pattern, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{') {
            size_t close = pattern.find('}', i);
            if (close != std::string_view::npos && close > i + 1) {
                std::string_view digits = pattern.substr(i + 1, close - i - 1);
                bool numeric = digits.find_first_not_of("0123456789") == std::string_view::npos;
                if (numeric) {
                    size_t index = std::stoul(std::string(digits));
                    if (index < args.size()) {
                        out += args[index];
                        i = close;
                        continue;
                    }
                }
            }
        }
        // Also reached by a brace that starts no usable placeholder: "{}", "{x}", or "{5}" with
        // two arguments is copied character by character.
        out += pattern[i];
    }
    return out;
}

}  // namespace engine
