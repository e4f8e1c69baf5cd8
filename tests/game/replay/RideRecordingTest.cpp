// A ride recorded as it is played from live devices (events at whatever time they come, frames at
// 60 Hz, the ride starting after the runtime has already run, steering by tilt with its
// sensitivity changed on the way) plays back through a fresh session at the simulator's 50 Hz to the same position, bit for
// bit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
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
#include "game/input/RidingSettings.h"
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
    const engine::InputRecording base =
        engine::InputRecording::Load(fs::path(LOAMLINE_SOURCE_DIR) / "tests/app/JumpRide.json");
    constexpr double kRideSeconds = 12.0;
    // The phone tilted 12 degrees from 1 s to 2.5 s, and the tilt's sensitivity turned down between.
    const double tiltG = 9.81 * std::sin(12.0 * 3.14159265 / 180.0);
    engine::InputRecording script = base;
    script.events.push_back({1.0, "<GravitySensor>/gravity", engine::InputValue::Vector3({0.0f, static_cast<float>(tiltG), -9.0f}), std::nullopt});
    script.events.push_back({2.5, "<GravitySensor>/gravity", engine::InputValue::Vector3({0.0f, 0.0f, -9.81f}), std::nullopt});
    std::stable_sort(script.events.begin(), script.events.end(), [](const auto& a, const auto& b) { return a.t < b.t; });
    constexpr double kSettingAt = 1.5;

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
        input.AddDevice("GravitySensor");
        const Scripts::Replay::RideHeader header = App::RideHeaderOf(session, kScene);
        App::ApplyRidingPreferences(session, header.preferences);
        Scripts::Replay::RideRecorder recorder(runtime, input, Scripts::Replay::RideLibrary(folder), header,
                                               session.FirstStep(),
                                               [&session] { return session.BikeObject().transform.Position(); });
        file = recorder.File();
        // The player presses as the frames come: each event at the first frame after its moment,
        // stamped with the device's own clock, which is nothing like the ride's.
        bool changed = false;
        size_t next = 0;
        for (int frame = 1; frame <= static_cast<int>(kRideSeconds * 60.0); ++frame) {
            const double now = frame / 60.0;
            if (!changed && now >= kSettingAt) {
                changed = true;
                ASSERT_TRUE(Scripts::Input::RidingSettings::Send(input, "TiltSensitivity", 1.0f));
            }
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
    ASSERT_EQ(ride.recording.events.size(), script.events.size() + 1);
    const auto setting = std::find_if(ride.recording.events.begin(), ride.recording.events.end(),
                                       [](const engine::RecordedInputEvent& e) { return e.control == "<RidingSettings>/TiltSensitivity"; });
    ASSERT_NE(setting, ride.recording.events.end()) << "the change is part of the ride";
    EXPECT_NEAR(setting->t, kSettingAt, 0.021);
    EXPECT_FLOAT_EQ(setting->value.AsFloat(), 1.0f);
    for (const engine::RecordedInputEvent& e : ride.recording.events) {
        // A step's time is its count times the fixed step.
        EXPECT_EQ(e.t, std::round(e.t / 0.02) * 0.02) << e.control << " at " << e.t << " is stamped with a step's time";
    }

    auto replay = [&](const engine::InputRecording& recording) {
        engine::Runtime runtime;
        App::RidingSessionOptions options = Options();
        Content::SpawnPose spawn;
        spawn.position = ride.header.startPosition;
        spawn.yawDegrees = ride.header.startYawDegrees;
        spawn.groundNormal = ride.header.startGroundNormal;
        options.spawn = spawn;
        App::RidingSession session(runtime, options);
        App::ApplyRidingPreferences(session, ride.header.preferences);
        engine::InputReplay replay(recording, file.filename().string());
        replay.Start(session.Input(), 0.0);
        while (session.RideTime() < kRideSeconds - 1e-9) runtime.Frame(0.02);
        return Ending{session.BikeObject().transform.Position(), session.Crash().CrashCount()};
    };
    EXPECT_EQ(replay(ride.recording), live);
    // Without the change the flight goes otherwise: the setting took effect in the ride.
    engine::InputRecording unchanged = ride.recording;
    unchanged.events.erase(unchanged.events.begin() + (setting - ride.recording.events.begin()));
    EXPECT_NE(replay(unchanged).position, live.position);
    fs::remove_all(folder);
}

}  // namespace
