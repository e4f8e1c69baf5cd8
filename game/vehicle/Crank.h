#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"

namespace Scripts::Vehicle {

// The crank: a child of the bike turning about its own x axis. The bike turns it after every
// physics step (it follows the simulated drive, like the body it hangs on, which moves only on
// steps); it then measures its own speed and angle for the rider's feet and the pedalling sound.
class Crank : public engine::Component {
public:
    static constexpr float s_radsToRpm = 60.0f / (2.0f * engine::kPi);
    static constexpr float s_maxRotationDelta =
        7.0f;  // largest turn per call towards a fixed angle (degrees)

    float Rpm() const { return _rpm; }
    float Angle() const { return _angle; }

    // Towards a fixed angle (degrees) by at most s_maxRotationDelta per call.
    void RotateTo(float angle);
    // Turns on at `rpm` for the delta time (r rpm = 6r degrees per second).
    void RotateToRpm(float rpm);
    void RotateToRegular() { RotateTo(0.0f); }
    void RotateToGoofy() { RotateTo(180.0f); }

    // The measurement of OnAfterPhysicsStep with an explicit delta time.
    void Measure(float deltaTime);

protected:
    void OnCreate() override;
    void OnAfterPhysicsStep() override;
    uint8_t LoopHooks() const override { return kAfterPhysicsStepHook; }

private:
    float _rpm = 0.0f;
    engine::Quat _prevLocalRotation = engine::Identity();
    float _angle = 0.0f;
};

}  // namespace Scripts::Vehicle
