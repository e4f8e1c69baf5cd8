#pragma once

#include <array>
#include <limits>
#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "engine/tween/Easing.h"
#include "game/vehicle/TurnTowards.h"
#include "game/vehicle/steering/Mode.h"

namespace Scripts::Vehicle {
class BikeView;
class TricksManager;
class WheelsStatus;
}  // namespace Scripts::Vehicle

namespace Scripts::Vehicle::Steering {

// The handlebar and fork pivot. Every physics step the bike asks it for the steering angle, which
// blends four modes (velocity-aligned, full, velocity-clamped, spin) by their faded weights, and it
// turns its object about its own up axis by that angle; the front wheel sits below it.
class Steer : public engine::Component {
public:
    static constexpr Mode::Type s_baseSteerMode = Mode::Type::VELOCITYCLAMPED;
    static constexpr int s_numModes = 4;

    void UpdateSteer();

    float Value() const { return _value; }
    float ClampedSteer() const { return _clampedSteer; }
    float MaxSteerAngle() const { return _maxSteerAngle; }
    const Mode* GetMode(Mode::Type type) const { return _modes[static_cast<int>(type)].get(); }

    // The mode values, degrees.
    float SpinSteer() const;
    float VelocityAlignedSteer() const;
    float ClampedSteerValue() const;
    // Steering angle whose steady-turn lean is MaxLeanAngle at speed `speed` (degrees; infinite at 0).
    static float ClampedSteerLimit(float maxLeanAngleRad, float wheelBase, float casterAngleRad,
                                   float gravity, float speed);
    // The same limit in two parts: what the bike's geometry fixes, then the speed's share.
    static float LeanTurnFactor(float maxLeanAngleRad, float wheelBase);
    static float ClampedSteerLimitFrom(float leanTurnFactor, float cosCaster, float gravity, float speed);

    // Scene settings.
    float _transitionDuration = 0.25f;  // seconds a mode takes to fade in or out
    engine::Easing _transitionEase = engine::Easing::Linear;
    float _maxSteerAngle = 60.0f;        // largest steering angle (degrees)
    float _maxSpinCounterSteer = 30.0f;  // largest steering against a spin (degrees)

protected:
    // No loop work of its own: the bike's step calls UpdateSteer.
    uint8_t LoopHooks() const override { return 0; }
    void OnStart() override;

private:
    BikeView* _bike = nullptr;
    float _maxLeanAngleRad = 0.0f;
    float _casterAngleRad = 0.0f;
    float _cosCaster = 1.0f;
    TurnTowards _turn;
    // LeanTurnFactor for the wheel base it was worked out for (the settings may be retuned live).
    mutable float _turnFactorWheelBase = std::numeric_limits<float>::quiet_NaN();
    mutable float _turnFactor = 0.0f;
    float _value = 0.0f;
    TricksManager* _tricks = nullptr;
    WheelsStatus* _wheels = nullptr;
    float _clampedSteer = 0.0f;
    std::array<std::unique_ptr<Mode>, s_numModes> _modes;
};

}  // namespace Scripts::Vehicle::Steering
