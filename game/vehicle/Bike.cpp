#include "game/vehicle/Bike.h"

#include <cmath>
#include <limits>

#include "engine/anim/Animator.h"
#include "engine/core/Errors.h"
#include "engine/core/Format.h"
#include "engine/input/InputAction.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/vehicle/SimWheel.h"
#include "game/colliders/CollidersCache.h"
#include "game/input/BikeInputProvider.h"
#include "game/utilities/Utils.h"
#include "game/vehicle/Crank.h"
#include "game/vehicle/steering/Steer.h"

namespace Scripts::Vehicle {

using engine::Vec3;

const engine::Quat Bike::s_pedalsOffsetRot = engine::Euler(-90.0f, 0.0f, 180.0f);

namespace {

engine::SceneObject& FindTagged(engine::Runtime& runtime, const char* tag, const char* what) {
    engine::SceneObject* o = runtime.Scenes().FindWithTag(tag);
    if (!o)
        throw engine::NullReferenceError(
            engine::Format("Bike: no object tagged \"{0}\" for the {1}", tag, what));
    return *o;
}

template <class T>
T& Require(T* component, const char* what) {
    if (!component) throw engine::MissingComponentError(engine::Format("Bike: the {0} is missing", what));
    return *component;
}

}  // namespace

Bike::~Bike() = default;

Vec3 ArodynamicData::calcForce(const Vec3& velocity, bool preload) const {
    const Vec3 n = engine::Normalized(velocity);
    const float cd = preload ? PreloadCd : IdleCd;
    const float s = preload ? PreloadS : IdleS;
    return n * engine::SqrMagnitude(velocity) * (cd * s) * Rho * -0.5f;
}

float Bike::MaxSteer() const {
    return _steer->MaxSteerAngle();
}

bool Bike::IsStill() const {
    return engine::Magnitude(Main->Velocity()) < STILLTHRESHOLD;
}

Vec3 Bike::Gravity() const {
    return engine::PhysicsWorld::Of(GetRuntime()).Gravity();
}

void Bike::OnCreate() {
    // The live controllers start from the settings' configuration.
    State.flipPreload = Settings.Tricks.flipPreload;
    State.spinPreload = Settings.Tricks.spinPreload;
    State.LeanController = Settings.Lean.LeanPID;
    _casterAngleRad = Settings.Lean.CasterAngle * engine::kPi / 180.0f;
    SetUpParts();
    GetBrakeLeversData();
    _airRotationLimits = Vec3(Settings.Air.PitchScaleNoFlip + Settings.Air.PitchScale, Settings.Air.YawScaleNoPreload + Settings.Air.YawScale, 0.0f);
}

void Bike::SetUpParts() {
    engine::Runtime& runtime = GetRuntime();
    Main = &Require(Object().GetComponent<engine::RigidBody>(), "rigid body on the bike's object");
    FrontWheel =
        &Require(FindTagged(runtime, "FrontWheelCollider", "front wheel").GetComponent<engine::SimWheel>(),
                 "SimWheel of the front wheel");
    RearWheel =
        &Require(FindTagged(runtime, "RearWheelCollider", "rear wheel").GetComponent<engine::SimWheel>(),
                 "SimWheel of the rear wheel");
    wheelsStatus = std::make_unique<WheelsStatus>(*FrontWheel, *RearWheel, Settings.sideSlipThreshold);
    tricksManager = std::make_unique<TricksManager>(*this);
    _leftBrakeLever = &FindTagged(runtime, "LeftBrakeLever", "front brake lever");
    _rightBrakeLever = &FindTagged(runtime, "RightBrakeLever", "rear brake lever");
    _crank = &Require(Object().GetComponentInChildren<Crank>(), "Crank below the bike");
    PedalL = &FindTagged(runtime, "LeftPedal", "left pedal");
    PedalR = &FindTagged(runtime, "RightPedal", "right pedal");
    ShifterAnimator = &Require(FindTagged(runtime, "Shifter", "shifter").GetComponent<engine::Animator>(),
                               "Animator of the shifter");
    RiderAnimator = &Require(FindTagged(runtime, "Rider", "rider").GetComponent<engine::Animator>(),
                             "Animator of the rider");
    _leanAxisTransform = &Utilities::Utils::CreateObjectInScene("RotationReference", Object().GetScene());
    frontBrakeController = std::make_unique<BrakeController>(*FrontWheel, *RearWheel, Settings.Drive.MaxFrontBrake);
    rearBrakeController = std::make_unique<BrakeController>(*RearWheel, *FrontWheel, Settings.Drive.MaxRearBrake);
    const float dt = runtime.GetTime().FixedDeltaTime();
    landing = std::make_unique<TrajectoryPredictor>(*Main, 4.0f * dt, 1000.0f, wheelsStatus->collisionLayer);
    _steer = &Require(Object().GetComponentInChildren<Steering::Steer>(), "Steer below the bike");
}

void Bike::OnStart() {
    _collidersCache = &Colliders::CollidersCache::Of(GetRuntime());

    // Lowest tyre point at full droop, as a height above the bike's origin.
    const engine::Transform& front = FrontWheel->GetTransform();
    const engine::Transform& self = GetTransform();
    const Vec3 q =
        front.Position() - front.Up() * FrontWheel->SpringMaxLength() - self.Up() * FrontWheel->Radius();
    _heightFromGround = std::fabs(self.InverseTransformPoint(q).y);

    Input = &Require(Object().GetComponent<::Scripts::Input::BikeInputProvider>(),
                     "BikeInputProvider on the bike's object");
    // Kept apart from the provider: the action belongs to the input system and outlives it.
    _groundTrickAction = Input->GroundTrick;
    if (_groundTrickAction) {
        _groundTrickSubscription = _groundTrickAction->OnPerformed().Add(
            [this](const engine::InputActionContext&) { OnGroundTrick(); });
    }
    tricksManager->Start();
}

// The lean-axis object stays in the scene and goes with it; a scene unload may already have
// destroyed it by now.
void Bike::OnDestroy() {
    if (_groundTrickAction) _groundTrickAction->OnPerformed().Remove(_groundTrickSubscription);
}

void Bike::Crash() {
    SetEnabled(false);
    StopAllRoutines();
    ShifterAnimator->SetEnabled(false);
}

void Bike::Restore() {
    // Held only until the next step sets the brakes from the input again.
    const float hold = std::numeric_limits<float>::max();
    FrontWheel->SetBrakeTorque(hold);
    RearWheel->SetBrakeTorque(hold);
    tricksManager->Reset();
    State.CurrentGear = 0;
    ShifterAnimator->Play("ShifterStatic", 0, 0.0f);
    ShifterAnimator->SetEnabled(true);
    SetEnabled(true);
}

void Bike::OnPhysicsStep() {
    FixedStep();
}

void Bike::FixedStep() {
    // 1. Drag: crouched while the jump action is held.
    const bool preload = Input->JumpAction && Input->JumpAction->Phase() == engine::InputActionPhase::Started;
    Main->AddForce(Settings.Aerodynamic.calcForce(Main->Velocity(), preload), engine::ForceMode::Force);

    // 2.
    State._localVelocity = GetTransform().InverseTransformVector(Main->Velocity());

    // 3. May raise the status change, whose handlers (tricks, rider) run inside.
    wheelsStatus->update();

    // 4.
    if (wheelsStatus->isBothAir()) PredictLanding();

    // 5-6.
    _steer->UpdateSteer();
    State.SteerAngle = _steer->Value();
    LeanBlock();

    // 7.
    tricksManager->Update();
    UpdateTrickPreload();

    // 8. The take-off step is the first all-airborne step after a grounded one.
    if (wheelsStatus->isBothAir()) {
        if (IsGrounded(wheelsStatus->prevStatus)) {
            State._airTimeAtTakeoff = landing->time();
            State.airTargetVectorsAtTO = GetTakeoffTargetAxes();
        }
        State.airTargetVectors = GetAirTargetAxes(State.airTargetVectorsAtTO);
    }

    // 9-11.
    ApplyRotations();
    UpdateGearsAndRearWheel();
    SetWheelsBrakeAndRollingDrag();

    // 12-13.
    State._pitchAngleManual = PitchAgainstGround(*RearWheel);
    State._pitchAngleStoppie = PitchAgainstGround(*FrontWheel);

    // 14.
    if (wheelsStatus->isGrounded()) {
        State._isFlyingBackwards = false;
    } else {
        const engine::Transform& t = GetTransform();
        const Vec3 along = engine::ProjectOnPlane(State.airTargetVectors.Forward(), t.Up());
        State._isFlyingBackwards = engine::Dot(t.Forward(), along) < 0.0f;
    }
}

// The bike turns about its centre of mass in the air, from the take-off's attitude to the landing's,
// and its origin (a metre below the centre) swings with it: on a kicker from nose up to nose down,
// most of a metre back along the flight. Walked from the origin, the path would meet a landing
// slope that much further down it. So the walk follows the point that meets the ground: the tyres'
// lowest points at full extension in the attitude the air control lands the bike in, upright on
// the landing surface and facing along the flight. At take-off the surface is not known yet; the
// walk is made against level attitude first and again for the surface it found.
void Bike::PredictLanding() {
    const Vec3 drag = Settings.Aerodynamic.calcForce(Main->Velocity());
    const bool takeOff = IsGrounded(wheelsStatus->prevStatus);
    landing->SetContactOffset(LandingContactOffset(takeOff ? engine::kUp : landing->normal()));
    landing->calculate(drag);
    if (takeOff) {
        landing->SetContactOffset(LandingContactOffset(landing->normal()));
        landing->calculate(drag);
    }
}

Vec3 Bike::LandingContactOffset(const Vec3& landingNormal) const {
    Vec3 up = engine::Normalized(landingNormal);
    if (engine::SqrMagnitude(up) == 0.0f) up = engine::kUp;
    Vec3 forward = engine::Normalized(engine::ProjectOnPlane(Main->Velocity(), up));
    if (engine::SqrMagnitude(forward) == 0.0f) forward = engine::Normalized(engine::ProjectOnPlane(GetTransform().Forward(), up));
    const engine::Quat attitude = engine::LookRotation(forward, up);
    return attitude * (Vec3(0.0f, -_heightFromGround, 0.0f) - Main->CenterOfMass());
}

Vec3 Bike::HitForward(const engine::SimWheel& wheel) {
    return engine::Normalized(engine::Cross(wheel.GetTransform().Right(), wheel.ContactNormal()));
}

float Bike::PitchAgainstGround(const engine::SimWheel& wheel) const {
    // Nose above the ground line reads negative, below it positive.
    const engine::Transform& t = GetTransform();
    const Vec3 f = engine::Normalized(engine::ProjectOnPlane(HitForward(wheel), t.Right()));
    return engine::SignedAngle(f, t.Forward(), t.Right());
}

void Bike::OnAfterPhysicsStep() {
    UpdateCrankRotation();
    UpdateBrakeLevers();
}

}  // namespace Scripts::Vehicle
