/*
 * Converts input recordings between JSON text and a list of timed events. Load reads a file and
 * hands its text to Parse, which passes it through Mended, then checks and converts the events in
 * order and throws DataError at the first fault. Pointer events branch off to ParsePointer, with a
 * map of the pointers that are down carried from one event to the next. In the other direction,
 * Save writes the text that ToJson builds.
 */
#include "engine/input/InputRecording.h"

#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/DataJson.h"
#include "engine/core/Errors.h"
#include "engine/core/Format.h"

namespace engine {

using nlohmann::json;

namespace {

// `fail` must throw: the code after each check reads fields that would be absent or of the wrong
// type if it returned. `down` outlives the call, so an event is judged against the earlier ones of
// the same pointer.
template <class Fail>
RecordedPointerEvent ParsePointer(const json& e, const Fail& fail, std::map<int, bool>& down) {
    RecordedPointerEvent p;
    const json& id = e["pointer"];
    // The range is tested as a double, before narrowing to int, so 4294967297 is refused instead
    // of wrapping to pointer 1.
    if (!id.is_number_integer() || id.get<double>() < -1.0 || id.get<double>() > 1000.0) {
        fail("\"pointer\" must be a whole number from -1 (the mouse) to 1000");
    }
    p.pointer = id.get<int>();
    if (!e.contains("phase") || !e["phase"].is_string()) fail("\"phase\" must be \"down\", \"move\" or \"up\"");
    const std::string phase = e["phase"].get<std::string>();
    if (phase == "down") {
        p.phase = RecordedPointerEvent::Phase::Down;
    } else if (phase == "move") {
        p.phase = RecordedPointerEvent::Phase::Move;
    } else if (phase == "up") {
        p.phase = RecordedPointerEvent::Phase::Up;
    } else {
        fail("\"phase\" must be \"down\", \"move\" or \"up\", not \"" + phase + "\"");
    }
    for (const char* axis : {"x", "y"}) {
        if (!e.contains(axis) || !e[axis].is_number() || !std::isfinite(e[axis].get<double>())) {
            fail(std::string("\"") + axis + "\" must be a number of window pixels");
        }
    }
    p.position = Vec2(e["x"].get<float>(), e["y"].get<float>());
    if (e.contains("control") || e.contains("value")) fail("a pointer event has no \"control\" or \"value\"");
    // operator[] enters an unseen pointer as false (not down), so its first event has to be
    // "down".
    bool& isDown = down[p.pointer];
    if (p.phase == RecordedPointerEvent::Phase::Down) {
        if (isDown) fail(Format("pointer {0} touches down again without lifting", p.pointer));
        isDown = true;
    } else {
        if (!isDown) fail(Format("pointer {0} {1} without touching down first", p.pointer, phase == "move" ? "moves" : "lifts"));
        // A move leaves the flag set and a lift clears it: down, move, up, down is accepted; down,
        // up, move is not.
        if (p.phase == RecordedPointerEvent::Phase::Up) isDown = false;
    }
    return p;
}

}  // namespace

std::string InputRecording::Mended(std::string_view text, bool* torn) {
    if (torn) *torn = false;
    const size_t firstLine = text.find('\n');
    if (firstLine == std::string_view::npos) return std::string(text);
    // Trailing blanks are trimmed so that a first line ending in "\r\n" still matches the opening.
    std::string_view head = text.substr(0, firstLine);
    while (!head.empty() && (head.back() == ' ' || head.back() == '\r')) head.remove_suffix(1);
    constexpr std::string_view kOpening = "\"events\": [";
    // Text in any other layout is returned as it came, which leaves its syntax errors for the
    // parser to report.
    if (head.size() < kOpening.size() || head.substr(head.size() - kOpening.size()) != kOpening) return std::string(text);
    // Written line by line: whole when the closing line came.
    if (json::accept(text)) return std::string(text);
    // Everything after the last line break is dropped, even if it happened to be a complete event.
    // When no event line was finished, only the first line remains and the result is an empty
    // array.
    std::string mended(text.substr(0, text.rfind('\n') + 1));
    mended += "]}\n";
    // Closing the array is not enough if the last kept line ends in a comma, which JSON does not
    // allow before "]". The original text is then returned with `torn` still false.
    if (!json::accept(mended)) return std::string(text);
    if (torn) *torn = true;
    return mended;
}

InputRecording InputRecording::Parse(std::string_view text, std::string_view sourceName) {
    // The torn flag is not asked for here, so a recording cut short loads like a whole one, with
    // fewer events.
    const json root = ParseDataJson(Mended(text), sourceName);
    if (!root.is_object() || !root.contains("events") || !root["events"].is_array()) {
        throw DataError(Format("{0}: expected an object with an \"events\" array", sourceName));
    }
    InputRecording recording;
    // Pointer and control events share this time, so both kinds form one ordered timeline: 0.7
    // after 0.7 passes, 0.5 after 0.7 is refused.
    double previous = 0.0;
    std::map<int, bool> pointerDown;
    const json& events = root["events"];
    for (size_t i = 0; i < events.size(); ++i) {
        const json& e = events[i];
        // Throwing here is what lets the checks below go on without a return. The index in the
        // message counts from zero.
        auto fail = [&](const std::string& what) {
            throw DataError(Format("{0}: event {1}: {2}", sourceName, i, what));
        };
        if (!e.is_object()) fail("must be an object");
        if (!e.contains("t") || !e["t"].is_number()) fail("\"t\" must be a number of seconds");
        if (e.contains("pointer")) {
            RecordedInputEvent event;
            event.t = e["t"].get<double>();
            if (!std::isfinite(event.t) || event.t < 0.0) fail("\"t\" must be zero or more");
            if (i > 0 && event.t < previous) fail(Format("\"t\" {0} is earlier than the event before ({1})", event.t, previous));
            previous = event.t;
            event.pointer = ParsePointer(e, fail, pointerDown);
            recording.events.push_back(std::move(event));
            continue;
        }
        if (!e.contains("control") || !e["control"].is_string()) fail("\"control\" must be a control path");
        if (!e.contains("value")) fail("missing \"value\"");
        RecordedInputEvent event;
        event.t = e["t"].get<double>();
        if (!std::isfinite(event.t) || event.t < 0.0) fail("\"t\" must be zero or more");
        if (i > 0 && event.t < previous) fail(Format("\"t\" {0} is earlier than the event before ({1})", event.t, previous));
        previous = event.t;
        event.control = e["control"].get<std::string>();
        const json& value = e["value"];
        if (value.is_number()) {
            event.value = InputValue::Float(value.get<float>());
        } else if (value.is_array() && (value.size() == 2 || value.size() == 3)) {
            // The array's length sets the number of components; InputReplay later refuses a count
            // that the control does not take.
            event.value = InputValue::Zero(static_cast<int>(value.size()));
            for (size_t k = 0; k < value.size(); ++k) {
                if (!value[k].is_number()) fail("\"value\" must hold numbers only");
                event.value.v[static_cast<int>(k)] = value[k].get<float>();
            }
        } else {
            fail("\"value\" must be a number or an array of 2 or 3 numbers");
        }
        recording.events.push_back(std::move(event));
    }
    return recording;
}

InputRecording InputRecording::Load(const std::filesystem::path& file) {
    // A file that cannot be read is named as given (it may be "/dev/zero"); its contents' faults by its name.
    return Parse(ReadDataFile(file, file.string(), "the input recording"), file.filename().string());
}

std::string InputRecording::ToJson() const {
    json list = json::array();
    for (const RecordedInputEvent& event : events) {
        if (event.pointer) {
            // Indexed by the enum's value, so these names must keep the order of Phase: Down,
            // Move, Up.
            static const char* const phases[] = {"down", "move", "up"};
            list.push_back({{"t", event.t},
                            {"pointer", event.pointer->pointer},
                            {"phase", phases[static_cast<int>(event.pointer->phase)]},
                            {"x", event.pointer->position.x},
                            {"y", event.pointer->position.y}});
            continue;
        }
        json value;
        // A single component is written as a bare number because Parse refuses an array of length
        // 1.
        if (event.value.dims == 1) {
            value = event.value.v.x;
        } else {
            value = json::array();
            for (int k = 0; k < event.value.dims; ++k) value.push_back(event.value.v[k]);
        }
        list.push_back({{"t", event.t}, {"control", event.control}, {"value", value}});
    }
    // Indented output starts with a line holding only "{", so Mended leaves a saved file alone,
    // even a truncated one.
    return json{{"events", list}}.dump(1);
}

void InputRecording::Save(const std::filesystem::path& file) const {
    // An existing file is emptied on opening; a missing parent directory is not created and ends
    // in the error below.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) throw DataError(Format("{0}: the input recording cannot be written", file.filename().string()));
    out << ToJson() << '\n';
}

}  // namespace engine
