#pragma once

#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "game/utilities/Limit.h"
#include "game/utilities/PID.h"
#include "game/utilities/TransformState.h"
#include "game/vehicle/BrakeController.h"
#include "game/vehicle/Crashable.h"
#include "game/vehicle/KeyedCurve.h"
#include "game/vehicle/Preload.h"
#include "game/vehicle/TrajectoryPredictor.h"
#include "game/vehicle/TricksManager.h"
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
class Bike : public engine::Component, public Crashable {
public:
    // Drag coefficients; the name is spelled so.
    struct ArodynamicData {
        float IdleCd = 0.0f;     // drag coefficient riding normally (1)
        float IdleS = 0.0f;      // frontal area riding normally (m²)
        float PreloadCd = 0.0f;  // drag coefficient while crouching for a jump (1)
        float PreloadS = 0.0f;   // frontal area while crouching (m²)
        float Rho = 0.0f;        // air density (kg/m³)

        // The drag equation, opposite to the motion: -½ ρ Cd S |v|² v̂.
        engine::Vec3 calcForce(const engine::Vec3& velocity, bool preload) const;
        engine::Vec3 calcForce(const engine::Vec3& velocity) const { return calcForce(velocity, false); }
    };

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
    float airProgress() const { return 1.0f - landing->time() / _airTimeAtTakeoff; }
    float MaxSteer() const;
    Crank* GetCrank() const { return _crank; }
    bool IsAboveAirThreshold() const { return _airTimeAtTakeoff > AirTimeThreshold; }
    engine::Vec3 LocalVelocity() const { return _localVelocity; }
    bool IsFlyingBackwards() const { return _isFlyingBackwards; }
    float PitchAngleStoppie() const { return _pitchAngleStoppie; }
    float PitchAngleManual() const { return _pitchAngleManual; }
    bool IsStill() const;
    float HeightFromGround() const { return _heightFromGround; }

    float AirTimeAtTakeoff() const { return _airTimeAtTakeoff; }
    float LeanAngle() const { return _leanAngle; }
    float DeltaLeanAngle() const { return _deltaLeanAngle; }
    float PidOutputValue() const { return _pidOutputValue; }
    float FixedGearCrankRpm() const { return _fixedGearCrankRpm; }
    float FrontBrakeInput() const { return _frontBrakeInput; }
    float RearBrakeInput() const { return _rearBrakeInput; }
    const engine::Vec3& PrecessionAxis() const { return _precessionAxis; }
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

