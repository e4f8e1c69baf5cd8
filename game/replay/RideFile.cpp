/*
 * Reads and writes a kept ride: one JSON object with a header, a list of input events and an end
 * entry. RideWriter writes it piece by piece, the header first, then a line for each event, and
 * the closing part in Close. A ride that stopped before Close therefore lacks its last brackets,
 * which Parse allows for by mending the text first. LoadHeader relies on the writer putting the
 * header and the opening of the event list on the first line, so the two must change together.
 */
#include "game/replay/RideFile.h"

#include <unistd.h>

#include <cmath>

#include "engine/core/DataJson.h"
#include "engine/core/Errors.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"

namespace Scripts::Replay {

using nlohmann::json;

namespace {
constexpr std::string_view kHeaderStart = "{\"header\":";
}

// Compares the raw start of the text, without parsing; a text shorter than the prefix just gives
// false.
bool RideFile::HasHeader(std::string_view text) { return text.substr(0, kHeaderStart.size()) == kHeaderStart; }

RideFile RideFile::Parse(std::string_view text, std::string_view name) {
    RideFile ride;
    // Both the JSON parse and the recording's parse below use this mended text, so they agree on
    // where a torn ride ends.
    const std::string whole = engine::InputRecording::Mended(text, &ride.torn);
    const json root = engine::ParseDataJson(whole, name);
    if (!root.is_object() || !root.contains("header")) {
        throw engine::DataError(engine::Format("{0}: header: missing (not a kept ride)", name));
    }
    ride.header = RideHeader::FromJson(root["header"], name);
    ride.recording = engine::InputRecording::Parse(whole, name);
    // A ride that never reached Close has no end entry, and endTime and endPosition keep their
    // initial values.
    if (root.contains("end")) {
        const json& end = root["end"];
        auto fail = [&](const char* key, const char* what) {
            throw engine::DataError(engine::Format("{0}: end.{1}: {2}", name, key, what));
        };
        if (!end.is_object()) throw engine::DataError(engine::Format("{0}: end: must be an object", name));
        // The order matters: a missing key must not be indexed on a const object, and a value must
        // be known to be a number before it is read as one.
        if (!end.contains("t") || !end["t"].is_number() || !std::isfinite(end["t"].get<double>()) || end["t"].get<double>() < 0.0) {
            fail("t", "must be zero or more seconds");
        }
        ride.endTime = end["t"].get<double>();
        // A missing position becomes a null value, which fails the array test and gets the same
        // message as a malformed one.
        const json& p = end.contains("position") ? end["position"] : json();
        if (!p.is_array() || p.size() != 3) fail("position", "must be an array of 3 numbers");
        engine::Vec3 position;
        for (int i = 0; i < 3; ++i) {
            const json& v = p[static_cast<size_t>(i)];
            if (!v.is_number()) fail("position", "must be an array of 3 numbers");
            position[i] = v.get<float>();
        }
        ride.endPosition = position;
    }
    return ride;
}

RideFile RideFile::Load(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    return Parse(engine::ReadDataFile(file, name, "the ride"), name);
}

RideHeader RideFile::LoadHeader(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    const std::string text = engine::ReadDataFile(file, name, "the ride");
    // The header is the first line; the rest need not be read for the list.
    const std::string_view first = std::string_view(text).substr(0, text.find('\n'));
    if (!HasHeader(text)) throw engine::DataError(engine::Format("{0}: header: missing (not a kept ride)", name));
    // The writer's spaced marker cannot turn up inside the dumped header, where quotes in strings
    // are escaped. Cutting there and adding one brace turns {"header": {...}, "events": [ into a
    // complete object.
    const size_t events = first.rfind(", \"events\": [");
    // A header laid out differently from the writer's goes through the full parse instead.
    if (events == std::string_view::npos) return Load(file).header;
    std::string headerOnly(first.substr(0, events));
    headerOnly += "}";
    const json root = engine::ParseDataJson(headerOnly, name);
    return RideHeader::FromJson(root["header"], name);
}

RideWriter::RideWriter(const std::filesystem::path& file, const RideHeader& header) : _file(file) {
    // The x mode makes creation fail if the file already exists, so an earlier ride is not
    // overwritten.
    _out = std::fopen(file.c_str(), "wbx");
    if (!_out) throw engine::DataError(engine::Format("{0}: the ride cannot be recorded (the file cannot be created)", file.filename().string()));
    Put("{\"header\": " + header.ToJson().dump() + ", \"events\": [\n");
    // Flushed at once, so a ride cut short early still has its header.
    Flush();
}

RideWriter::~RideWriter() {
    // Closes the file without the end entry; only Close completes the ride.
    if (_out) std::fclose(_out);
}

void RideWriter::Put(const std::string& text) {
    // After the first failure nothing more is written, so the file breaks off at one place instead
    // of having a gap, and the warning is not repeated.
    if (!_out || _failed) return;
    if (std::fwrite(text.data(), 1, text.size(), _out) != text.size()) {
        _failed = true;
        engine::Log::Warning(engine::Format("{0}: writing the ride failed; the rest of it is not recorded", _file.filename().string()));
    }
}

void RideWriter::Add(const engine::RecordedInputEvent& event) {
    engine::InputRecording one;
    one.events.push_back(event);
    // The recording's own writer, one event at a time: the same text the whole file would hold.
    const json line = json::parse(one.ToJson())["events"][0];
    // The comma leads the line, so the text never ends in a dangling comma after a whole event.
    // Add does not flush; events since the last Flush may still be in the buffer.
    Put((_count == 0 ? "" : ",") + line.dump() + "\n");
    ++_count;
}

bool RideWriter::Flush() {
    if (!_out || _failed) return false;
    if (std::fflush(_out) != 0) {
        _failed = true;
        engine::Log::Warning(engine::Format("{0}: writing the ride failed; the rest of it is not recorded", _file.filename().string()));
        return false;
    }
    ::fdatasync(::fileno(_out));
    return true;
}

void RideWriter::Close(double endTime, const engine::Vec3& endPosition) {
    // A second call finds no open file and does nothing.
    if (!_out) return;
    Put("], \"end\": " + json{{"t", endTime}, {"position", {endPosition.x, endPosition.y, endPosition.z}}}.dump() + "}\n");
    Flush();
    // Reached after a failed write too, when Put and Flush have done nothing, so the handle is
    // still released. Clearing the pointer keeps the destructor from closing it again.
    std::fclose(_out);
    _out = nullptr;
}

}  // namespace Scripts::Replay
