#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputValue.h"

namespace engine {

// A finger (or the mouse) on the screen: touches down, moves or lifts at a window position in
// pixels (from the top-left corner, y down, as the window system gives them).
struct RecordedPointerEvent {
    enum class Phase { Down, Move, Up };
    int pointer = 0;
    Phase phase = Phase::Down;
    Vec2 position{0.0f};
};

// One recorded event: "t" seconds after the start, either `control` (a control path such as
// "<Gamepad>/leftStick") took `value`, or, with `pointer` set, a pointer event for the UI.
struct RecordedInputEvent {
    double t = 0.0;
    std::string control;
    InputValue value;
    std::optional<RecordedPointerEvent> pointer;
};

// A timestamped sequence of device events, as a file:
//   {"events": [{"t": 0.0, "control": "<Keyboard>/upArrow", "value": 1},
//               {"t": 0.5, "control": "<Gamepad>/leftStick", "value": [0.2, -1]}]}
//               {"t": 0.7, "pointer": 1, "phase": "down", "x": 200, "y": 600}]}
// "t" never decreases; "value" is a number, or an array of 2 or 3 numbers for sticks and vectors.
// A pointer event has an integer "pointer" id (-1 is the mouse), a "phase" of "down", "move" or
// "up" and window pixels "x" and "y"; a pointer moves and lifts only after it has touched down.
// Malformed files throw DataError naming the file and the event's index.
//
// A recording written while it happens puts one event on a line after a first line that ends in
// `"events": [`, and closes the array when it ends. One cut short (the program was killed, the
// machine lost power) is read up to its last whole line: a torn last line is dropped.
class InputRecording {
public:
    std::vector<RecordedInputEvent> events;

    // The text as a whole document: unchanged when it is one, else (a recording written line by
    // line and cut short) up to its last whole line with the array and the object closed.
    // `torn`, when given, says whether anything had to be mended.
    static std::string Mended(std::string_view text, bool* torn = nullptr);

    static InputRecording Load(const std::filesystem::path& file);
    static InputRecording Parse(std::string_view text, std::string_view sourceName);
    void Save(const std::filesystem::path& file) const;
    std::string ToJson() const;
};

}  // namespace engine
