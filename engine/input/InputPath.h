#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A control path "<Layout>/control/child" split into its layout name and its control names.
// Names compare without regard to case, so "<keyboard>/Q" and "<Keyboard>/q" name the same key.
struct InputPath {
    std::string layout;
    std::vector<std::string> controls;

    // False when the text is not of the form "<Layout>/name[/name...]".
    static bool Parse(std::string_view text, InputPath& out);
    static bool NamesEqual(std::string_view a, std::string_view b);
};

}  // namespace engine
