/*
 * Splits a bracketed control path at its slashes and compares names without regard to case.
 */
#include "engine/input/InputPath.h"

#include <cctype>

namespace engine {

// `out` is filled as parsing goes, so a false return can leave part of a path in it: "<Pad>/a//b"
// fails with layout "Pad" and control "a" set.
bool InputPath::Parse(std::string_view text, InputPath& out) {
    out = {};
    if (text.size() < 4 || text.front() != '<') return false;
    const size_t close = text.find('>');
    if (close == std::string_view::npos || close == 1 || close + 1 >= text.size() || text[close + 1] != '/') {
        return false;
    }
    out.layout = std::string(text.substr(1, close - 1));
    std::string_view rest = text.substr(close + 2);
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        std::string_view name = rest.substr(0, slash);
        if (name.empty()) return false;
        out.controls.emplace_back(name);
        if (slash == std::string_view::npos) break;
        rest = rest.substr(slash + 1);
        if (rest.empty()) return false;
    }
    // No controls are found when the text ends right after the slash, as in "<Pad>/".
    return !out.controls.empty();
}

bool InputPath::NamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace engine
