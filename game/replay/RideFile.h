#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/input/InputRecording.h"
#include "game/replay/RideHeader.h"

namespace Scripts::Replay {

// A kept ride: the header, then the input recording the ride was (the same file the simulator's
// --input plays), then, when the ride ended normally, where it ended.
//   {"header": {...}, "events": [
//   {"t": 0.02, "control": "<Keyboard>/upArrow", "value": 1}
//   ,{"t": 1.5, "control": "<Keyboard>/upArrow", "value": 0}
//   ], "end": {"t": 12.34, "position": [1, 2, 3]}}
struct RideFile {
    RideHeader header;
    engine::InputRecording recording;
    bool torn = false;  // cut short (the game was killed): read up to its last whole line
    std::optional<double> endTime;       // ride seconds at the end, when it ended normally
    std::optional<engine::Vec3> endPosition;  // the bike's position then

    // Throws engine::DataError naming the file (and the key or the event) for anything wrong.
    static RideFile Load(const std::filesystem::path& file);
    static RideFile Parse(std::string_view text, std::string_view name);
    // Just the header (for the rides list); throws as Load does.
    static RideHeader LoadHeader(const std::filesystem::path& file);
    // Whether the text starts as a kept ride does (a header before the events).
    static bool HasHeader(std::string_view text);
};

// Writes a ride as it happens: the header at once, each event as a line, and everything written so
// far pushed to the disk by Flush() (the recorder calls it every second of riding), so that a
// killed game leaves a file readable up to the last flush.
class RideWriter {
public:
    // Throws engine::DataError naming the file when it cannot be created.
    RideWriter(const std::filesystem::path& file, const RideHeader& header);
    ~RideWriter();
    RideWriter(const RideWriter&) = delete;
    RideWriter& operator=(const RideWriter&) = delete;

    void Add(const engine::RecordedInputEvent& event);
    // Hands the buffered lines to the system and asks it to put them on the disk. False, once, with
    // a warning, when writing failed (a full disk): the ride goes on unrecorded.
    bool Flush();
    // Closes the events and writes the end; nothing more can be added.
    void Close(double endTime, const engine::Vec3& endPosition);
    const std::filesystem::path& File() const { return _file; }
    // The file was renamed while open (it goes on being written under its new name).
    void Moved(std::filesystem::path file) { _file = std::move(file); }
    size_t EventCount() const { return _count; }

private:
    void Put(const std::string& text);

    std::filesystem::path _file;
    std::FILE* _out = nullptr;
    size_t _count = 0;
    bool _failed = false;
};

}  // namespace Scripts::Replay
