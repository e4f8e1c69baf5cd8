// Lean and steering: the lean block of the bike's physics step, the lean-axis frame, and the one
// place where the body's angular velocity is set (grounded cases here, airborne in BikeAir.cpp).

#include <algorithm>
#include <cmath>

#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneObject.h"
#include "engine/vehicle/SimWheel.h"
#include "game/colliders/CollidersCache.h"
#include "game/input/BikeInputProvider.h"
#include "game/utilities/ExtensionMethods.h"
#include "game/vehicle/Bike.h"
#include "game/vehicle/steering/Steer.h"

namespace Scripts::Vehicle {

using engine::Quat;
using engine::Vec3;
using Utilities::ExtensionMethods;

void Bike::LeanBlock() {
    const engine::Transform& t = GetTransform();
    const Vec3 v = Main->Velocity();
    const float g = engine::Magnitude(Gravity());

    // 1. Steady-turn lean for the clamped steer: sin(lean) = steer · cos(caster) · v² / (wheelBase · g).
    // The clamped steer keeps this within ±sin(Settings.Lean.MaxLeanAngle) when it was computed with this speed;
    // the clamp only guards against the step in which the clamped mode's weight lags the speed.
    const float s = -_steer->ClampedSteer() * engine::kPi / 180.0f * std::cos(_casterAngleRad) *
                    engine::SqrMagnitude(v) / (Settings.Lean.WheelBase * g);
    State._leanAngle = std::asin(std::clamp(s, -1.0f, 1.0f)) * 180.0f / engine::kPi;

    // 2.
    CalculateWheelsNormalForLean();

    // 3. Downhill direction on the ground plane.
    const Vec3 c = engine::Cross(State.MeanWheelNormalLean, -engine::kUp);
    const Vec3 f = engine::Normalized(engine::Cross(c, State.MeanWheelNormalLean));

    // 4. The lean axis as the previous step left it.
    const engine::Transform& leanAxis = _leanAxisTransform->transform;
    const float k = std::min(std::fabs(engine::Dot(leanAxis.Forward(), f) + Input->Steer()), 1.0f);

    // 5-6. Across a slope without steering the reference stays vertical; along the fall line, or
    // steering, it moves to the ground normal.
    const Vec3 upright = engine::ProjectOnPlane(engine::kUp, t.Forward());
    State.LeanReference = upright + (State.MeanWheelNormalLean - upright) * k;

    // 7-9.
    const Vec3 r = engine::AngleAxis(State._leanAngle, leanAxis.Forward()) * State.LeanReference;
    State._deltaLeanAngle = engine::SignedAngle(t.Up(), r, leanAxis.Forward());
    State._pidOutputValue = std::clamp(State.LeanController.GetOutput(State._deltaLeanAngle, GetTime().FixedDeltaTime()), -2.0f, 2.0f);
}

Vec3 Bike::GetSmoothWheelNormal(const engine::SimWheelContact& record) const {
    if (!record.collider || !_collidersCache) return record.normal;
    const Colliders::ICachedCollider* cached = _collidersCache->TryFind(record.collider);
    return cached ? cached->GetInterpolatedNormal(record) : record.normal;
}

void Bike::CalculateWheelsNormalForLean() {
    const bool front = FrontWheel->IsGrounded();
    const bool rear = RearWheel->IsGrounded();
    if (!front && !rear) {
        State.MeanWheelNormal = GetSmoothWheelNormal(engine::ToSimWheelContact(landing->hit()));
    } else if (front && rear) {
        State.MeanWheelNormal =
            (GetSmoothWheelNormal(FrontWheel->Contact()) + GetSmoothWheelNormal(RearWheel->Contact())) / 2.0f;
    } else if (front) {
        State.MeanWheelNormal = GetSmoothWheelNormal(FrontWheel->Contact());
    } else {
        State.MeanWheelNormal = GetSmoothWheelNormal(RearWheel->Contact());
    }

    // Keep only the roll part of the ground's tilt.
    const engine::Transform& t = GetTransform();
    const Quat q = engine::FromToRotation(t.Up(), State.MeanWheelNormal);
    const Quat twist = ExtensionMethods::DecomposeTwist(q, t.Forward());
    State.MeanWheelNormalLean = twist * t.Up();
}

void Bike::UpdateLeanAxis() {
    const bool front = FrontWheel->IsGrounded();
    const bool rear = RearWheel->IsGrounded();
    engine::Transform& axis = _leanAxisTransform->transform;
    const engine::Transform& t = GetTransform();
    if (front && rear) {
        axis.SetRotation(engine::LookRotation(FrontWheel->ContactPoint() - RearWheel->ContactPoint(),
                                              State.MeanWheelNormalLean));
    } else if (front) {
        axis.SetRotation(engine::LookRotation(HitForward(*FrontWheel), State.MeanWheelNormalLean));
    } else if (rear) {
        axis.SetRotation(engine::LookRotation(HitForward(*RearWheel), State.MeanWheelNormalLean));
    } else {
        axis.SetRotation(engine::LookRotation(t.Forward(), t.Up()));
    }
}

void Bike::ApplyRotations() {
    UpdateLeanAxis();
    const engine::Transform& axis = _leanAxisTransform->transform;
    // (pitch rate, yaw rate, roll rate) about the lean axis' right, up and forward.
    Vec3& w = State._bikeLocalAngularVelTemp;
    w = axis.InverseTransformDirection(Main->AngularVelocity());

    if (wheelsStatus->isGrounded()) {
        if (tricksManager->IsStoppie()) {
            w.x = StoppiePitchRate();
            w.y = -GetMonowheelUpAnguarVelocity();
        } else if (tricksManager->IsManual()) {
            w.x = ManualPitchRate();
            w.y = -GetMonowheelUpAnguarVelocity();
        } else if (wheelsStatus->isRearDrifting()) {
            DriftAssistance(w);
        } else {
            // Without steering input the measured yaw loses 30 % a step: the rider holds the line.
            w.y = w.y * std::min(std::fabs(Input->Steer()) + 0.7f, 1.0f);
        }
        w.z = State._pidOutputValue;
    } else {
        ApplyAirRotations(w);
    }
    Main->SetAngularVelocity(axis.TransformDirection(w));
}

void Bike::DriftAssistance(Vec3& w) const {
    const engine::Transform& axis = _leanAxisTransform->transform;
    const float s = Input->Steer();
    const Vec3 v = Main->Velocity();
    const Vec3 a = engine::Normalized(engine::ProjectOnPlane(v, axis.Up()));
    const Vec3 b = engine::Normalized(engine::ProjectOnPlane(GetTransform().Forward(), axis.Up()));
    const float yaw = 2.0f * s * engine::Dot(a, b);
    const float span = Settings.Lean._driftAssistThreshold - STILLTHRESHOLD;
    const float t =
        span == 0.0f ? 0.0f : std::clamp((engine::Magnitude(v) - STILLTHRESHOLD) / span, 0.0f, 1.0f);
    w.x = w.x * t;
    w.y = yaw * t;
}

float Bike::GetMonowheelUpAnguarVelocity() const {
    // Yaw rate of a steady turn at the current lean: ω = g · tan(lean) / v.
    const Vec3 h = engine::ProjectOnPlane(Main->Velocity(), State.LeanReference);
    const float speed = engine::Magnitude(h);
    if (speed == 0.0f) return 0.0f;
    return engine::Magnitude(Gravity()) * std::tan(State._leanAngle * engine::kPi / 180.0f) / speed;
}

float Bike::StoppiePitchRate() const {
    // Positive is nose down. Rising: 2.6 rad/s from level, slowing to 0.6 rad/s at the target.
    if (tricksManager->IsTransition()) {
        if (Settings.Tricks.stoppieTargetAngle == 0.0f) return 0.6f;
        const float t = (State._pitchAngleStoppie - Settings.Tricks.stoppieTargetAngle) / (0.0f - Settings.Tricks.stoppieTargetAngle);
        if (t < 0.0f) return 0.6f;
        return (std::min(t, 1.0f) + 0.3f) * 2.0f;
    }
    // Held: the rear sinks at 0.75 rad/s with the stick centred, full forward stick lifts it.
    return Input->Pitch() * 1.25f - 0.75f;
}

float Bike::ManualPitchRate() const {
    if (tricksManager->IsTransition()) {
        if (Settings.Tricks.manualTargetAngle == 0.0f) return -0.6f;
        const float t = (Settings.Tricks.manualTargetAngle + State._pitchAngleManual) / (Settings.Tricks.manualTargetAngle + 0.0f);
        if (t < 0.0f) return -0.6f;
        return (std::min(t, 1.0f) + 0.3f) * -2.0f;
    }
    return Input->Pitch() * 0.75f + 0.25f;
}

}  // namespace Scripts::Vehicle