    // --- fields, in declaration order -------------------------------------------------------------
    Preload flipPreload;
    Preload spinPreload;
    std::unique_ptr<TricksManager> tricksManager;
    std::unique_ptr<WheelsStatus> wheelsStatus;
    ArodynamicData Aerodynamic;
    std::unique_ptr<TrajectoryPredictor> landing;
    static constexpr float STILLTHRESHOLD = 0.2f;  // speed below which the bike counts as still (m/s)
    float manualTargetAngle = 30.0f;               // pitch goal of a manual (degrees)
    float stoppieTargetAngle = 45.0f;              // pitch goal of a stoppie (degrees)
    engine::RigidBody* Main = nullptr;
    engine::SimWheel* FrontWheel = nullptr;
    engine::SimWheel* RearWheel = nullptr;
    std::unique_ptr<BrakeController> frontBrakeController;
    std::unique_ptr<BrakeController> rearBrakeController;
    engine::Vec3 MeanWheelNormal{0.0f};
    engine::Vec3 MeanWheelNormalLean{0.0f};
    float MaxLeanAngle = 20.0f;  // largest lean in a turn (degrees)
    float SteerAngle = 0.0f;     // steering angle of the current step (degrees)
    float RingTeeth = 0.0f;      // chainring teeth
    float MaxFrontBrake = 0.0f;  // N·m
    float MaxRearBrake = 0.0f;   // N·m
    Utilities::PID LeanPID;
    engine::SceneObject* PedalL = nullptr;
    engine::SceneObject* PedalR = nullptr;
    KeyedCurve Torque;       // crank torque (N·m) by crank speed (rpm)
    std::vector<int> Gears;  // rear sprocket teeth, index = gear
    int CurrentGear = 0;
    engine::Vec3 LeanReference{0.0f};
    float RearBrakePerc = 0.0f;         // rear lever travel 0..1
    float FrontBrakePerc = 0.0f;        // front lever travel 0..1
    float WheelBase = 1.18562f;         // m
    float CasterAngle = 0.0f;           // head-tube caster angle (degrees)
    float YawScale = 0.0f;              // air yaw rate per unit of whip input (rad/s)
    float YawScaleNoPreload = 0.0f;     // air yaw rate per unit of input without a spin (rad/s)
    float PitchScale = 0.0f;            // air pitch rate per unit of pitch input (rad/s)
    float PitchScaleNoFlip = 0.0f;      // second pitch scale, only in the air-rotation limit (rad/s)
    float sideSlipThreshold = 0.0f;     // tyre slip above which a wheel drifts (1)
    float FrontBrakeSmoothness = 0.0f;  // front lever speed (travel per second)
    float RearBrakeSmoothness = 0.0f;   // rear lever speed (travel per second)
    float AirTimeThreshold = 0.6f;      // predicted air time above which a jump is a big air (s)
    Utilities::Vector3D::TransformState airTargetVectorsAtTO;
    Utilities::Vector3D::TransformState airTargetVectors;
    Utilities::Limit _noFlipPitch;  // pitch range of the landing target under pitch input (degrees)
    float maxWhipYaw = 0.0f;        // whip yaw at full input (degrees)
    float maxWhipLean = 0.0f;       // whip lean at full input (degrees)
    Utilities::Limit _whipPitch;    // whip pitch range (degrees)
    float NoFlipAnglePercentage = 0.0f;
    engine::Animator* ShifterAnimator = nullptr;
    engine::Animator* RiderAnimator = nullptr;
    static const engine::Quat s_pedalsOffsetRot;
    float _driftAssistThreshold = 4.0f;  // speed at which the rear-drift assistance is full (m/s)
    float ActualWhipYaw = 0.0f;
    ::Scripts::Input::BikeInputProvider* Input = nullptr;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnPhysicsStep() override;
    void OnAfterPhysicsStep() override;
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

    float _deltaLeanAngle = 0.0f;
    float _frontBrakeInput = 0.0f;
    float _rearBrakeInput = 0.0f;
    float _fixedGearCrankRpm = 0.0f;
    Crank* _crank = nullptr;
    engine::SceneObject* _leftBrakeLever = nullptr;
    engine::SceneObject* _rightBrakeLever = nullptr;
    float _leftBrakeLeverStartRotation = 0.0f;
    float _rightBrakeLeverStartRotation = 0.0f;
    float _casterAngleRad = 0.0f;
    float _leanAngle = 0.0f;
    float _pitchAngleStoppie = 0.0f;
    float _pitchAngleManual = 0.0f;
    engine::Vec3 _bikeLocalAngularVelTemp{0.0f};
    float _airTimeAtTakeoff = 0.0f;
    engine::Vec3 _precessionAxis{0.0f};
    float _pidOutputValue = 0.0f;
    engine::Vec3 _localVelocity{0.0f};
    engine::SceneObject* _leanAxisTransform = nullptr;
    Colliders::CollidersCache* _collidersCache = nullptr;
    bool _isFlyingBackwards = false;
    float _heightFromGround = 0.0f;
    Steering::Steer* _steer = nullptr;
    engine::Vec3 _airRotationLimits{0.0f};
    engine::RoutineHandle _manualRoutine;
    engine::RoutineHandle _stoppieRoutine;

    engine::InputAction* _groundTrickAction = nullptr;
    uint64_t _groundTrickSubscription = 0;
};

}  // namespace Scripts::Vehicle
