// Drive train, gears and brakes: the bike's physics steps 10 and 11.

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Errors.h"
#include "engine/core/Format.h"
#include "engine/vehicle/SimWheel.h"
#include "game/input/BikeInputProvider.h"
#include "game/vehicle/Bike.h"

namespace Scripts::Vehicle {

namespace {
// Rolling-resistance coefficient of a knobbly tyre on packed dirt: the torque is r · load · Crr.
constexpr float kRollingResistance = 0.008f;
// Crank speed above and below which a shift up or down is asked for (rpm).
constexpr float kShiftCrankRpm = 40.0f;
// The torque curve is read no faster than this crank speed (rpm).
constexpr float kTorqueCurveMaxRpm = 80.0f;
// Rear brake torque while the wheel-lock action is held: locks the wheel on any ground (N·m).
constexpr float kWheelLockTorque = 10000.0f;

// The sprocket of `gear`; an index outside the table is an error of the step that uses it.
float Sprocket(const std::vector<int>& gears, int gear) {
    if (gear < 0 || static_cast<size_t>(gear) >= gears.size()) {
        throw engine::IndexOutOfRangeError(engine::Format("Gear {0} is outside the gear table of {1} gears", gear,
                                                          gears.size()));
    }
    return static_cast<float>(gears[static_cast<size_t>(gear)]);
}

float RollingTorque(const engine::SimWheel& wheel) {
    return wheel.IsGrounded() ? std::fabs(wheel.Radius() * wheel.Load() * kRollingResistance) : 0.0f;
}
}  // namespace

float Bike::GetMaxCrankRPM(float wheelRpm, float ringTeeth, const std::vector<int>& gears, int gear) {
    return wheelRpm / (ringTeeth / Sprocket(gears, gear));
}

float Bike::GetMaxDriveTorque(float ringTeeth, const KeyedCurve& torque, const std::vector<int>& gears,
                              int gear, float crankRpm) {
    return torque.Evaluate(std::clamp(crankRpm, 0.0f, kTorqueCurveMaxRpm)) /
           (ringTeeth / Sprocket(gears, gear));
}

bool Bike::CanShiftUp() const {
    return std::fabs(State._fixedGearCrankRpm) > kShiftCrankRpm &&
           (Input->Pedal() > 0.0f || tricksManager->IsFakie()) &&
           State.CurrentGear < static_cast<int>(Settings.Drive.Gears.size()) - 1 &&
           ShifterAnimator->IsInState(0, "ShifterStatic") && RiderAnimator->IsInState(1, "RightBrakeLever");
}

bool Bike::CanShiftDown() const {
    return std::fabs(State._fixedGearCrankRpm) < kShiftCrankRpm &&
           (Input->Pedal() > 0.0f || tricksManager->IsFakie()) && State.CurrentGear > 0 &&
           ShifterAnimator->IsInState(0, "ShifterStatic") && RiderAnimator->IsInState(1, "RightBrakeLever");
}

void Bike::UpdateGearsAndRearWheel() {
    State._fixedGearCrankRpm = GetMaxCrankRPM(RearWheel->Rpm(), Settings.Drive.RingTeeth, Settings.Drive.Gears, State.CurrentGear);

    // The shifter's animation carries the change out (its event moves State.CurrentGear); here only the
    // request is written, afresh every step.
    if (CanShiftUp()) {
        RiderAnimator->SetBool("SUp", true);
        RiderAnimator->SetBool("SDown", false);
        ShifterAnimator->SetBool("Down", false);
        ShifterAnimator->SetBool("Up", true);
    } else if (CanShiftDown()) {
        RiderAnimator->SetBool("SUp", false);
        RiderAnimator->SetBool("SDown", true);
        ShifterAnimator->SetBool("Up", false);
        ShifterAnimator->SetBool("Down", true);
    } else {
        RiderAnimator->SetBool("SUp", false);
        ShifterAnimator->SetBool("Up", false);
        RiderAnimator->SetBool("SDown", false);
        ShifterAnimator->SetBool("Down", false);
    }

    RearWheel->SetMotorTorque(GetMaxDriveTorque(Settings.Drive.RingTeeth, Settings.Drive.Torque, Settings.Drive.Gears, State.CurrentGear, State._fixedGearCrankRpm) *
                              std::clamp(Input->Pedal(), 0.0f, 1.0f));
}

void Bike::SetWheelsBrakeAndRollingDrag() {
    if (Input->IsWheelLocked) {
        // The controllers are not asked, so their smoothed torques wait where they were.
        State._frontBrakeInput = 0.0f;
        State._rearBrakeInput = kWheelLockTorque;
    } else {
        const float pedal = Input->Pedal();
        const float b = pedal <= 0.0f ? std::min(-pedal, 1.0f) : 0.0f;
        State._rearBrakeInput = rearBrakeController->GetBrakeToruqe(b);
        State._frontBrakeInput = frontBrakeController->GetBrakeToruqe(b);
    }
    RearWheel->SetRollingResistanceTorque(RollingTorque(*RearWheel));
    FrontWheel->SetRollingResistanceTorque(RollingTorque(*FrontWheel));
    RearWheel->SetBrakeTorque(State._rearBrakeInput);
    FrontWheel->SetBrakeTorque(State._frontBrakeInput);
}

}  // namespace Scripts::Vehicle
