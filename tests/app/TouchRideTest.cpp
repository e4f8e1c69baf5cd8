// A ride driven by touch alone, through the on-screen controls and the input definition's
// bindings, against the same ride on the keyboard.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/session/RidingSession.h"
#include "content/ui/RidingHud.h"
#include "engine/core/Log.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputRecording.h"
#include "engine/input/InputReplay.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiSystem.h"
#include "game/vehicle/Bike.h"

namespace {

struct RideResult {
    engine::Vec3 position{0.0f}, velocity{0.0f};
    std::vector<std::string> actions;  // "Map/Action phase @time", in order
};

// Runs `ride` (a recording's JSON) on flat ground with the touch layout on a 1280 x 720 screen
// at 160 dpi (one canvas unit per pixel).
RideResult Ride(const std::string& ride, double seconds, double fps = 60.0) {
    engine::Runtime runtime;
    App::RidingSessionOptions options;
    options.scene = "flat";
    options.dataFolder = std::string(LOAMLINE_SOURCE_DIR) + "/assets";
    options.inputOnGameTime = true;
    App::RidingSession session(runtime, options);
    engine::UiSystem& ui = engine::UiSystem::Of(runtime);
    ui.SetScreen(1280, 720, 160.0f);
    Content::Ui::BuildRidingHud(session.GetScene(), 0);

    RideResult result;
    for (const char* path : {"Bike/Jump", "Bike/Steer", "Bike/Pedal", "Spawn/Respawn", "Spawn/SetMarker"}) {
        engine::InputAction* action = session.Input().FindAction(path);
        EXPECT_NE(action, nullptr) << path;
        if (!action) continue;
        auto log = [&result, path](const char* phase) {
            return [&result, path, phase](const engine::InputActionContext& c) {
                std::ostringstream line;
                line << path << ' ' << phase << " @" << c.time << " = " << c.value.v.x;
                result.actions.push_back(line.str());
            };
        };
        action->OnStarted().Add(log("started"));
        action->OnPerformed().Add(log("performed"));
        action->OnCanceled().Add(log("canceled"));
    }
    engine::InputReplay replay(engine::InputRecording::Parse(ride, "ride"), "ride");
    replay.SetPointerSink([&ui](const engine::RecordedPointerEvent& p, double time) {
        ui.Events().DispatchWindow(p.pointer, static_cast<engine::PointerPhase>(p.phase), p.position, time);
    });
    replay.Start(session.Input(), 0.0);
    const int frames = static_cast<int>(seconds * fps + 0.5);
    for (int i = 0; i < frames; ++i) runtime.Frame(1.0 / fps);
    result.position = session.GetBike().Main->Position();
    result.velocity = session.GetBike().Main->Velocity();
    return result;
}

std::string Pointer(double t, int id, const char* phase, engine::Vec2 p) {
    std::ostringstream s;
    s << R"({"t": )" << t << R"(, "pointer": )" << id << R"(, "phase": ")" << phase << R"(", "x": )" << p.x
      << R"(, "y": )" << p.y << "}";
    return s.str();
}

std::string Key(double t, const char* key, int value) {
    std::ostringstream s;
    s << R"({"t": )" << t << R"(, "control": "<Keyboard>/)" << key << R"(", "value": )" << value << "}";
    return s.str();
}

std::string Events(const std::vector<std::string>& events) {
    std::string out = R"({"events": [)";
    for (size_t i = 0; i < events.size(); ++i) out += (i ? ",\n" : "") + events[i];
    return out + "]}";
}

TEST(TouchRide, PedalsSteersJumpsAndRespawnsExactlyAsTheKeyboardRide) {
    engine::Log::Instance().SetEcho(false);
    // Where the controls are: laid out once, the same way the rides will lay them out.
    engine::Vec2 pedal, jump, spawn, respawn;
    {
        engine::Runtime runtime;
        App::RidingSessionOptions options;
        options.scene = "flat";
        options.dataFolder = std::string(LOAMLINE_SOURCE_DIR) + "/assets";
        App::RidingSession session(runtime, options);
        engine::UiSystem::Of(runtime).SetScreen(1280, 720, 160.0f);
        Content::Ui::RidingHud hud = Content::Ui::BuildRidingHud(session.GetScene(), 0);
        runtime.Frame(1.0 / 60.0);
        pedal = glm::round(hud.WindowCentre("Pedal"));
        jump = glm::round(hud.WindowCentre("Jump"));
        spawn = glm::round(hud.WindowCentre("Spawn"));
        respawn = glm::round(hud.WindowCentre("Respawn"));
    }
    // The steering stick's radius is (132 - 56) / 2 = 38 units: 76 px to the right is full lock.
    const engine::Vec2 right = pedal + engine::Vec2(76.0f, 0.0f);
    const std::string touch = Events({
        Pointer(0.5, 1, "down", pedal),  // lands on the pedal button under the steering stick
        Pointer(1.0, 1, "move", right), Pointer(1.5, 1, "move", pedal),
        Pointer(2.0, 2, "down", jump), Pointer(2.05, 2, "up", jump),  // quick tap, then hold
        Pointer(2.1, 2, "down", jump), Pointer(3.0, 1, "up", pedal), Pointer(3.0, 2, "up", jump),
        Pointer(3.2, 3, "down", spawn),  // hold the spawn button until its actions are out
        Pointer(4.3, 3, "move", respawn), Pointer(4.5, 3, "up", respawn),
    });
    const std::string keyboard = Events({
        Key(0.5, "upArrow", 1), Key(1.0, "rightArrow", 1), Key(1.5, "rightArrow", 0),
        Key(2.0, "q", 1), Key(2.05, "q", 0), Key(2.1, "q", 1), Key(3.0, "upArrow", 0), Key(3.0, "q", 0),
        Key(4.5, "7", 1), Key(4.5, "7", 0),
    });
    const RideResult byTouch = Ride(touch, 6.0);
    const RideResult byKeys = Ride(keyboard, 6.0);

    // The actions the bike and the respawn read fire alike, at the same times with the same values.
    EXPECT_EQ(byTouch.actions, byKeys.actions);
    auto has = [](const RideResult& r, const std::string& what) {
        for (const auto& a : r.actions) {
            if (a.find(what) != std::string::npos) return true;
        }
        return false;
    };
    EXPECT_TRUE(has(byTouch, "Bike/Jump performed @3"));
    EXPECT_TRUE(has(byTouch, "Spawn/Respawn performed @4.5"));
    EXPECT_TRUE(has(byTouch, "Bike/Steer performed @1 = 1"));
    EXPECT_FALSE(has(byTouch, "Spawn/SetMarker performed"));
    // And the bike rode exactly the same way.
    EXPECT_EQ(byTouch.position, byKeys.position);
    EXPECT_EQ(byTouch.velocity, byKeys.velocity);
    EXPECT_GT(glm::length(byTouch.position - engine::Vec3(0.0f)), 0.0f);
    // The touches reach the simulation step by step, so the frame rate changes nothing.
    for (double fps : {30.0, 144.0}) {
        const RideResult other = Ride(touch, 6.0, fps);
        EXPECT_EQ(other.position, byTouch.position) << fps;
        EXPECT_EQ(other.actions, byTouch.actions) << fps;
    }
}

}  // namespace
