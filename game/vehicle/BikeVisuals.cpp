// Crank, pedals and brake levers, after every physics step.

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/scene/SceneObject.h"
#include "game/input/BikeInputProvider.h"
#include "game/vehicle/Bike.h"
#include "game/vehicle/Crank.h"

namespace Scripts::Vehicle {

using engine::Quat;

namespace {
// Swing of each lever at full travel (degrees).
constexpr float kLeverSwing = 25.0f;

}  // namespace

// Stores the rest angles to which UpdateBrakeLevers adds its swing. It must run while both levers
// are at rest: read with a lever pulled, that pull would become part of the rest pose.
void Bike::GetBrakeLeversData() {
    _leftBrakeLeverStartRotation = _leftBrakeLever->transform.LocalEulerAngles().x;
    _rightBrakeLeverStartRotation = _rightBrakeLever->transform.LocalEulerAngles().y;
}

// The pedals get world rotations built from the bike's own, so they keep their pose relative to
// the bike whatever the crank's angle. On the ground the crank is turned first, then the pedals
// are set level and the function returns, so the poses chosen from the trick flags below apply
// only in the air.
void Bike::UpdateCrankRotation() {
    const float dt = GetTime().FixedDeltaTime();
    const Quat base = GetTransform().Rotation() * s_pedalsOffsetRot;
    const TrickType type = tricksManager->Type;

    if (wheelsStatus->isGrounded()) {
        if (IsStill()) {
            // Parked with the rider's front foot forward.
            _crank->RotateTo(RiderAnimator->GetBool("SeatedLeftRight") ? 0.0f : 180.0f);
        } else if (HasAny(type, TrickType::FAKIE)) {
            // In fakie the crank follows the geared wheel speed in full, even with the pedal input
            // at zero or below.
            _crank->RotateToRpm(State._fixedGearCrankRpm);
        } else if (Input->Pedal() <= 0.0f) {
            _crank->RotateTo(0.0f);
        } else {
            // Partial pedal input slows the crank in proportion: 0.5 at 60 rpm turns it at 30 rpm.
            _crank->RotateToRpm(std::clamp(Input->Pedal(), 0.0f, 1.0f) * State._fixedGearCrankRpm);
        }
        PedalL->transform.SetRotation(base);
        PedalR->transform.SetRotation(base);
        return;
    }

    const Quat tilted = base * engine::AngleAxis(-45.0f, engine::kRight);
    // Only negative pitch tilts the pedals: 0 or more gives the base pose, -0.5 half the tilt
    // (22.5 degrees), -1 all 45 degrees.
    const Quat level = engine::Slerp(tilted, base, std::clamp(Input->Pitch() + 1.0f, 0.0f, 1.0f));
    float crankAngle = 0.0f;
    if (HasAny(type, TrickType::BACKFLIP)) {
        // A left spin tilts only the left pedal and a right spin only the right one; a backflip
        // without spin tilts both.
        Quat leftGoal, rightGoal;
        if (HasAny(type, TrickType::LEFTSPIN)) {
            crankAngle = 180.0f;
            leftGoal = level;
            rightGoal = base;
        } else {
            crankAngle = 0.0f;
            leftGoal = HasAny(type, TrickType::RIGHTSPIN) ? base : level;
            rightGoal = level;
        }
        // Each step closes a share of the remaining gap, a fifth at a 0.02 s step, so the pedals
        // ease into the tilt instead of jumping.
        PedalL->transform.SetRotation(engine::Slerp(PedalL->transform.Rotation(), leftGoal, 10.0f * dt));
        PedalR->transform.SetRotation(engine::Slerp(PedalR->transform.Rotation(), rightGoal, 10.0f * dt));
    } else {
        PedalL->transform.SetRotation(base);
        PedalR->transform.SetRotation(base);
        if (HasAny(type, TrickType::LEFTSPIN)) {
            crankAngle = 0.0f;
        } else if (HasAny(type, TrickType::RIGHTSPIN)) {
            crankAngle = 180.0f;
        } else {
            crankAngle = Input->Whip() > 0.0f ? 180.0f : 0.0f;
        }
    }
    _crank->RotateTo(crankAngle);
}

void Bike::UpdateBrakeLevers() {
    const float dt = GetTime().FixedDeltaTime();
    float rearGoal;
    if (Input->IsWheelLocked) {
        State.FrontBrakePerc = engine::MoveTowards(State.FrontBrakePerc, 0.0f, dt * Settings.Drive.FrontBrakeSmoothness);
        // The lock torque is a fixed large value, not a share of MaxRearBrake, so full travel is
        // set directly.
        rearGoal = 1.0f;
    } else {
        State.FrontBrakePerc =
            engine::MoveTowards(State.FrontBrakePerc, State._frontBrakeInput / Settings.Drive.MaxFrontBrake, dt * Settings.Drive.FrontBrakeSmoothness);
        rearGoal = State._rearBrakeInput / Settings.Drive.MaxRearBrake;
    }
    State.RearBrakePerc = engine::MoveTowards(State.RearBrakePerc, rearGoal, dt * Settings.Drive.RearBrakeSmoothness);

    // The two levers are modelled differently: the front swings on its x Euler angle, the rear on
    // its y, with opposite signs.
    _leftLeverTurn.Step(_leftBrakeLever->transform, -engine::kRight, 0,
                        _leftBrakeLeverStartRotation + State.FrontBrakePerc * kLeverSwing);
    // The swing is subtracted here: at 0.4 the rear lever aims 10 degrees below its rest angle.
    _rightLeverTurn.Step(_rightBrakeLever->transform, -engine::kRight, 1,
                         _rightBrakeLeverStartRotation + State.RearBrakePerc * -kLeverSwing);
}

}  // namespace Scripts::Vehicle
