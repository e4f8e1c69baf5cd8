#pragma once

#include "engine/core/Math.h"
#include "engine/vehicle/SimWheel.h"

namespace Scripts::Vehicle::Respawn {

// One friction direction of a tyre as the wheel carries it from step to step: force, slip and
// contact-patch speed.
using FrictionState = engine::SimWheelFriction;

// A wheel's suspension and tyre state: everything its next step goes on from. An empty one (the
// default) is a wheel hanging free with nothing stored.
class WheelState {
public:
    WheelState() = default;
    explicit WheelState(const engine::SimWheel& wheel);

    // Writes the spring, damper, friction and contact state back; the wheel's next step continues
    // from it. The recorded wheel position is not written.
    void SetState(engine::SimWheel& wheel) const;

    float SpringCompression() const { return Wheel.compression; }
    float SpringForce() const { return Wheel.springForce; }
    float DamperForce() const { return Wheel.damperForce; }
    const FrictionState& SideFrictionState() const { return Wheel.side; }
    const FrictionState& ForwardFrictionState() const { return Wheel.forward; }

    engine::SimWheel::State Wheel;
    engine::Vec3 Position{0.0f};  // wheel centre in the world at capture; recorded, not restored
};

}  // namespace Scripts::Vehicle::Respawn
