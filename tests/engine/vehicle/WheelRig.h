#pragma once

// A box standing on two wheels, one behind the other, on a flat or sloping ground: the scenario the
// wheel tests assert on and the benchmarks time.

#include <cmath>
#include <memory>

#include "engine/core/Math.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/vehicle/SimWheel.h"

namespace wheelrig {

struct RigOptions {
    float slopeDegrees = 0.0f;  // the ground falls towards +z by this angle
    float crossSlopeDegrees = 0.0f;  // and tilts sideways by this one (about z)
    float bodyMass = 80.0f;     // kg
    float wheelBase = 1.2f;     // m between the two wheel mounts
    float mountHeight = -0.1f;  // wheel mounts below the body's origin (m, body frame)
    float dropHeight = 0.0f;    // start this far above the resting height (m)
    // Freeze yaw and roll: two wheels in line cannot hold a body upright on their own (the game's
    // lean controller does that), and these tests are about the wheels, not balance.
    bool holdUpright = true;
    engine::SimWheelSettings wheel;
};

class WheelRig {
public:
    static constexpr float kStep = 0.02f;

    explicit WheelRig(const RigOptions& options = {}) : options(options) {
        using namespace engine;
        world = &PhysicsWorld::Of(runtime);
        scene = &runtime.Scenes().CreateScene("WheelRig");
        ActivationBatch batch(runtime);
        const Quat tilt = Tilt();

        ground = &scene->CreateObject("Ground");
        ground->SetLayer(PhysicsLayers::kGround);
        ground->transform.SetRotation(tilt);
        auto& box = ground->AddComponent<BoxCollider>();
        box.SetSize(Vec3(20.0f, 1.0f, 400.0f));
        box.SetCenter(Vec3(0.0f, -0.5f, 0.0f));  // top face through the origin

        // Resting height of the body's origin above the ground: full travel plus radius, less the
        // static sag g / (2π f)², less the (negative) mount height.
        const float omega = 2.0f * kPi * options.wheel.springHz;
        const float sag = 9.81f / (omega * omega);
        restHeight = options.wheel.springMaxLength + options.wheel.radius - sag - options.mountHeight;

        bodyObject = &scene->CreateObject("Body");
        bodyObject->transform.SetRotation(tilt);
        bodyObject->transform.SetPosition(tilt * Vec3(0.0f, restHeight + options.dropHeight, 0.0f));
        auto& hull = bodyObject->AddComponent<BoxCollider>();
        hull.SetSize(Vec3(0.3f, 0.2f, 1.0f));
        body = &bodyObject->AddComponent<RigidBody>();
        body->SetMass(options.bodyMass);
        if (options.holdUpright) {
            body->SetConstraints(RigidBodyConstraints::FreezeRotationY | RigidBodyConstraints::FreezeRotationZ);
        }

        front = &AddWheel("FrontWheel", 0.5f * options.wheelBase);
        rear = &AddWheel("RearWheel", -0.5f * options.wheelBase);
    }

    // Whole fixed steps, one per frame.
    void Run(float seconds) {
        const int steps = static_cast<int>(std::lround(seconds / kStep));
        for (int i = 0; i < steps; ++i) runtime.Frame(kStep);
    }

    engine::Vec3 Position() const { return body->Position(); }
    engine::Vec3 Velocity() const { return body->Velocity(); }
    // Unit vector down the slope along the ground, and the ground normal.
    engine::Quat Tilt() const { return engine::Euler(options.slopeDegrees, 0.0f, options.crossSlopeDegrees); }
    engine::Vec3 DownSlope() const { return Tilt() * engine::kForward; }
    engine::Vec3 GroundNormal() const { return Tilt() * engine::kUp; }

    RigOptions options;
    engine::Runtime runtime{kStep};
    engine::PhysicsWorld* world = nullptr;
    engine::Scene* scene = nullptr;
    engine::SceneObject* ground = nullptr;
    engine::SceneObject* bodyObject = nullptr;
    engine::RigidBody* body = nullptr;
    engine::SimWheel* front = nullptr;
    engine::SimWheel* rear = nullptr;
    float restHeight = 0.0f;

private:
    engine::SimWheel& AddWheel(const char* name, float z) {
        engine::SceneObject& object = bodyObject->CreateChild(name);
        object.transform.SetLocalPosition(engine::Vec3(0.0f, options.mountHeight, z));
        return object.AddComponent<engine::SimWheel>(options.wheel);
    }
};

}  // namespace wheelrig
