#pragma once

// The whole bike on one of the riding grounds, driven through the game's own input definition on
// a virtual gamepad, one physics step per frame: the scenario the bike tests assert on and the
// benchmarks time.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/session/RidingSession.h"
#include "content/bike/BikePrefab.h"
#include "content/park/RidingScenes.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/vehicle/SimWheel.h"
#include "game/input/BikeInputProvider.h"
#include "game/input/InputSetup.h"
#include "game/vehicle/Bike.h"
#include "game/vehicle/ComManager.h"

namespace bikerig {

// One step of a recorded ride.
struct Sample {
    engine::Vec3 position;
    engine::Vec3 velocity;
    engine::Quat rotation;
    bool operator==(const Sample&) const = default;
};

class BikeRig {
public:
    static constexpr float kStep = 0.02f;

    // `ground`: "flat", "jump", "slope:DEG" or "Park". `offset` moves the spawn along the ground's forward.
    explicit BikeRig(const std::string& ground = "flat", float forwardOffset = 0.0f,
                     const Content::TestGroundSettings& grounds = {})
        : BikeRig(Options(ground, forwardOffset, grounds)) {}

    // The same set-up as the game and the headless simulator, with the caller's session options.
    explicit BikeRig(const App::RidingSessionOptions& options) {
        engine::Log::Instance().SetEcho(false);
        session = std::make_unique<App::RidingSession>(runtime, options);
        input = &session->Input();
        pad = &input->AddDevice("Gamepad");
        scene = &session->GetScene();
        root = &session->BikeObject();
        bike = &session->GetBike();
        body = root->GetComponent<engine::RigidBody>();
        provider = root->GetComponent<Scripts::Input::BikeInputProvider>();
        com = root->GetComponent<Scripts::Vehicle::ComManager>();
    }

    static App::RidingSessionOptions Options(const std::string& ground, float forwardOffset = 0.0f,
                                             const Content::TestGroundSettings& grounds = {}) {
        App::RidingSessionOptions options;
        options.scene = ground;
        options.dataFolder = std::string(LOAMLINE_SOURCE_DIR) + "/assets";
        options.spawnForwardOffset = forwardOffset;
        if (ground == "jump") options.sceneBuilder = [grounds](engine::Scene& s) { Content::BuildJump(s, grounds); };
        return options;
    }

    // The spawn heading on the ground's own slope (the slope ground falls along its forward).
    static engine::Quat SurfaceRotation(const Content::SpawnPose& spawn) { return spawn.SurfaceRotation(); }

    // --- input (queued now, delivered at the start of the next frame) ---------------------------
    void Steer(float v) { Queue("<Gamepad>/rightStick/x", v); }
    // Positive pedals (right trigger), negative brakes (left trigger).
    void Pedal(float v) {
        Queue("<Gamepad>/rightTrigger", v > 0.0f ? v : 0.0f);
        Queue("<Gamepad>/leftTrigger", v < 0.0f ? -v : 0.0f);
    }
    void AirStick(float whip, float pitch) {
        input->QueueValue("<Gamepad>/leftStick", engine::InputValue::Vector2({whip, pitch}),
                          input->ClockTime());
    }
    void GroundTrickButton(bool down) { Queue("<Gamepad>/buttonWest", down ? 1.0f : 0.0f); }
    void JumpButton(bool down) { Queue("<Gamepad>/buttonSouth", down ? 1.0f : 0.0f); }

