#pragma once

#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "game/utilities/Limit.h"
#include "game/utilities/PID.h"
#include "game/utilities/TransformState.h"
#include "game/vehicle/KeyedCurve.h"
#include "game/vehicle/Preload.h"

namespace Scripts::Vehicle {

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

// --- the bike's tuning: what the scene sets, never changed by riding -------------------------------

struct BikeDriveSettings {
    float RingTeeth = 0.0f;             // chainring teeth
    KeyedCurve Torque;                  // crank torque (N·m) by crank speed (rpm)
    std::vector<int> Gears;             // rear sprocket teeth, index = gear
    float MaxFrontBrake = 0.0f;         // N·m
    float MaxRearBrake = 0.0f;          // N·m
    float FrontBrakeSmoothness = 0.0f;  // front lever speed (travel per second)
    float RearBrakeSmoothness = 0.0f;   // rear lever speed (travel per second)
};

struct BikeLeanSettings {
    float MaxLeanAngle = 20.0f;          // largest lean in a turn (degrees)
    Utilities::PID LeanPID;              // the lean controller as configured (its gains)
    float WheelBase = 1.18562f;          // m
    float CasterAngle = 0.0f;            // head-tube caster angle (degrees)
    float _driftAssistThreshold = 4.0f;  // speed at which the rear-drift assistance is full (m/s)
};

struct BikeAirSettings {
    float YawScale = 0.0f;           // air yaw rate per unit of whip input (rad/s)
    float YawScaleNoPreload = 0.0f;  // air yaw rate per unit of input without a spin (rad/s)
    float PitchScale = 0.0f;         // air pitch rate per unit of pitch input (rad/s)
    float PitchScaleNoFlip = 0.0f;   // second pitch scale, only in the air-rotation limit (rad/s)
    float AirTimeThreshold = 0.6f;   // predicted air time above which a jump is a big air (s)
    Utilities::Limit _noFlipPitch;   // pitch range of the landing target under pitch input (degrees)
    float maxWhipYaw = 0.0f;         // whip yaw at full input (degrees)
    float maxWhipLean = 0.0f;        // whip lean at full input (degrees)
    Utilities::Limit _whipPitch;     // whip pitch range (degrees)
};

struct BikeTrickSettings {
    Preload flipPreload;               // pitch preload as configured (scale rad/s, speed per s)
    Preload spinPreload;               // yaw preload as configured
    float manualTargetAngle = 30.0f;   // pitch goal of a manual (degrees)
    float stoppieTargetAngle = 45.0f;  // pitch goal of a stoppie (degrees)
};

struct BikeSettings {
    ArodynamicData Aerodynamic;
    BikeDriveSettings Drive;
    BikeLeanSettings Lean;
    BikeAirSettings Air;
    BikeTrickSettings Tricks;
    float sideSlipThreshold = 0.0f;  // tyre slip above which a wheel drifts (1)
};

// --- the bike's runtime state: plain data a snapshot copies whole ----------------------------------
// (With the body's RigidBody::State, the wheels' SimWheel::State and the trick flags it is what a
// step hands on to the next.)

struct BikeState {
    Preload flipPreload;  // the live preloads: the settings' scale and speed, the charged value
    Preload spinPreload;
    Utilities::PID LeanController;  // the lean controller with its memory, from the settings' gains
    engine::Vec3 MeanWheelNormal{0.0f};
    engine::Vec3 MeanWheelNormalLean{0.0f};
    float SteerAngle = 0.0f;  // steering angle of the current step (degrees)
    int CurrentGear = 0;
    engine::Vec3 LeanReference{0.0f};
    float RearBrakePerc = 0.0f;   // rear lever travel 0..1
    float FrontBrakePerc = 0.0f;  // front lever travel 0..1
    Utilities::Vector3D::TransformState airTargetVectorsAtTO;
    Utilities::Vector3D::TransformState airTargetVectors;
    float NoFlipAnglePercentage = 0.0f;
    float ActualWhipYaw = 0.0f;
    float _deltaLeanAngle = 0.0f;     // degrees
    float _frontBrakeInput = 0.0f;    // N·m
    float _rearBrakeInput = 0.0f;     // N·m
    float _fixedGearCrankRpm = 0.0f;  // rpm
    float _leanAngle = 0.0f;          // degrees
    float _pitchAngleStoppie = 0.0f;  // degrees
    float _pitchAngleManual = 0.0f;   // degrees
    engine::Vec3 _bikeLocalAngularVelTemp{0.0f};  // rad/s, lean-axis frame
    float _airTimeAtTakeoff = 0.0f;               // s
    engine::Vec3 _precessionAxis{0.0f};
    float _pidOutputValue = 0.0f;
    engine::Vec3 _localVelocity{0.0f};  // m/s, body frame
    bool _isFlyingBackwards = false;
};
static_assert(std::is_trivially_copyable_v<BikeState>, "a snapshot copies the bike's state as plain bytes");

}  // namespace Scripts::Vehicle
