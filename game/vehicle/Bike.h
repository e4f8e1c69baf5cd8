#pragma once

#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "game/utilities/TransformState.h"
#include "game/vehicle/BikeData.h"
#include "game/vehicle/BikeView.h"
#include "game/vehicle/BrakeController.h"
#include "game/vehicle/Crashable.h"
#include "game/vehicle/KeyedCurve.h"
#include "game/vehicle/TrajectoryPredictor.h"
#include "game/vehicle/TricksManager.h"
#include "game/vehicle/TurnTowards.h"
#include "game/vehicle/WheelsStatus.h"

namespace engine {
class Animator;
class InputAction;
class RigidBody;
class SceneObject;
class SimWheel;
struct SimWheelContact;
}  // namespace engine

namespace Scripts::Colliders {
class CollidersCache;
}
namespace Scripts::Input {
class BikeInputProvider;
}

namespace Scripts::Vehicle {

class Crank;
namespace Steering {
class Steer;
}

// The bike simulation on the bike's root object. Every physics step, in this order: drag, wheel
// status, landing prediction (airborne), steering and lean, tricks and preloads, take-off and air
// target frames, the body's angular velocity, drive and brakes, then the pitch angles against the
// ground and the flying-backwards flag. After every physics step (the world's
// included): crank, pedals and brake levers, which follow the simulated state step by step.
//
// The game never moves the body itself: it adds the drag force, sets the angular velocity once per
// step and sets the wheels' torques; gravity, suspension, grip and collisions are the physics'.
class Bike : public engine::Component, public Crashable, public BikeView {
public:
    using ArodynamicData = Scripts::Vehicle::ArodynamicData;

    Bike() = default;
    ~Bike() override;

    // The physics-step work, in its fixed order. The loop calls it through OnPhysicsStep; public so
    // that a benchmark can time the bike's own work without the world's step.
    void FixedStep();

    // --- Crashable --------------------------------------------------------------------------------
    void Crash() override;
    void Restore() override;

    // --- read-only properties ---------------------------------------------------------------------
    // 1 − remaining air time / air time at take-off; not clamped (not finite before a take-off).
    float airProgress() const { return 1.0f - landing->time() / State._airTimeAtTakeoff; }
    float MaxSteer() const;
    Crank* GetCrank() const { return _crank; }
    bool IsAboveAirThreshold() const { return State._airTimeAtTakeoff > Settings.Air.AirTimeThreshold; }
    engine::Vec3 LocalVelocity() const override { return State._localVelocity; }
    bool IsFlyingBackwards() const { return State._isFlyingBackwards; }
    float PitchAngleStoppie() const { return State._pitchAngleStoppie; }
    float PitchAngleManual() const { return State._pitchAngleManual; }
    bool IsStill() const override;
    float HeightFromGround() const { return _heightFromGround; }

    float AirTimeAtTakeoff() const override { return State._airTimeAtTakeoff; }

    // --- BikeView ---------------------------------------------------------------------------------
    const BikeSettings& GetSettings() const override { return Settings; }
    BikeState& GetState() override { return State; }
    engine::RigidBody& Body() const override { return *Main; }
    engine::Transform& BikeTransform() const override { return GetTransform(); }
    ::Scripts::Input::BikeInputProvider* InputProvider() const override { return Input; }
    TricksManager& Tricks() const override { return *tricksManager; }
    WheelsStatus& Status() const override { return *wheelsStatus; }
    float LeanAngle() const { return State._leanAngle; }
    float DeltaLeanAngle() const { return State._deltaLeanAngle; }
    float PidOutputValue() const { return State._pidOutputValue; }
    float FixedGearCrankRpm() const { return State._fixedGearCrankRpm; }
    float FrontBrakeInput() const { return State._frontBrakeInput; }
    float RearBrakeInput() const { return State._rearBrakeInput; }
    const engine::Vec3& PrecessionAxis() const { return State._precessionAxis; }
    engine::SceneObject* LeanAxisObject() const { return _leanAxisTransform; }
    Steering::Steer* GetSteer() const { return _steer; }
    bool CanShiftUp() const;
    bool CanShiftDown() const;

    // --- drive train ------------------------------------------------------------------------------
    // Crank speed the rear wheel would drive through the chain with the freewheel locked (rpm).
    static float GetMaxCrankRPM(float wheelRpm, float ringTeeth, const std::vector<int>& gears, int gear);
    // Crank torque at that crank speed (held at its 80 rpm value above), as rear-wheel torque (N·m).
    static float GetMaxDriveTorque(float ringTeeth, const KeyedCurve& torque, const std::vector<int>& gears,
                                   int gear, float crankRpm);
    void UpdateGearsAndRearWheel();
    void SetWheelsBrakeAndRollingDrag();

    // --- tricks -----------------------------------------------------------------------------------
    engine::Routine ManualRoutine();
    engine::Routine StoppieRoutine();
    void UpdateTrickPreload();
    // The ground-trick action's performed handler.
    void OnGroundTrick();