    // --- time -----------------------------------------------------------------------------------
    void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i) {
            runtime.Frame(kStep);
            if (record) trace.push_back({body->Position(), body->Velocity(), body->Rotation()});
            if (onStep) onStep();
        }
    }
    void Run(float seconds) { Step(static_cast<int>(std::lround(seconds / kStep))); }
    // The scene's start sets the bike down on the ground below its spawn. A test that drops the
    // bike runs that first step, then lifts the bike `height` metres straight up, at rest.
    void DropFrom(float height) {
        Step();
        root->transform.SetPosition(root->transform.Position() + engine::Vec3(0.0f, height, 0.0f));
        body->SetVelocity(engine::Vec3(0.0f));
        body->SetAngularVelocity(engine::Vec3(0.0f));
    }
    // Steps until `done` holds or `maxSeconds` pass; false on the timeout.
    bool RunUntil(const std::function<bool()>& done, float maxSeconds) {
        const int steps = static_cast<int>(std::lround(maxSeconds / kStep));
        for (int i = 0; i < steps; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }

    // --- readings -------------------------------------------------------------------------------
    float Speed() const { return engine::Magnitude(body->Velocity()); }
    float ForwardSpeed() const { return bike->LocalVelocity().z; }
    engine::Vec3 Up() const { return root->transform.Up(); }
    engine::Vec3 Forward() const { return root->transform.Forward(); }
    // Roll of the bike from the vertical, degrees, positive leaning right.
    float Roll() const {
        const engine::Vec3 f = Forward();
        return -engine::SignedAngle(engine::ProjectOnPlane(engine::kUp, f), engine::ProjectOnPlane(Up(), f),
                                    f);
    }
    // Pitch of the bike, degrees, positive nose up.
    float Pitch() const {
        return -engine::SignedAngle(engine::ProjectOnPlane(Forward(), engine::kUp), Forward(),
                                    root->transform.Right());
    }
    int Status() const { return static_cast<int>(bike->wheelsStatus->status()); }

    engine::Runtime runtime{kStep};
    std::unique_ptr<App::RidingSession> session;
    engine::InputSystem* input = nullptr;
    engine::InputDevice* pad = nullptr;
    engine::Scene* scene = nullptr;
    engine::SceneObject* root = nullptr;
    Scripts::Vehicle::Bike* bike = nullptr;
    engine::RigidBody* body = nullptr;
    Scripts::Input::BikeInputProvider* provider = nullptr;
    Scripts::Vehicle::ComManager* com = nullptr;
    bool record = false;
    std::vector<Sample> trace;
    std::function<void()> onStep;

private:
    void Queue(const char* path, float v) {
        input->QueueValue(path, engine::InputValue::Float(v), input->ClockTime());
    }
};

// The jump ground's run-up: pedals whenever the bike is slower than `speed` until it is 28 m down
// the ground (12 m before the lip), then coasts.
inline void RunUpHolding(BikeRig& rig, float speed) {
    rig.Run(0.5f);
    ASSERT_TRUE(rig.RunUntil(
        [&] {
            rig.Pedal(rig.ForwardSpeed() < speed ? 1.0f : 0.0f);
            return rig.body->Position().z > 28.0f;
        },
        40.0f));
    rig.Pedal(0.0f);
}

// Crouch on the approach (tap, press again and hold), hold the stick at (whip, pitch), let go of
// the jump just before the lip and of the stick at take-off. The run-up holds 10.5 m/s, which the
// crouched coast and the kicker turn into a take-off near 8.4 m/s and a second of air: the flip and
// spin rates are sized for that, and 190 m of full pedal would arrive near top speed instead.
inline void PreloadedTakeOff(BikeRig& rig, float whip, float pitch, const std::function<void()>& crouched = {}) {
    constexpr float kApproachSpeed = 10.5f;
    RunUpHolding(rig, kApproachSpeed);
    rig.JumpButton(true);
    rig.Step(3);
    rig.JumpButton(false);
    rig.Step(3);
    rig.JumpButton(true);
    rig.AirStick(whip, pitch);
    rig.Step(48);
    if (crouched) crouched();
    rig.JumpButton(false);  // held longer than 0.75 s: performed, the crouch ends
    ASSERT_TRUE(rig.RunUntil([&] { return rig.Status() == 0; }, 3.0f));
    rig.AirStick(0.0f, 0.0f);
}

}  // namespace bikerig
