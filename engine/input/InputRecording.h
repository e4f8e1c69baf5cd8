#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputValue.h"

namespace engine {

// One recorded device event: "t" seconds after the start, `control` (a control path such as
// "<Gamepad>/leftStick") took `value`.
struct RecordedInputEvent {
    double t = 0.0;
    std::string control;
    InputValue value;
};

// A timestamped sequence of device events, as a file:
//   {"events": [{"t": 0.0, "control": "<Keyboard>/upArrow", "value": 1},
//               {"t": 0.5, "control": "<Gamepad>/leftStick", "value": [0.2, -1]}]}
// "t" never decreases; "value" is a number, or an array of 2 or 3 numbers for sticks and vectors.
// Malformed files throw DataError naming the file and the event's index.
class InputRecording {
public:
    std::vector<RecordedInputEvent> events;

    static InputRecording Load(const std::filesystem::path& file);
    static InputRecording Parse(std::string_view text, std::string_view sourceName);
    void Save(const std::filesystem::path& file) const;
    std::string ToJson() const;
};

}  // namespace engine
