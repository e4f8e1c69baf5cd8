#pragma once

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Replaces "{0}", "{1}", ... in a message template with the given arguments, in the way the game's
// messages are written ("A {0} component must be attached to a parent Scenelet"). An index without
// a matching argument is left as it stands.
std::string FormatIndexed(std::string_view pattern, const std::vector<std::string>& args);

template <class T>
std::string ToText(const T& value) {
    if constexpr (std::is_convertible_v<T, std::string_view>) {
        return std::string(std::string_view(value));
    } else {
        std::ostringstream out;
        out << value;
        return out.str();
    }
}

template <class... Args>
std::string Format(std::string_view pattern, const Args&... args) {
    return FormatIndexed(pattern, {ToText(args)...});
}

}  // namespace engine
