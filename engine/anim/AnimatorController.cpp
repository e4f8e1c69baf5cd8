/*
 * Turns the parameter type and condition mode enums into the words that controller files use for
 * them, and finds parameters, layers and states by name. The lookups are linear scans that compare
 * names exactly, case included, and return the position in the vector, which is the index that
 * transitions and conditions store.
 */
#include "engine/anim/AnimatorController.h"

namespace engine {

std::string_view ToString(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Float: return "float";
        case AnimatorParameterType::Int: return "int";
        case AnimatorParameterType::Bool: return "bool";
        case AnimatorParameterType::Trigger: return "trigger";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

std::string_view ToString(ConditionMode mode) {
    switch (mode) {
        case ConditionMode::Greater: return "greater";
        case ConditionMode::Less: return "less";
        case ConditionMode::Equals: return "equals";
        case ConditionMode::NotEqual: return "notEqual";
        case ConditionMode::If: return "if";
        case ConditionMode::IfNot: return "ifNot";
        case ConditionMode::Trigger: return "trigger";
    }
    return "?";
}

// The first match wins, so a name must be unique within its layer; the loader refuses duplicates.
int AnimatorLayer::FindState(std::string_view stateName) const {
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == stateName) return static_cast<int>(i);
    }
    return -1;
}

int AnimatorController::FindParameter(std::string_view parameterName) const {
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name == parameterName) return static_cast<int>(i);
    }
    return -1;
}

int AnimatorController::FindLayer(std::string_view layerName) const {
    for (size_t i = 0; i < layers.size(); ++i) {
        if (layers[i].name == layerName) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace engine
