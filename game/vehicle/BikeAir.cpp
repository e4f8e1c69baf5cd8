// Air control and landing alignment: take-off and air target frames, the airborne cases of the
// angular-velocity composition, and the rotation measures they use.

#include <algorithm>
#include <cmath>

#include "engine/physics/RigidBody.h"
#include "game/input/BikeInputProvider.h"
#include "game/utilities/ExtensionMethods.h"
#include "game/utilities/Utils.h"
#include "game/vehicle/Bike.h"

namespace Scripts::Vehicle {

using engine::Quat;
using engine::Vec3;
using Utilities::ExtensionMethods;
using Utilities::Utils;
using Utilities::Vector3D::TransformState;

namespace {
// Turns rider input, trick flags and the landing prediction into the body-frame angular velocity
// an airborne bike should have. The take-off and air frames give the attitude to aim for, and
// ApplyAirRotations picks one rule per trick type. Plain jumps and whips close a fraction of the
// remaining angle error, while flips and spins keep their preloaded rate and add a correction that
// lines the bike up at touchdown. State carries the target frames, the precession axis and the
// measured percentages, so the target frames must be up to date before the rotation methods run.
constexpr float kTwoPi = 2.0f * engine::kPi;
float SignOf(float v) {
    return v >= 0.0f ? 1.0f : -1.0f;
}
}  // namespace

float Bike::RemainingAirTime() const {
    return std::max(landing->time(), landing->timeStep);
}

// The double cross product strips from the velocity its part along the bike's up. Forward
// therefore follows the direction of travel, not the nose, while up stays exactly the bike's own.
TransformState Bike::GetTakeoffTargetAxes() const {
    const Vec3 u = GetTransform().Up();
    const Vec3 n = engine::Normalized(Main->Velocity());
    const Vec3 r = engine::Normalized(engine::Cross(u, n));
    const Vec3 f = engine::Normalized(engine::Cross(r, u));
    return TransformState(engine::LookRotation(f, u), Vec3(0.0f));
}

TransformState Bike::GetAirTargetAxes(const TransformState& takeoff) const {
    // A take-off whose landing was already due (air time 0) leaves 0 / 0 here: count it as landed.
    const float progress = 1.0f - landing->time() / State._airTimeAtTakeoff;
    // With 1.2 s of air at take-off and 0.3 s left, k is 0.75, so the target up is three quarters
    // of the way to the wheel normal. The clamp holds it there once the predicted time runs below
    // zero.
    const float k = std::isnan(progress) ? 1.0f : std::clamp(progress, 0.0f, 1.0f);
    const Vec3 up = engine::Normalized(takeoff.Up() + (State.MeanWheelNormal - takeoff.Up()) * k);
    const Vec3 n = engine::Normalized(Main->Velocity());
    const Vec3 f = engine::Normalized(engine::Cross(engine::Normalized(engine::Cross(up, n)), up));
    return TransformState(engine::LookRotation(f, up));
}

// Splits a world-space rotation into its separate twists about the body's right, up and forward
// axes, in degrees. They are not Euler angles to be applied in sequence; callers scale them into
// body-frame rates, so the x, y, z order matters.
Vec3 Bike::GetDeltaAngles(const Quat& q) const {
    const engine::Transform& t = GetTransform();
    const Vec3 R = t.Right(), U = t.Up(), F = t.Forward();
    return Vec3(engine::SignedAngle(F, ExtensionMethods::DecomposeTwist(q, R) * F, R),
                engine::SignedAngle(F, ExtensionMethods::DecomposeTwist(q, U) * F, U),
                engine::SignedAngle(U, ExtensionMethods::DecomposeTwist(q, F) * U, F));
}

// Keeping only the twist about the bike's right axis leaves roll out of the measured pitch.
float Bike::GetActualBikeAirPitch() const {
    const engine::Transform& t = GetTransform();
    const Vec3 targetUp = State.airTargetVectors.Up();
    const Quat q = engine::FromToRotation(targetUp, t.Up());
    const Quat twist = ExtensionMethods::DecomposeTwist(q, t.Right());
    return engine::SignedAngle(targetUp, twist * targetUp, t.Right());
}

// Also records the current pitch as a share of the allowed range in State. The arc between two up
// vectors has its axis square to the bike's up, so the yaw part of the result is practically zero
// and heading is left to the callers.
Vec3 Bike::GetRotationToLandingTarget() {
    const float a = Utils::LerpAsymmetric(Settings.Air._noFlipPitch.min, Settings.Air._noFlipPitch.max, Input->Pitch());
    State.NoFlipAnglePercentage =
        -Utils::InverseLerpAsymmetric(Settings.Air._noFlipPitch.min, Settings.Air._noFlipPitch.max, GetActualBikeAirPitch());
    const engine::Transform& t = GetTransform();
    const Vec3 targetUp = engine::AngleAxis(a, t.Right()) * State.airTargetVectors.Up();
    return GetDeltaAngles(engine::FromToRotation(t.Up(), targetUp));
}

Vec3 Bike::GetPrecessionAxis(const Vec3& up, const Vec3& right) const {
    const float s = SignOf(State.spinPreload.value) * SignOf(State.flipPreload.value);
    // For perpendicular up and right vectors the axis lies 67.5 degrees from up, nearer the flip
    // axis than the spin axis. Opposite preload signs put it on the left side; a zero preload
    // counts as positive.
    return engine::Normalized(engine::SlerpVector(up, right * s, 0.75f));
}

// Returns a correction to add to c, not a full rate. The angle is the shortest way round, at most
// 180 degrees, so a flip is steered to the nearest completed turn.
float Bike::GetAngularVelocityToTarget(float c, const Vec3& axis, const Vec3& target,
                                       const Vec3& reference) const {
    const float t = RemainingAirTime();
    // Where the reference would point at landing if the rate c were kept.
    const Vec3 predicted = engine::AngleAxis(c * t * 180.0f / engine::kPi, axis) * reference;
    const Quat q = engine::FromToRotation(predicted, target);
    const Quat tw = ExtensionMethods::DecomposeTwist(q, axis);
    const float d = engine::SignedAngle(tw * predicted, predicted, axis);
    // d runs from the corrected direction back to the predicted one, hence the minus sign. If 30
    // degrees are still missing with 0.5 s left, d is -30 and the result about 1.05 rad/s.
    return d * (-engine::kPi / 180.0f) / t;
}

float Bike::LimitRate(float c, float x, float limit, float t) {
    if (std::fabs(x) <= limit) return x;
    // The smallest whole number of extra turns over the remaining time that brings the rate to the
    // limit or below; when even that overshoots, the current rate is kept.
    const float e = std::fabs(x);
    // Taking off a whole turn over t leaves the attitude at landing the same. For x = 7, limit 2
    // and t = 1, 5 / 6.28 rounds up to one turn, f is 6.28 and the rate drops to 0.72 rad/s.
    const float f = std::ceil(std::fabs(e - limit) * t / kTwoPi) * kTwoPi / t;
    if (f > e) return c;
    return (e - f) * SignOf(x);
}

float Bike::GetAngularVelocityToTarget(float c, const Vec3& axis, const Vec3& target, const Vec3& reference,
                                       float limit) const {
    return LimitRate(c, GetAngularVelocityToTarget(c, axis, target, reference), limit, RemainingAirTime());
}

Vec3 Bike::GetRotationToWhipTarget() {
    const engine::Transform& t = GetTransform();
    const float whip = Input->Whip();
    const float h = std::clamp(whip * 0.5f + 0.5f, 0.0f, 1.0f);
    // Smoothstep eases the yaw near full input on both sides and keeps centre at zero: whip 0.5
    // gives h = 0.75, s = 0.844 and y = 0.688.
    const float s = 3.0f * h * h - 2.0f * h * h * h;
    const float y = 2.0f * s - 1.0f;

    const Vec3 a = engine::Project(Main->AngularVelocity(), State.airTargetVectors.Up());
    // Lean grows with the actual yaw rate and is full from 1 rad/s, so the bike lays over as it
    // swings. The side comes from the input, not from the direction of rotation.
    const float m = std::clamp(engine::Magnitude(a) * SignOf(whip), -1.0f, 1.0f);

    Vec3 p = engine::AngleAxis(y * Settings.Air.maxWhipYaw, State.airTargetVectors.Up()) * State.airTargetVectors.Forward();
    const float pa = Utils::LerpAsymmetric(Settings.Air._whipPitch.min, Settings.Air._whipPitch.max, -Input->Pitch());
    // Turning the yawed nose about the target forward axis raises or lowers it, and has no effect
    // without yaw. The sign swaps with the whip side so that pitch input moves the nose the same
    // way on both.
    p = engine::AngleAxis(whip >= 0.0f ? pa : -pa, State.airTargetVectors.Forward()) * p;
    const Quat lean = engine::AngleAxis(std::fabs(y) * -m * Settings.Air.maxWhipLean, p);
    const Quat target = engine::LookRotation(p, lean * State.airTargetVectors.Up());

    State.ActualWhipYaw = GetWhipYawNormalized();
    State.NoFlipAnglePercentage = GetWhipPitchAngle();
    return GetDeltaAngles(target * engine::Inverse(t.Rotation()));
}

float Bike::GetWhipYawNormalized() const {
    return engine::SignedAngle(State.airTargetVectors.Forward(), GetTransform().Forward(), State.airTargetVectors.Up()) /
           Settings.Air.maxWhipYaw;
}

float Bike::GetWhipPitchAngle() const {
    const float whip = Input->Whip();
    const Vec3 tf = State.airTargetVectors.Forward();
    const Vec3 flat = engine::ProjectOnPlane(GetTransform().Forward(), tf);
    const float angle = engine::SignedAngle(flat, whip * State.airTargetVectors.Right(), tf);
    // The angle is weighted by the whip input: 20 degrees at half whip enters as -10.
    return -Utils::InverseLerpAsymmetric(Settings.Air._whipPitch.min, Settings.Air._whipPitch.max, whip * -angle);
}

void Bike::ApplyAirRotations(Vec3& w) {
    const TrickType type = tricksManager->Type;
    const bool flip = HasAny(type, TrickType::BACKFLIP | TrickType::FRONTFLIP);
    const bool spin = HasAny(type, TrickType::LEFTSPIN | TrickType::RIGHTSPIN);
    const engine::Transform& t = GetTransform();

    // The order decides mixed flags: flip with spin comes first, a flip wins over a whip, and a
    // whip wins over a spin.
    if (flip && spin) {
        ApplyPrecession(w);
    } else if (flip) {
        w.x = Input->Pitch() * Settings.Air.PitchScale + State.flipPreload.value;
        w.y = Input->Whip() * Settings.Air.YawScaleNoPreload + State.spinPreload.value;
        // Automatic alignment works only while the pitch input is exactly zero; otherwise the
        // rider sets the rate alone. w.z keeps the caller's value in this branch.
        if (Input->Pitch() == 0.0f) {
            w.x += GetAngularVelocityToTarget(w.x, t.Right(), State.MeanWheelNormal, t.Up(), _airRotationLimits.x);
        }
    } else if (type == TrickType::NONE) {
        // Degrees of error become rad/s: a sixth of the error per second, at most 2 rad/s overall.
        w = GetRotationToLandingTarget() / 6.0f;
        // Errors above 12 degrees hit this cap, which keeps the direction. Steering yaw is added
        // afterwards and can take the total past 2 rad/s.
        if (engine::SqrMagnitude(w) > 4.0f) w = engine::Normalized(w) * 2.0f;
        if (State._airTimeAtTakeoff > Settings.Air.AirTimeThreshold) w.y += Input->Steer() * Settings.Air.YawScaleNoPreload;
    } else if (HasAny(type, TrickType::WHIP)) {
        w = GetRotationToWhipTarget() / 20.0f;
    } else {
        const Vec3 r = GetRotationToLandingTarget() / 20.0f;
        w.x = r.x;
        w.y = r.y + Input->Whip() * Settings.Air.YawScale + State.spinPreload.value;
        w.z = r.z + std::clamp(State._pidOutputValue, -1.0f, 1.0f);
        if (Input->Whip() == 0.0f) {
            w.y += GetAngularVelocityToTarget(w.y, State.MeanWheelNormal, engine::Normalized(landing->velocity()),
                                              t.Forward(), _airRotationLimits.y);
        }
    }
}

void Bike::ApplyPrecession(Vec3& w) {
    const engine::Transform& t = GetTransform();
    const float time = RemainingAirTime();
    // True on the first step after leaving the ground: the axis starts from the take-off frame and
    // is then carried in State from step to step.
    if (IsGrounded(wheelsStatus->prevStatus)) {
        State._precessionAxis = GetPrecessionAxis(State.airTargetVectorsAtTO.Up(), State.airTargetVectorsAtTO.Right());
    }

    // The axis leans to the left when the preload signs differ, so the rate is negated too and the
    // flip keeps its direction.
    const float s = SignOf(State.flipPreload.value) * SignOf(State.spinPreload.value);
    float a = s * (Input->Pitch() * Settings.Air.PitchScale + State.flipPreload.value);
    if (Input->Pitch() == 0.0f) {
        const Vec3 r = engine::FromToRotation(State._precessionAxis, t.Up()) * t.Up();
        a += GetAngularVelocityToTarget(a, State._precessionAxis, State.MeanWheelNormal, r, _airRotationLimits.x);
    }
    w = t.InverseTransformDirection(a * State._precessionAxis);

    float b = Input->Whip() * Settings.Air.YawScale + State.spinPreload.value;
    // The rotation about the precession axis still to come.
    const Quat P = engine::AngleAxis(a * time * 180.0f / engine::kPi, State._precessionAxis);
    if (Input->Whip() == 0.0f) {
        // The spin is corrected against the attitude the precession will have produced by landing,
        // not the present one.
        const Vec3 u = P * t.Up();
        const Vec3 f = P * t.Forward();
        b += GetAngularVelocityToTarget(b, u, engine::Normalized(landing->velocity()), f,
                                        _airRotationLimits.y);
    }
    w += t.InverseTransformDirection(b * t.Up());

    // Steer the precession axis towards where it should be at landing, spread over the air time.
    const Vec3 upLanding = State.MeanWheelNormal;
    const Vec3 rightLanding =
        engine::Normalized(engine::Cross(upLanding, engine::Normalized(landing->velocity())));
    const Vec3 p = GetPrecessionAxis(upLanding, rightLanding);
    const Quat q = engine::FromToRotation(State._precessionAxis, p);
    float angle = 0.0f;
    Vec3 k(0.0f);
    engine::ToAngleAxis(q, angle, k);
    const float d = engine::SignedAngle(State._precessionAxis, q * State._precessionAxis, k);
    // With 30 degrees to go, 0.5 s left and a 0.02 s step, the axis moves 1.2 degrees. The floor
    // on the remaining time limits a step to a quarter of the error.
    const float step = d / time * GetTime().FixedDeltaTime();
    State._precessionAxis = engine::AngleAxis(step, k) * State._precessionAxis;
    w += t.InverseTransformDirection(engine::Normalized(k) * step * engine::kPi / 180.0f);
}

}  // namespace Scripts::Vehicle