    // --- air control ------------------------------------------------------------------------------
    Utilities::Vector3D::TransformState GetTakeoffTargetAxes() const;
    Utilities::Vector3D::TransformState GetAirTargetAxes(
        const Utilities::Vector3D::TransformState& takeoff) const;
    engine::Vec3 GetPrecessionAxis(const engine::Vec3& up, const engine::Vec3& right) const;
    float GetAngularVelocityToTarget(float current, const engine::Vec3& axis, const engine::Vec3& target,
                                     const engine::Vec3& reference) const;
    float GetAngularVelocityToTarget(float current, const engine::Vec3& axis, const engine::Vec3& target,
                                     const engine::Vec3& reference, float limit) const;
    // The limited correction's rule on its own: the rate x reduced by whole turns over the time t.
    static float LimitRate(float current, float x, float limit, float t);
    engine::Vec3 GetRotationToLandingTarget();
    engine::Vec3 GetRotationToWhipTarget();
    float GetActualBikeAirPitch() const;
    engine::Vec3 GetDeltaAngles(const engine::Quat& rotation) const;
    float GetWhipYawNormalized() const;
    float GetWhipPitchAngle() const;
    // The predicted remaining air time as the corrections divide by it: never below one segment of
    // the prediction (4 physics steps). The landing time is known no finer than that, and in the
    // last segment it can be 0 or negative; dividing by it would ask for an infinite (or reversed)
    // rate, and dividing by one physics step for the whole remaining error in the next step, which
    // lands a flip spinning at twice its rate. One segment spreads the last error over it.
    float RemainingAirTime() const;

    // --- lean -------------------------------------------------------------------------------------
    float GetMonowheelUpAnguarVelocity() const;
    engine::Vec3 GetSmoothWheelNormal(const engine::SimWheelContact& record) const;
    // Ground tangent along which the wheel rolls: normalise(cross(wheel right, contact normal)).
    static engine::Vec3 HitForward(const engine::SimWheel& wheel);

    // --- tuning and state -------------------------------------------------------------------------
    // What the scene sets (content/bike/BikeTuning), read once at creation where it is derived
    // from; and what riding changes, as plain data a snapshot copies whole.
    BikeSettings Settings;
    BikeState State;

    // --- parts, found or made at creation -----------------------------------------------------------
    std::unique_ptr<TricksManager> tricksManager;
    std::unique_ptr<WheelsStatus> wheelsStatus;
    std::unique_ptr<TrajectoryPredictor> landing;
    engine::RigidBody* Main = nullptr;
    engine::SimWheel* FrontWheel = nullptr;
    engine::SimWheel* RearWheel = nullptr;
    std::unique_ptr<BrakeController> frontBrakeController;
    std::unique_ptr<BrakeController> rearBrakeController;
    engine::SceneObject* PedalL = nullptr;
    engine::SceneObject* PedalR = nullptr;
    engine::Animator* ShifterAnimator = nullptr;
    engine::Animator* RiderAnimator = nullptr;
    static const engine::Quat s_pedalsOffsetRot;
    ::Scripts::Input::BikeInputProvider* Input = nullptr;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnPhysicsStep() override;
    void OnAfterPhysicsStep() override;
    uint8_t LoopHooks() const override { return kPhysicsStepHook | kAfterPhysicsStepHook; }
    void OnDestroy() override;

private:
    void SetUpParts();
    void LeanBlock();
    void PredictLanding();
    engine::Vec3 LandingContactOffset(const engine::Vec3& landingNormal) const;
    void CalculateWheelsNormalForLean();
    void UpdateLeanAxis();
    void ApplyRotations();
    void ApplyAirRotations(engine::Vec3& w);
    void ApplyPrecession(engine::Vec3& w);
    void DriftAssistance(engine::Vec3& w) const;
    float StoppiePitchRate() const;
    float ManualPitchRate() const;
    float PitchAgainstGround(const engine::SimWheel& wheel) const;
    void UpdateCrankRotation();
    void UpdateBrakeLevers();
    void GetBrakeLeversData();
    engine::Vec3 Gravity() const;

    // Set up at creation and start, fixed from then on.
    Crank* _crank = nullptr;
    engine::SceneObject* _leftBrakeLever = nullptr;
    engine::SceneObject* _rightBrakeLever = nullptr;
    float _leftBrakeLeverStartRotation = 0.0f;
    float _rightBrakeLeverStartRotation = 0.0f;
    TurnTowards _leftLeverTurn, _rightLeverTurn;
    float _casterAngleRad = 0.0f;
    engine::SceneObject* _leanAxisTransform = nullptr;
    Colliders::CollidersCache* _collidersCache = nullptr;
    float _heightFromGround = 0.0f;
    Steering::Steer* _steer = nullptr;
    engine::Vec3 _airRotationLimits{0.0f};
    engine::RoutineHandle _manualRoutine;
    engine::RoutineHandle _stoppieRoutine;

    engine::InputAction* _groundTrickAction = nullptr;
    uint64_t _groundTrickSubscription = 0;
};

}  // namespace Scripts::Vehicle
