#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "engine/input/InputActionAsset.h"

namespace engine {

class InputSystem;

// Reads an input definition (a JSON file) into an action asset of `system`, building every
// processor, interaction and composite it names from the system's registry, so the game's own
// ones must be registered first. The format:
//
//   { "name": "Inputs",
//     "maps": [ { "name": "Bike", "id": "...",
//                 "actions": [ { "name": "Steer", "id": "...", "type": "PassThrough" | "Value" | "Button",
//                                "expectedControlType": "Axis", "processors": "AxisDeadzone(min=0.1,max=1)",
//                                "interactions": "", "initialStateCheck": false } ],
//                 "bindings": [ { "name": "", "id": "...", "path": "<Keyboard>/q", "action": "Jump",
//                                 "processors": "", "interactions": "", "groups": "",
//                                 "isComposite": false, "isPartOfComposite": false } ] } ],
//     "controlSchemes": [] }
//
// A composite's "path" is its call ("2DVector(mode=1)"); its parts follow it with
// "isPartOfComposite": true and the part's name as "name". Anything malformed or incomplete throws
// DataError naming the file, the element and what is wrong.
std::unique_ptr<InputActionAsset> LoadInputDefinition(InputSystem& system, const std::filesystem::path& file);
// The same from text; `sourceName` stands for the file in messages.
std::unique_ptr<InputActionAsset> ParseInputDefinition(InputSystem& system, std::string_view text,
                                                       std::string_view sourceName);

}  // namespace engine
