#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/anim/AnimatorController.h"

namespace engine {

// Reads animator controllers from JSON. Every name is resolved and every value checked here, so a
// controller that loads plays without surprises; anything wrong raises DataError with a message of the
// form `<source>: <element>: <problem>`, for example
//   Rider.json: layers[1] "RightHand" / states[0] "RightBrakeLever" / transitions[0] / conditions[0]:
//   unknown parameter "SUpp"
//
// The format (keys not listed are errors; "comment" is allowed, and ignored, in every object):
//   { "name": text,
//     "parameters": [ { "name": text, "type": "float" | "int" | "bool" | "trigger", "default": value } ],
//     "layers": [ { "name": text, "weight": 0..1 (1), "ikPass": bool (false),
//                   "defaultState": state name (the first state),
//                   "anyState": [ transition ],
//                   "states": [ { "name": text, "length": seconds, "speed": number (1),
//                                 "speedParameter": float parameter, "cycleOffsetParameter": float parameter,
//                                 "loop": bool (false),
//                                 "events": [ { "time": 0..1, "function": text } ],
//                                 "transitions": [ transition ],
//                                 "behaviours": [ text ], "pose": text, "poseParameters": [ parameter ] } ] } ] }
//   transition: { "to": state name, "conditions": [ condition ], "exitTime": number >= 0 (none),
//                 "duration": number >= 0 (0), "fixedDuration": bool (true), "offset": number (0),
//                 "canTransitionToSelf": bool (false; any-state transitions only) }
//   condition: { "parameter": name, "mode": "greater" | "less" | "equals" | "notEqual" | "if" | "ifNot" |
//                "trigger", "threshold": number (the numeric modes only) }
class AnimatorControllerLoader {
public:
    // The shortest state the loader accepts. A shorter pass would make the per-frame event and exit
    // time arithmetic run over hundreds of cycles a frame for no visible difference.
    static constexpr double kMinimumStateLength = 1e-3;

    static std::shared_ptr<const AnimatorController> LoadFile(const std::filesystem::path& path);
    // `source` names the text in messages (a file name or a test label).
    static std::shared_ptr<const AnimatorController> Parse(std::string_view text, const std::string& source);
    static std::shared_ptr<const AnimatorController> FromJson(const nlohmann::json& root, const std::string& source);
};

}  // namespace engine
