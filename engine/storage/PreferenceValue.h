#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace engine {

// The JSON document type of the preferences file. Its floating-point type is float, not double:
// the parser then reads "0.1" with strtof (correctly rounded straight to float) and the writer
// prints the shortest text that reads back to the same float. Going through double instead would
// round twice, which for a decimal close to a float midpoint can land on the neighbouring float.
using PreferenceJson = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t,
                                            std::uint64_t, float>;

// One stored preference. The last alternative keeps an entry that a person wrote into the file by
// hand with a type the store does not read (a boolean, an array, an integer beyond int): it is
// written back unchanged so that hand edits are never lost, and reads of it give the default.
using PreferenceValue = std::variant<int, float, std::string, PreferenceJson>;

// Sorted by key, so the file is written in a stable order that diffs well.
using PreferenceEntries = std::map<std::string, PreferenceValue, std::less<>>;

// "int", "float", "string", or for a kept entry what it holds ("boolean", "array", ...).
std::string PreferenceTypeName(const PreferenceValue& value);

}  // namespace engine
