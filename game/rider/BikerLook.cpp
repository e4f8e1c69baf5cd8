// The rider's feet (pedal or ground) and head look, run at the end of every frame update.
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneObject.h"
#include "game/camera/Cameras.h"
#include "game/input/BikeInputProvider.h"
#include "game/input/CameraInputProvider.h"
#include "game/rider/Biker.h"
#include "game/rider/WorldPose.h"
#include "game/vehicle/Bike.h"
#include "game/vehicle/Crank.h"

namespace Scripts::Rider {

using engine::Quat;
using engine::Vec3;

namespace {

// Safe to repeat on every update: a planted foot is put on the newest ground target, and a foot on
// its way down is left to its routine. Starting that move again each time would begin it anew from
// the foot's present place.
void SendToGround(Foot& foot, engine::Component& runner) {
    if (foot.IsFootOnGround()) {
        foot.FollowGroundTarget();
    } else if (!foot.IsMovingToGround()) {
        foot.MoveToGround(runner);
    }
}

// MoveToPedal does not stop an earlier move to the pedal, so this test keeps a second routine from
// starting on the same foot.
void SendToPedal(Foot& foot, engine::Component& runner) {
    if (foot.IsOnPedal() || foot.IsMovingToPedal()) return;
    foot.MoveToPedal(runner);
}

}  // namespace

// A foot goes down only while the bike is still, has both wheels grounded and does no trick; as
// soon as one of these fails, both feet are sent back to the pedals.
void Biker::UpdateFeet() {
    const Vehicle::Bike& bike = *BikeScript;
    if (bike.IsStill() && bike.wheelsStatus->isBothGrounded() && bike.tricksManager->IsNone()) {
        CastFeetRays();
        // The 0.01 favours the left foot when the distances are nearly equal: left 0.500 against
        // right 0.495 still picks the left, since 0.500 < 0.505.
        if (leftFoot->DistanceFromRaycast() < rightFoot->DistanceFromRaycast() + 0.01f) {
            RiderAnimator->SetBool(_p.SeatedLeftRight, true);
            SendToGround(*leftFoot, *this);
            SendToPedal(*rightFoot, *this);
        } else {
            RiderAnimator->SetBool(_p.SeatedLeftRight, false);
            SendToGround(*rightFoot, *this);
            SendToPedal(*leftFoot, *this);
        }
    } else {
        SendToPedal(*rightFoot, *this);
        SendToPedal(*leftFoot, *this);
    }
}

// Casts one ray on each side of the crank, against the mean wheel normal, so that "down" follows a
// slope. The rays must come before the target updates, which read the hits they store.
void Biker::CastFeetRays() {
    const engine::Transform& crank = BikeScript->GetCrank()->GetTransform();
    const Vec3 c = crank.Position();
    const Vec3 r = crank.Right();
    const Vec3 down = -BikeScript->State.MeanWheelNormal;
    leftFoot->Raycast(c - r * feetRaycastOffset, down);
    rightFoot->Raycast(c + r * feetRaycastOffset, down);
    const Vec3 forward = BikeScript->GetTransform().Forward();
    leftFoot->UpdateGroundTargetTarget(feetTargetdOffset, forward);
    rightFoot->UpdateGroundTargetTarget(feetTargetdOffset, forward);
}

// Pitch and yaw are measured apart and the result is rebuilt by turning `forward`, so the length
// of `v` has no effect. With limits (20, 30), a level `v` 50 degrees to the side gives pitch 0 and
// yaw 30.
Vec3 Biker::ClampVectorXZ(const Vec3& v, const engine::Vec2& limits, const Vec3& right, const Vec3& up,
                          const Vec3& forward) {
    const float pitch =
        engine::Clamp(engine::SignedAngle(forward, engine::ProjectOnPlane(v, right), right), -limits.x, limits.x);
    const float yaw =
        engine::Clamp(engine::SignedAngle(forward, engine::ProjectOnPlane(v, up), up), -limits.y, limits.y);
    return engine::AngleAxis(pitch, right) * (engine::AngleAxis(yaw, up) * forward);
}

void Biker::UpdateHeadLook() {
    const Vehicle::Bike& bike = *BikeScript;
    const engine::Transform& bikeT = bike.GetTransform();
    const Vec3 forward = bikeT.Forward(), up = bikeT.Up(), right = bikeT.Right();
    const bool headCamera =
        CameraManagerScript && CameraManagerScript->ActiveCameraType() == Camera::Cameras::Type::HEAD;
    if (_cameraInput && _cameraInput->IsOrbiting() && headCamera) {
        // Orbit x turns the look about the bike's up axis and y about its right axis; an input of
        // 0.5 gives 35 degrees.
        HeadLookAngle = _cameraInput->OrbitInput() * 70.0f;
        LookVector = engine::AngleAxis(HeadLookAngle.y, right) * (engine::AngleAxis(HeadLookAngle.x, up) * forward);
    } else if (bike.wheelsStatus->isBothAir()) {
        HeadLookAngle = engine::Vec2(0.0f);
        const engine::Vec2 b = _bikeInputs ? _bikeInputs->BalanceSensitivity.Current() : engine::Vec2(0.0f);
        const Vehicle::TricksManager& tricks = *bike.tricksManager;
        // The 0.5 shift makes the head lead the trick even with a centred input: b.x = 0 gives -45
        // degrees here, and b.x = -0.5 or less gives the full -90. The tests are not exclusive, so
        // a later match overwrites an earlier one; with no match the last LookVector stays.
        if (tricks.IsLeftSpin()) LookVector = engine::AngleAxis(engine::Clamp(b.x - 0.5f, -1.0f, 0.0f) * 90.0f, up) * forward;
        if (tricks.IsRightSpin()) LookVector = engine::AngleAxis(engine::Clamp(b.x + 0.5f, 0.0f, 1.0f) * 90.0f, up) * forward;
        if (tricks.IsBackflip()) LookVector = engine::AngleAxis(engine::Clamp(b.y - 0.5f, -1.0f, 0.0f) * 80.0f, right) * forward;
        if (tricks.IsFrontlip()) LookVector = engine::AngleAxis(engine::Clamp(b.y + 0.5f, 0.0f, 1.0f) * 120.0f, right) * forward;
        if (tricks.IsNone() || tricks.Type == Vehicle::TrickType::WHIP) {
            const Vec3 v = engine::Normalized(bike.Main->Velocity());
            const Vec3 p = bike.landing->point();
            const Vec3 n = bike.landing->normal();
            // For a unit normal the double cross product leaves the part of the velocity direction
            // that lies along the landing surface. The look thus aims up to a wheelbase beyond the
            // landing point, in the direction of travel.
            LookVector = p + engine::Cross(n, engine::Cross(v, n)) * bike.Settings.Lean.WheelBase - GetTransform().Position();
            // Mirrors the look across the bike's side-to-side plane: a part of -3 along `forward`
            // becomes +3, so the head is not asked to turn behind the rider.
            if (bike.IsFlyingBackwards()) LookVector = LookVector - 2.0f * engine::Dot(LookVector, forward) * forward;
        }
    } else {
        HeadLookAngle = engine::Vec2(0.0f);
        // A velocity near zero gives no steady direction to look in. The comparison is signed, so
        // rolling backwards also looks straight ahead.
        if (bike.LocalVelocity().z < Vehicle::Bike::STILLTHRESHOLD) {
            LookVector = forward;
        } else {
            LookVector = ClampVectorXZ(engine::Normalized(bike.Main->Velocity()), LookVelocityClamp, right, up, forward);
        }
    }
    // Closes a share of the gap per step: 0.2 at a step of 0.02 s. The cap at 1 keeps a step
    // longer than 0.1 s from overshooting.
    LookVectorSmooth = engine::SlerpVector(LookVectorSmooth, LookVector, std::min(GetTime().DeltaTime() * 10.0f, 1.0f));
    const float steer = _bikeInputs ? _bikeInputs->SteerSensitivity.Current() : 0.0f;
    LookVectorInput = engine::AngleAxis(steer * 45.0f, up) * forward;
    const Vec3 neck = _neck ? WorldPose::Of(_neck->transform).position : GetTransform().Position();
    // The steering part is not smoothed, so the head answers the input at once; with SteerWeight
    // 0.3 it counts for 0.3 of the blend. HeadTarget must be set by now, while a missing neck
    // falls back to the rider's own position.
    HeadTarget->transform.SetPosition(neck + ((1.0f - SteerWeight) * LookVectorSmooth + SteerWeight * LookVectorInput) * 10.0f);
}

void Biker::toggleLookIK(bool enabled) {
    const float target = enabled ? headDefaultWeight : 0.0f;
    // Two fades at once would both write HeadWeight. The new one starts from the weight reached so
    // far, so a change of direction midway makes no jump.
    StopRoutine(_headWeightFade);
    _headWeightFade = StartRoutine(FadeHeadWeight(target));
}

engine::Routine Biker::FadeHeadWeight(float target) {
    const float start = HeadWeight;
    float t = 0.0f;
    isHeadWeightTarnsition = true;
    // The exact comparison does end: after a quarter of a second u is 1, s is exactly 1 and the
    // weight equals the target. Fading from 1 to 0, the weight is 0.5 at t = 0.125.
    while (HeadWeight != target) {
        t += GetTime().DeltaTime();
        const float u = engine::Clamp01(4.0f * t);
        const float s = 3.0f * u * u - 2.0f * u * u * u;
        HeadWeight = target * s + start * (1.0f - s);
        co_await engine::NextPhysicsStep{};
    }
    isHeadWeightTarnsition = false;
}

}  // namespace Scripts::Rider
