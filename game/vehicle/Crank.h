#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"

namespace Scripts::Vehicle {

// The crank: a child of the bike turning about its own x axis. The bike turns it every frame; it
// measures its own speed and angle after every frame for the rider's feet and the pedalling sound.
class Crank : public engine::Component {
public:
    static constexpr float s_radsToRpm = 60.0f / (2.0f * engine::kPi);
    static constexpr float s_maxRotationDelta =
        7.0f;  // largest turn per call towards a fixed angle (degrees)

    float Rpm() const { return _rpm; }
    float Angle() const { return _angle; }

    // Towards a fixed angle (degrees) by at most s_maxRotationDelta per call.
    void RotateTo(float angle);
    // Turns on at `rpm` for the frame's delta time (r rpm = 6r degrees per second).
    void RotateToRpm(float rpm);
    void RotateToRegular() { RotateTo(0.0f); }
    void RotateToGoofy() { RotateTo(180.0f); }

    // The measurement of OnAfterFrame with an explicit delta time.
    void Measure(float deltaTime);

protected:
    void OnCreate() override;
    void OnAfterFrame() override;

private:
    float _rpm = 0.0f;
    engine::Quat _prevLocalRotation = engine::Identity();
    float _angle = 0.0f;
};

}  // namespace Scripts::Vehicle
