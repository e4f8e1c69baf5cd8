#pragma once

#include <string>
#include <string_view>

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

// The word a controller file uses for the type ("float", "int", "bool", "trigger").
std::string_view ToString(AnimatorParameterType type);

// A parameter as a controller declares it. Only the default that matches the type is read; a trigger
// always starts cleared.
struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

}  // namespace engine
