/*
 * Works out the steering angle for one physics step and turns the pivot by it. OnStart has to run
 * first: it finds the bike, caches what the settings give and builds the four modes, whose
 * conditions and getters read the wheels, tricks, input and velocity through this component.
 * UpdateSteer then lets each mode check its condition, sums value times weight and clamps the sum.
 * The lean-limited value splits its formula so that the geometry part is cached between steps.
 */
#include "game/vehicle/steering/Steer.h"

#include <cmath>

#include "engine/core/Errors.h"
#include "engine/core/Format.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneObject.h"
#include "game/input/BikeInputProvider.h"
#include "game/vehicle/BikeView.h"
#include "game/vehicle/TricksManager.h"
#include "game/vehicle/WheelsStatus.h"

namespace Scripts::Vehicle::Steering {

using engine::Vec3;

void Steer::OnStart() {
    _bike = Object().GetComponentInParent<BikeView>();
    if (!_bike) {
        throw engine::NullReferenceError(
            engine::Format("A {0} component must be attached to a parent Scenelet", "Bike"));
    }
    // Both lean angles are read once, so a change to them after the start has no effect here. The
    // wheel base is compared on every call instead.
    _maxLeanAngleRad = _bike->GetSettings().Lean.MaxLeanAngle * engine::kPi / 180.0f;
    _casterAngleRad = _bike->GetSettings().Lean.CasterAngle * engine::kPi / 180.0f;
    _cosCaster = std::cos(_casterAngleRad);
    // NaN equals nothing, so the first ClampedSteerValue call has to fill the cache.
    _turnFactorWheelBase = std::numeric_limits<float>::quiet_NaN();
    _tricks = &_bike->Tricks();
    _wheels = &_bike->Status();

    engine::Runtime& runtime = GetRuntime();
    // Each mode goes into the slot of its enum value, so the order of the calls below is free. All
    // four slots must be filled, because UpdateSteer dereferences them unchecked.
    auto make = [&](Mode::Type type, std::function<bool()> condition, std::function<float()> getter) {
        _modes[static_cast<int>(type)] = std::make_unique<Mode>(
            runtime, type, std::move(condition), std::move(getter), _transitionDuration, _transitionEase);
    };
    make(
        Mode::Type::SPIN,
        [this] {
            return _wheels->isBothAir() && HasAny(_tricks->Type, TrickType::LEFTSPIN | TrickType::RIGHTSPIN);
        },
        [this] { return SpinSteer(); });
    make(
        Mode::Type::VELOCITYALIGNED,
        [this] {
            if (_wheels->isBothAir()) return _tricks->IsWhip();
            return _wheels->isRearDrifting() && !_tricks->IsFakie() && !_bike->IsStill();
        },
        [this] { return VelocityAlignedSteer(); });
    make(
        Mode::Type::VELOCITYCLAMPED,
        [this] {
            // At exactly the threshold this mode holds and FULL does not, so one air time never
            // selects both.
            if (_wheels->isBothAir()) return _bike->AirTimeAtTakeoff() <= _bike->GetSettings().Air.AirTimeThreshold;
            if (_wheels->isRearDrifting()) return false;
            if (_tricks->IsFakie()) return true;
            return !_bike->IsStill();
        },
        [this] { return ClampedSteerValue(); });
    make(
        Mode::Type::FULL,
        [this] {
            return _wheels->isBothAir() && _bike->AirTimeAtTakeoff() > _bike->GetSettings().Air.AirTimeThreshold &&
                   !HasAny(_tricks->Type, TrickType::WHIP | TrickType::LEFTSPIN | TrickType::RIGHTSPIN);
        },
        [this] { return _bike->InputProvider()->Steer() * _maxSteerAngle; });
}

float Steer::SpinSteer() const {
    const float w = _bike->InputProvider()->Whip() * _maxSteerAngle;
    // With the default limits a whip input of -1 gives -60, cut to -30 in a right spin but kept in
    // a left one.
    if (_tricks->IsRightSpin()) return engine::Clamp(w, -_maxSpinCounterSteer, _maxSteerAngle);
    if (_tricks->IsLeftSpin()) return engine::Clamp(w, -_maxSteerAngle, _maxSpinCounterSteer);
    // Reached while the mode fades out after the spin flags have cleared, since the getter is
    // asked until the weight is 0.
    return 0.0f;
}

float Steer::VelocityAlignedSteer() const {
    if (_bike->IsStill()) return 0.0f;
    const engine::Transform& t = _bike->BikeTransform();
    // Projecting onto the plane across the bike's up axis leaves only the heading error, without
    // climb or fall.
    const Vec3 v = engine::ProjectOnPlane(engine::Normalized(_bike->Body().Velocity()), t.Up());
    return engine::Clamp(engine::SignedAngle(t.Forward(), v, t.Up()), -_maxSteerAngle, _maxSteerAngle);
}

float Steer::ClampedSteerLimit(float maxLeanAngleRad, float wheelBase, float casterAngleRad, float gravity,
                               float speed) {
    // Steady turn: tan(lean) = v² / (g R) with R = wheelBase / (steer · cos(caster)) for a small
    // steering angle, solved for the steer whose lean is the largest allowed.
    return ClampedSteerLimitFrom(LeanTurnFactor(maxLeanAngleRad, wheelBase), std::cos(casterAngleRad), gravity, speed);
}

float Steer::LeanTurnFactor(float maxLeanAngleRad, float wheelBase) {
    // A 30° lean with a wheel base of 1 gives 0.5.
    return std::tan(maxLeanAngleRad) * wheelBase * std::cos(maxLeanAngleRad);
}

float Steer::ClampedSteerLimitFrom(float leanTurnFactor, float cosCaster, float gravity, float speed) {
    // The limit falls with the square of the speed: factor 0.5, gravity 9.81 and cosCaster 1 give
    // about 11.2° at speed 5 and 2.8° at speed 10.
    return leanTurnFactor * gravity / (cosCaster * (speed * speed)) * (180.0f / engine::kPi);
}

float Steer::ClampedSteerValue() const {
    const float g = engine::Magnitude(engine::PhysicsWorld::Of(GetRuntime()).Gravity());
    const float wheelBase = _bike->GetSettings().Lean.WheelBase;
    if (!(wheelBase == _turnFactorWheelBase)) {
        _turnFactor = LeanTurnFactor(_maxLeanAngleRad, wheelBase);
        _turnFactorWheelBase = wheelBase;
    }
    const float limit = ClampedSteerLimitFrom(_turnFactor, _cosCaster, g, engine::Magnitude(_bike->Body().Velocity()));
    // The input scales the limit instead of being cut by it, so half input at a limit of 11.2°
    // steers 5.6°. An infinite limit at standstill leaves _maxSteerAngle.
    return engine::Clamp(_maxSteerAngle, 0.0f, limit) * _bike->InputProvider()->Steer();
}

void Steer::UpdateSteer() {
    // The base mode's value with the weight it had before this step's checks.
    _clampedSteer = _modes[static_cast<int>(s_baseSteerMode)]->Value();
    _value = 0.0f;
    for (auto& mode : _modes) {
        mode->CheckCondition();
        _value += mode->Value() * mode->Weight();
    }
    // Weights need not add up to 1: a spin in a short hop holds both SPIN and VELOCITYCLAMPED, and
    // 50 + 20 degrees is cut to 60.
    _value = engine::Clamp(_value, -_maxSteerAngle, _maxSteerAngle);
    _turn.Step(GetTransform(), engine::kUp, 1, _value);
}

}  // namespace Scripts::Vehicle::Steering
