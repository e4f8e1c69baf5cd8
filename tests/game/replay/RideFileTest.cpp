// Kept rides on disk: what the writer puts down reads back, a file cut short reads up to its last
// whole line, a bad header is refused naming the file and the key, and the folder keeps the
// last 20 rides and every personal best.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Errors.h"
#include "game/replay/RideFile.h"
#include "game/replay/RideLibrary.h"

namespace fs = std::filesystem;
using Scripts::Replay::RideFile;
using Scripts::Replay::RideHeader;
using Scripts::Replay::RideLibrary;
using Scripts::Replay::RideWriter;

namespace {

// Checks what rides look like on disk by writing them, damaging them and reading them again. The
// fixture gives each test its own temporary folder and a header the parser accepts, so a test
// changes just the part it is about. Rides are written through RideWriter or as raw text, then
// read through RideFile, whose errors must arrive as engine::DataError. The last test leaves file
// contents aside and follows RideLibrary as it names, promotes, lists and rotates files in a
// subfolder.
class RideFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "loamline-rides-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so it needs the string's own writable
        // buffer; the folder's real name is known only after this call.
        ASSERT_TRUE(mkdtemp(pattern.data()));
        _folder = pattern;
    }
    void TearDown() override { fs::remove_all(_folder); }

    // The seed is odd and above 2^53, so a double cannot hold it and a reader going through one
    // would fail the comparison. The position and yaw are exact in binary, so they can be compared
    // with plain equality.
    static RideHeader Header() {
        RideHeader h;
        h.version = "0.1.0";
        h.simulation = "0123456789abcdef";
        h.scene = "Park";
        h.seed = 0x4C6F616D2D506B31ull;
        h.startPosition = engine::Vec3(1.5f, 52.25f, -168.125f);
        h.startYawDegrees = 12.5f;
        h.startGroundNormal = engine::Vec3(0.0f, 1.0f, 0.0f);
        h.preferences = RideHeader::RidingPreferenceDefaults();
        // One preference differs from its default and the others keep theirs, so the round trip
        // can check both a changed value and an untouched one.
        h.preferences["StickSensitivity"] = 9.5f;
        h.recordedAt = "2026-12-25T01:02:03Z";
        return h;
    }
    // Binary mode keeps the byte count as it is on disk, which matters because the torn cases cut
    // the text at byte offsets.
    static std::string Slurp(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path _folder;
};

TEST_F(RideFiles, WhatTheWriterPutsDownReadsBackWithTheHeaderAndTheEnd) {
    const fs::path file = _folder / "ride.json";
    {
        // The inner scope ends the writer's life before the file is loaded.
        RideWriter writer(file, Header());
        writer.Add({0.5, "<Keyboard>/upArrow", engine::InputValue::Float(1.0f), std::nullopt});
        writer.Add({1.25, "<Gamepad>/leftStick", engine::InputValue::Vector2(engine::Vec2(0.3f, -0.6f)), std::nullopt});
        // These floats have no short decimal form, so the exact comparison below holds only if the
        // text carries enough digits to give back the same bits.
        writer.Close(12.0, engine::Vec3(-0.42455706f, 9.7155571e-05f, 35.4894524f));
    }
    const RideFile ride = RideFile::Load(file);
    EXPECT_FALSE(ride.torn);
    EXPECT_EQ(ride.header.scene, "Park");
    EXPECT_EQ(ride.header.seed, 0x4C6F616D2D506B31ull);
    EXPECT_EQ(ride.header.startPosition, engine::Vec3(1.5f, 52.25f, -168.125f));
    EXPECT_EQ(ride.header.startYawDegrees, 12.5f);
    EXPECT_EQ(ride.header.preferences.at("StickSensitivity"), 9.5f);
    EXPECT_EQ(ride.header.preferences.at("TiltDeadzone"), 0.2f);
    ASSERT_EQ(ride.recording.events.size(), 2u);
    EXPECT_EQ(ride.recording.events[1].control, "<Gamepad>/leftStick");
    EXPECT_EQ(ride.recording.events[1].value.v.y, -0.6f);
    // Both optionals are asserted first because the next lines dereference them.
    ASSERT_TRUE(ride.endPosition && ride.endTime);
    EXPECT_EQ(*ride.endTime, 12.0);
    EXPECT_EQ(*ride.endPosition, engine::Vec3(-0.42455706f, 9.7155571e-05f, 35.4894524f));
    // The plain input reader takes the same file (the simulator's --input).
    EXPECT_EQ(engine::InputRecording::Load(file).events.size(), 2u);
    EXPECT_EQ(RideFile::LoadHeader(file).startYawDegrees, 12.5f);
}

