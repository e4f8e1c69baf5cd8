#include "engine/storage/PreferenceValue.h"

namespace engine {

std::string PreferenceTypeName(const PreferenceValue& value) {
    switch (value.index()) {
        case 0: return "int";
        case 1: return "float";
        case 2: return "string";
        default: break;
    }
    const PreferenceJson& kept = std::get<PreferenceJson>(value);
    // The only numbers kept rather than read are integers that do not fit an int.
    if (kept.is_number()) return "an integer outside the int range";
    return kept.type_name();
}

}  // namespace engine
