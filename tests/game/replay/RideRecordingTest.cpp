// A ride recorded as it is played from live devices (events at whatever time they come, frames at
// 60 Hz, the ride starting after the runtime has already run) plays back through a fresh
// session at the simulator's 50 Hz to the same position, bit for bit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "app/session/KeptRides.h"
#include "app/session/RidingSession.h"
#include "engine/core/Log.h"
#include "engine/input/InputReplay.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "game/crash/CrashManager.h"
#include "game/replay/RideRecorder.h"
#include "game/vehicle/Bike.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kScene = "drop:6";

App::RidingSessionOptions Options() {
    App::RidingSessionOptions options;
    options.scene = kScene;
    options.dataFolder = std::string(LOAMLINE_SOURCE_DIR) + "/assets";
    options.inputOnGameTime = true;
    return options;
}

struct Ending {
    engine::Vec3 position;
    int crashes = 0;
    bool operator==(const Ending&) const = default;
};

TEST(RideRecording, ALiveRideAt60HzPlaysBackAt50HzToTheSamePositionBitForBit) {
    engine::Log::Instance().SetEcho(false);
    std::string pattern = (fs::temp_directory_path() / "loamline-recording-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    const fs::path folder = pattern;
    const engine::InputRecording script =
        engine::InputRecording::Load(fs::path(LOAMLINE_SOURCE_DIR) / "tests/app/JumpRide.json");
    constexpr double kRideSeconds = 12.0;

    Ending live;
    fs::path file;
    {
        engine::Runtime runtime;
        for (int i = 0; i < 7; ++i) runtime.Frame(1.0 / 60.0);  // the loading screen, before the ride
        App::RidingSession session(runtime, Options());
        ASSERT_GT(session.FirstStep(), 0);
        engine::InputSystem& input = session.Input();
        input.SetStampOnDelivery(true);
        input.AddDevice("Keyboard");
        input.AddDevice("Gamepad");
        const Scripts::Replay::RideHeader header = App::RideHeaderOf(session, kScene);
        App::ApplyRidingPreferences(session, header.preferences);
        Scripts::Replay::RideRecorder recorder(runtime, input, Scripts::Replay::RideLibrary(folder), header,
                                               session.FirstStep(),
                                               [&session] { return session.BikeObject().transform.Position(); });
        file = recorder.File();
        // The player presses as the frames come: each event at the first frame after its moment,
        // stamped with the device's own clock, which is nothing like the ride's.
        size_t next = 0;
        for (int frame = 1; frame <= static_cast<int>(kRideSeconds * 60.0); ++frame) {
            const double now = frame / 60.0;
            while (next < script.events.size() && script.events[next].t <= now) {
                const engine::RecordedInputEvent& e = script.events[next++];
                ASSERT_TRUE(input.QueueValue(e.control, e.value, 4321.0 + now * 1.01));
            }
            runtime.Frame(1.0 / 60.0);
        }
        while (session.RideTime() < kRideSeconds - 1e-9) runtime.Frame(1.0 / 60.0);
        live = {session.BikeObject().transform.Position(), session.Crash().CrashCount()};
    }
    ASSERT_GE(live.crashes, 1) << "the ride crashes off the deck";

    const Scripts::Replay::RideFile ride = Scripts::Replay::RideFile::Load(file);
    ASSERT_TRUE(ride.endPosition);
    EXPECT_EQ(*ride.endPosition, live.position);
    EXPECT_EQ(*ride.endTime, kRideSeconds);
    EXPECT_EQ(ride.recording.events.size(), script.events.size());
    for (const engine::RecordedInputEvent& e : ride.recording.events) {
        // A step's time is its count times the fixed step.
        EXPECT_EQ(e.t, std::round(e.t / 0.02) * 0.02) << e.control << " at " << e.t << " is stamped with a step's time";
    }

    Ending replayed;
    {
        engine::Runtime runtime;
        App::RidingSessionOptions options = Options();
        Content::SpawnPose spawn;
        spawn.position = ride.header.startPosition;
        spawn.yawDegrees = ride.header.startYawDegrees;
        spawn.groundNormal = ride.header.startGroundNormal;
        options.spawn = spawn;
        App::RidingSession session(runtime, options);
        App::ApplyRidingPreferences(session, ride.header.preferences);
        engine::InputReplay replay(ride.recording, file.filename().string());
        replay.Start(session.Input(), 0.0);
        while (session.RideTime() < kRideSeconds - 1e-9) runtime.Frame(0.02);
        replayed = {session.BikeObject().transform.Position(), session.Crash().CrashCount()};
    }
    EXPECT_EQ(replayed, live);
    fs::remove_all(folder);
}

}  // namespace