TEST_F(RideFiles, AFileCutShortReadsUpToItsLastWholeLine) {
    const fs::path file = _folder / "ride.json";
    {
        RideWriter writer(file, Header());
        for (int i = 0; i < 5; ++i) writer.Add({0.1 * i, "<Keyboard>/upArrow", engine::InputValue::Float(i % 2), std::nullopt});
        // The case expecting five events rests on this flush, since the writer is never closed.
        writer.Flush();
        // Killed here: never closed (the destructor only lets the file go).
    }
    // Taken before the loop, which overwrites this same file with each damaged text.
    const std::string whole = Slurp(file);
    struct Case {
        const char* name;
        std::string text;
        size_t events;
    };
    // Each text is a cut or an extension of the flushed file. Cutting 12 bytes from the end breaks
    // the fifth event and leaves four; keeping everything through the first newline leaves the
    // header and no events; 40 bytes end before that newline.
    const Case cases[] = {
        {"flushed, not closed", whole, 5},
        {"torn inside the last line", whole + ",{\"control\":\"<Keyboard>/upAr", 5},
        {"torn inside a line", whole.substr(0, whole.size() - 12), 4},
        {"nothing but the header", whole.substr(0, whole.find('\n') + 1), 0},
        {"torn inside the header", whole.substr(0, 40), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary stream is destroyed at the end of this statement, which closes the file
        // before Load opens it.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
        // The header fills the first line, so text without a newline has no whole header to fall
        // back on and must throw instead of giving an empty ride.
        if (c.text.find('\n') == std::string::npos) {
            EXPECT_THROW(RideFile::Load(file), engine::DataError);
            continue;
        }
        const RideFile ride = RideFile::Load(file);
        // Even the case with all five events whole counts as torn, because the ending that Close
        // writes is absent; the end time is empty for the same reason.
        EXPECT_TRUE(ride.torn);
        EXPECT_EQ(ride.recording.events.size(), c.events);
        EXPECT_FALSE(ride.endTime);
    }
}

TEST_F(RideFiles, ABadHeaderIsRefusedNamingTheFileAndTheKey) {
    const std::string good = Header().ToJson().dump();
    struct Case {
        const char* key;
        const char* value;
        const char* fragment;
    };
    // The values are JSON text, so a case can give a key the wrong type as well as a bad value: 42
    // becomes a number where a string belongs, and the quoted 12 a string of the wrong length.
    const Case cases[] = {
        {"scene", "42", "header.scene: must be a string"},
        {"version", "\"\"", "header.version: must be 1 to 64"},
        {"seed", "\"12\"", "header.seed: must be 16 lowercase"},
        {"start_position", "[1, 2]", "header.start_position: must be an array of 3"},
        {"start_position", "[1, 2, 1e9]", "header.start_position[2]: must be from"},
        {"start_yaw_deg", "\"north\"", "header.start_yaw_deg: must be a number"},
        {"start_ground_normal", "[0, -1, 0]", "header.start_ground_normal: must point upwards"},
        {"start_ground_normal", "[0, 3, 0]", "header.start_ground_normal[1]: must be from"},
        {"preferences", "{\"ControlsType\": 0}", "header.preferences.StickDeadzone: missing"},
        {"preferences", "[]", "header.preferences: must be an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        // Parsed afresh for each case, so the damage of one case does not carry over into the
        // next.
        nlohmann::json header = nlohmann::json::parse(good);
        header[c.key] = nlohmann::json::parse(c.value);
        const std::string text = "{\"header\": " + header.dump() + ", \"events\": [\n]}\n";
        try {
            RideFile::Parse(text, "ride-x.json");
            // Reached only if Parse returns. An exception of another type is not caught below and
            // fails the test too.
            ADD_FAILURE() << "accepted";
        } catch (const engine::DataError& e) {
            const std::string what = e.what();
            // Searching backwards from position 0 can match only at the very start, so this checks
            // that the message begins with the file's name.
            EXPECT_EQ(what.rfind("ride-x.json: ", 0), 0u) << what;
            EXPECT_NE(what.find(c.fragment), std::string::npos) << what;
        }
    }
    nlohmann::json header = nlohmann::json::parse(good);
    header["preferences"]["ControlsType"] = 0.5;
    EXPECT_THROW(RideFile::Parse("{\"header\": " + header.dump() + ", \"events\": [\n]}\n", "r.json"), engine::DataError);
    header.erase("simulation");
    EXPECT_THROW(RideFile::Parse("{\"header\": " + header.dump() + ", \"events\": [\n]}\n", "r.json"), engine::DataError);
}

TEST_F(RideFiles, TheFolderKeepsTheLastTwentyRidesAndEveryBest) {
    const RideLibrary library(_folder / "rides");
    // A fixed moment instead of the present one, so the ride names do not depend on when the test
    // runs.
    const auto start = std::chrono::system_clock::time_point(std::chrono::hours(24 * 365 * 56));
    std::vector<fs::path> made;
    for (int i = 0; i < 25; ++i) {
        const fs::path file = library.NewRideFile(start + std::chrono::seconds(i));
        // The file has to exist, because a name counts as taken, and a ride can be listed or
        // deleted, only once it is on disk.
        std::ofstream(file) << "{}";
        made.push_back(file);
        // Promotion gives the ride a new file name, so the returned path replaces the old one and
        // the later existence checks look in the right place.
        if (i == 1 || i == 7) made.back() = library.KeepAsBest(file);
    }
    // Must come before Rotate, which deletes ride 0 and would free its name.
    EXPECT_NE(library.NewRideFile(start), made[0]) << "a name already taken is never handed out again";
    library.Rotate();
    const std::vector<RideLibrary::Entry> kept = library.List();
    // Two of the 25 rides are bests and do not use up the allowance. Of the 23 others the newest
    // 20 stay, so 0, 2 and 3 go and 20 + 2 remain.
    ASSERT_EQ(kept.size(), 22u);
    EXPECT_EQ(kept.front().file, made[24]) << "newest first";
    for (int i = 0; i < 25; ++i) {
        const bool best = i == 1 || i == 7;
        // Rides 0, 2 and 3 are the oldest beyond the last twenty that are not bests.
        EXPECT_EQ(fs::exists(made[static_cast<size_t>(i)]), best || i >= 4) << "ride " << i;
        if (best) {
            EXPECT_EQ(made[static_cast<size_t>(i)].filename().string().rfind("best-", 0), 0u);
        }
    }
}

}  // namespace
