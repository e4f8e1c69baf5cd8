/*
 * Keeps the rider on the bike: turns the bike's state into animator parameters, places the body
 * and gives the IK its hand, foot and look targets. Each physics step fills the parameters,
 * applies the rider's downward push and advances the rider spring; the frame callbacks then read
 * that spring to place the body, with an air alignment replacing its rotation in flight. Wheel
 * status changes start blends between the two rotations, and the placement leaves the rotation
 * alone while a blend runs. A crash detaches and disables the rider, and a restore reverses that
 * from a reset pose.
 */
#include "game/rider/Biker.h"

#include <cmath>
#include <cstring>

#include "engine/anim/Animator.h"
#include "engine/anim/Humanoid.h"
#include "engine/core/Errors.h"
#include "engine/core/Format.h"
#include "engine/input/InputAction.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "game/camera/Cameras.h"
#include "game/input/BikeInputProvider.h"
#include "game/input/CameraInputProvider.h"
#include "game/rider/StateMachineIKManager.h"
#include "game/rider/WorldPose.h"
#include "game/utilities/Utils.h"
#include "game/vehicle/Bike.h"
#include "game/vehicle/ComManager.h"
#include "game/vehicle/Crank.h"

namespace Scripts::Rider {

using engine::Quat;
using engine::Vec3;

namespace {

// Throws instead of returning null, so the references taken in OnCreate can be used later without
// checks. Objects the rider can do without are looked up directly instead.
engine::SceneObject& Tagged(engine::Runtime& runtime, const char* tag) {
    engine::SceneObject* o = runtime.Scenes().FindWithTag(tag);
    if (!o) throw engine::NullReferenceError(engine::Format("Biker: no object tagged \"{0}\"", tag));
    return *o;
}

// The same rule for components: a missing one stops the setup with a message naming it, rather
// than failing at a later use.
template <class T>
T& Require(T* component, const char* what) {
    if (!component) throw engine::MissingComponentError(engine::Format("Biker: the {0} is missing", what));
    return *component;
}

}  // namespace

void Biker::OnCreate() {
    engine::Runtime& runtime = GetRuntime();
    RiderAnimator = &Require(Object().GetComponent<engine::Animator>(), "Animator on the rider's object");
    _humanoid = Object().GetComponent<engine::Humanoid>();
    engine::SceneObject& bikeObject = Tagged(runtime, "Bike");
    BikeScript = &Require(bikeObject.GetComponent<Vehicle::Bike>(), "Bike on the object tagged \"Bike\"");
    comManager = &Require(bikeObject.GetComponent<Vehicle::ComManager>(), "ComManager on the bike");
    // The canvas is optional: without one the setup goes on and CameraManagerScript is left as it
    // was.
    if (engine::SceneObject* canvas = runtime.Scenes().FindWithTag("Canvas")) {
        CameraManagerScript = canvas->GetComponent<Camera::Cameras>();
    }
    LFTRotator = &Tagged(runtime, "LFTRotator");
    RFTRotator = &Tagged(runtime, "RFTRotator");

    // The limbs: hand and foot targets on the bar and the pedals, and the look target.
    leftHand = std::make_unique<Limb>(Tagged(runtime, "LHT"), engine::IKGoal::LeftHand, engine::HumanBone::LeftHand,
                                      *RiderAnimator);
    rightHand = std::make_unique<Limb>(Tagged(runtime, "RHT"), engine::IKGoal::RightHand,
                                       engine::HumanBone::RightHand, *RiderAnimator);
    leftFoot = std::make_unique<Foot>(Tagged(runtime, "LFT"), engine::IKGoal::LeftFoot, engine::HumanBone::LeftFoot,
                                      *RiderAnimator);
    rightFoot = std::make_unique<Foot>(Tagged(runtime, "RFT"), engine::IKGoal::RightFoot,
                                       engine::HumanBone::RightFoot, *RiderAnimator);
    HeadTarget = &Utilities::Utils::CreateObjectInScene("HeadTarget", Object().GetScene());
    // Without a humanoid the rider still runs; the code that solves or measures bones checks
    // _humanoid first.
    if (_humanoid) _neck = _humanoid->BoneObject(engine::HumanBone::Neck);

    riderSpring.init(*BikeScript);
    headDefaultWeight = HeadWeight;

    // The indices must be known before the jump handlers or the first physics step write a
    // parameter through them.
    FindParameters();
    // The state machines advance on the physics step, so the hop's events push the bike at the
    // same simulated moments at any frame rate; each frame only evaluates the pose and the IK again
    // at the frame's bike pose.
    RiderAnimator->SetUpdateMode(engine::AnimatorUpdateMode::FixedStep);
    RiderAnimator->AddEventReceiver("HopDownForce", [this] { HopDownForce(); });
    RiderAnimator->AddEventReceiver("HopUpForce", [this] { HopUpForce(); });
    RiderAnimator->BindStateBehaviour("StateMachineIKManager", [](engine::Animator& animator) {
        return std::make_shared<StateMachineIKManager>(animator);
    });
    // The callback captures this, so its handle is kept for OnDestroy to remove it.
    _ikCallback = RiderAnimator->AddIKPassCallback([this](int) { IKPass(); });
}

// Resolves each parameter name once and keeps the index, so the writes made on every physics step
// need no lookup by name.
void Biker::FindParameters() {
    engine::Animator& a = *RiderAnimator;
    auto find = [&](int& index, const char* name) { index = a.ParameterIndex(name); };
    find(_p.FrontBrake, "FrontBrake");
    find(_p.RearBrake, "RearBrake");
    find(_p.Horizontal, "Horizontal");
    find(_p.Longitudinal, "Longitudinal");
    find(_p.NoFlipPitch, "NoFlipPitch");
    find(_p.TrickPreloaded, "TrickPreloaded");
    find(_p.Backflip, "Backflip");
    find(_p.Frontflip, "Frontflip");
    find(_p.LeftSpin, "LeftSpin");
    find(_p.RightSpin, "RightSpin");
    find(_p.Manual, "Manual");
    find(_p.Stoppie, "Stoppie");
    find(_p.Whip, "Whip");
    find(_p.WhipPerc, "WhipPerc");
    find(_p.Speed, "Speed");
    find(_p.PedallingOffset, "PedallingOffset");
    find(_p.HPedalling, "HPedalling");
    find(_p.PedallingMult, "PedallingMult");
    find(_p.Pedalling, "Pedalling");
    find(_p.BothWheelsAir, "BothWheelsAir");
    find(_p.SeatedLeftRight, "SeatedLeftRight");
    find(_p.Hop, "Hop");
    find(_p.PreloadHop, "PreloadHop");
}

void Biker::OnStart() {
    const engine::Transform& crank = BikeScript->GetCrank()->GetTransform();
    // The offset from the left foot's target to the crank, turned into the crank's local space;
    // its x component is kept, so the value doesn't depend on which way the bike faces at start.
    feetRaycastOffset = crank.InverseTransformVector(crank.Position() - leftFoot->Transform->transform.Position()).x;

    _bikeInputs = Object().GetComponentInParent<Input::BikeInputProvider>();
    _cameraInput = Object().GetComponentInParent<Input::CameraInputProvider>();
    if (_bikeInputs && _bikeInputs->JumpAction) {
        _jumpAction = _bikeInputs->JumpAction;
        // A press arms the hop: PreloadHop goes on and Hop goes off, which also clears a Hop left
        // set by an earlier jump. Performing the action swaps the two, and cancelling it clears
        // both, so these handlers never leave both set.
        _jumpStarted = _jumpAction->OnStarted().Add([this](const engine::InputActionContext&) {
            RiderAnimator->SetBool(_p.Hop, false);
            RiderAnimator->SetBool(_p.PreloadHop, true);
        });
        _jumpPerformed = _jumpAction->OnPerformed().Add([this](const engine::InputActionContext&) {
            RiderAnimator->SetBool(_p.Hop, true);
            RiderAnimator->SetBool(_p.PreloadHop, false);
        });
        _jumpCanceled = _jumpAction->OnCanceled().Add([this](const engine::InputActionContext&) {
            RiderAnimator->SetBool(_p.Hop, false);
            RiderAnimator->SetBool(_p.PreloadHop, false);
        });
    }
    _statusToken = BikeScript->wheelsStatus->changed.Add([this] { OnWheelsStatusChanged(); });
    // Marks the token as valid, so that a rider destroyed before OnStart doesn't try to remove a
    // subscription it never made.
    _statusSubscribed = true;
}

// _jumpAction doubles as the "subscribed" flag: it is null when there was no jump action and is
// cleared here, so a second call does nothing.
void Biker::UnsubscribeInput() {
    if (!_jumpAction) return;
    _jumpAction->OnStarted().Remove(_jumpStarted);
    _jumpAction->OnPerformed().Remove(_jumpPerformed);
    _jumpAction->OnCanceled().Remove(_jumpCanceled);
    _jumpAction = nullptr;
}

void Biker::OnDestroy() {
    UnsubscribeInput();
    // The bike and the animator may be destroyed before the rider, so each is checked before its
    // callback is removed.
    if (_statusSubscribed && BikeScript && !BikeScript->IsDestroyed() && BikeScript->wheelsStatus) {
        BikeScript->wheelsStatus->changed.Remove(_statusToken);
    }
    if (RiderAnimator && !RiderAnimator->IsDestroyed()) RiderAnimator->RemoveIKPassCallback(_ikCallback);
}

// --- every frame ------------------------------------------------------------------------------------

void Biker::OnFrame() {
    // The body's place from the last physics step, before the animator solves the IK against it;
    // the placement after the frame then leaves it where it is, so the IK is not solved twice.
    PlaceBody();
}

// OnPhysicsStep calls this once per step, before SyncCrank. RPMPerc and CrankPerc therefore still
// hold the copies made in the step before, while the crank's Rpm() is read directly in
// UpdatePedalling.
void Biker::FrameUpdate() {
    engine::Animator& a = *RiderAnimator;
    const Vehicle::Bike& bike = *BikeScript;
    const Vehicle::TricksManager& tricks = *bike.tricksManager;
    a.SetFloat(_p.FrontBrake, bike.State.FrontBrakePerc);
    a.SetFloat(_p.RearBrake, bike.State.RearBrakePerc);
    const float maxSteer = bike.MaxSteer();
    // Steering as a signed share of the current maximum: an angle of -15 with a maximum of 30
    // gives -0.5. A maximum of zero gives 0 instead of a division by zero.
    SteerPerc = maxSteer != 0.0f ? bike.State.SteerAngle / maxSteer : 0.0f;
    a.SetFloat(_p.Horizontal, SteerPerc);
    a.SetFloat(_p.Longitudinal, comManager->ComNormalizedPosition.z);
    a.SetFloat(_p.NoFlipPitch, bike.State.NoFlipAnglePercentage);
    a.SetBool(_p.TrickPreloaded, tricks.IsPreload());
    a.SetBool(_p.Backflip, tricks.IsBackflip());
    a.SetBool(_p.Frontflip, tricks.IsFrontlip());
    a.SetBool(_p.LeftSpin, tricks.IsLeftSpin());
    a.SetBool(_p.RightSpin, tricks.IsRightSpin());
    a.SetBool(_p.Manual, tricks.IsManual());
    a.SetBool(_p.Stoppie, tricks.IsStoppie());
    a.SetBool(_p.Whip, tricks.IsWhip());
    a.SetFloat(_p.WhipPerc, bike.State.ActualWhipYaw);
    // The size of the forward speed without its sign: rolling backwards at 4 gives the same value
    // as riding forwards at 4.
    a.SetFloat(_p.Speed, std::fabs(bike.LocalVelocity().z));
    UpdatePedalling();
    a.SetBool(_p.BothWheelsAir, bike.wheelsStatus->isBothAir());
    UpdateFeet();
    UpdateHeadLook();
}

void Biker::UpdatePedalling() {
    engine::Animator& a = *RiderAnimator;
    const float pedal = _bikeInputs ? _bikeInputs->Pedal() : 0.0f;
    // Riding fakie counts as pedalling even with no pedal input.
    if (pedal > 0.0f || BikeScript->tricksManager->IsFakie()) {
        if (!IsPedalling) {
            // The crank's position is taken once, on the change into pedalling. Written on every
            // step, the offset would keep moving with the crank during the ride.
            a.SetFloat(_p.PedallingOffset, CrankPerc);
            IsPedalling = true;
        }
        a.SetFloat(_p.HPedalling, RPMPerc);
        // Scales with the crank's speed and has no clamp here, unlike RPMPerc: 60 rpm gives 1.625
        // and 120 rpm gives 3.25.
        PedallingSpeedMult = BikeScript->GetCrank()->Rpm() * 0.027083334f;
        a.SetFloat(_p.PedallingMult, PedallingSpeedMult);
        RotateFootRotator(*LFTRotator, -20.0f, _leftRotatorTurn);
        RotateFootRotator(*RFTRotator, -20.0f, _rightRotatorTurn);
        a.SetBool(_p.Pedalling, true);
    } else {
        IsPedalling = false;
        RotateFootRotator(*LFTRotator, 0.0f, _leftRotatorTurn);
        RotateFootRotator(*RFTRotator, 0.0f, _rightRotatorTurn);
        a.SetBool(_p.Pedalling, false);
    }
}

// Turns the rotator's local x angle towards the given angle by at most 2 degrees a call. From 0 to
// -20 that takes about ten calls, and since the calls come from the physics step, the turn's speed
// doesn't depend on the frame rate.
void Biker::RotateFootRotator(engine::SceneObject& rotator, float angle, RotatorTurn& last) {
    engine::Transform& t = rotator.transform;
    const Quat from = t.LocalRotation();
    // The same rotation and the same target, compared bit for bit, give the same result, so the
    // stored one is reused. This spares a rotator at rest the trip through Euler angles on every
    // step.
    if (last.known && std::memcmp(&last.from, &from, sizeof(Quat)) == 0 &&
        std::memcmp(&last.angle, &angle, sizeof(float)) == 0) {
        t.SetLocalRotation(last.to);
        return;
    }
    Vec3 euler = t.LocalEulerAngles();
    // The signed shortest way round, so an angle read back as 340 counts as already being at -20.
    const float difference = engine::DeltaAngle(euler.x, angle);
    // The last piece lands exactly on the target: at -19 the difference to -20 is -1, so -20 is
    // set. A fixed step of 2 would overshoot and swing around it.
    euler.x = std::fabs(difference) < 2.0f ? angle : euler.x + (difference > 0.0f ? 2.0f : -2.0f);
    t.SetLocalEulerAngles(euler);
    last = {from, angle, t.LocalRotation(), true};
}

// --- after the frame --------------------------------------------------------------------------------

void Biker::OnAfterFrame() {
    PlaceBody();
}

void Biker::SyncCrank() {
    const Vehicle::Crank& crank = *BikeScript->GetCrank();
    // The crank's speed as a share of the range from LowRPM to HighRPM, held within 0 to 1: with
    // limits of 20 and 120, 70 rpm gives 0.5. Equal limits give 0, as the division would have a
    // zero divisor.
    RPMPerc = LowRPM == HighRPM ? 0.0f : engine::Clamp01((crank.Rpm() - LowRPM) / (HighRPM - LowRPM));
    // The crank's angle as a fraction of a turn: 90 degrees gives 0.25.
    CrankPerc = crank.Angle() / 360.0f;
}

// Sets the pose from stored state and advances nothing, so it can be called several times between
// two steps. The position comes from the spring in every case; just the rotation has other
// sources.
void Biker::PlaceBody() {
    engine::Transform& t = GetTransform();
    const auto& local = riderSpring.getLocalTransform();
    t.SetLocalPosition(local.Position);
    // During a blend the routine owns the rotation. Writing it here too would make the body jump
    // to the end pose on the next frame.
    if (!isRiderTransformTransition) {
        const Vehicle::TricksManager& tricks = *BikeScript->tricksManager;
        // The same test starts the air blend in OnWheelsStatusChanged. The two must agree, or the
        // body would snap when the blend ends. Tricks other than a whip keep the spring's rotation
        // in the air.
        const bool air = BikeScript->wheelsStatus->isBothAir() && (tricks.IsNone() || tricks.Type == Vehicle::TrickType::WHIP);
        t.SetLocalRotation(air ? AirAlignment() : local.Rotation);
    }
}

// Builds the body's flight rotation from the bike's air target directions, and returns it relative
// to the parent, because the callers write it as a local rotation.
Quat Biker::AirAlignment() const {
    const Vehicle::Bike& bike = *BikeScript;
    const engine::Transform& bikeT = bike.GetTransform();
    Vec3 f = bike.State.airTargetVectors.Forward();
    const Vec3 u = bike.State.airTargetVectors.Up();
    if (bike.IsFlyingBackwards()) {
        const Vec3 b = bikeT.Forward();
        // Flying backwards, this reverses the part of the direction that lies along the bike's
        // forward axis and keeps the rest: with the bike facing (0, 0, 1), (0.6, 0, -0.8) becomes
        // (0.6, 0, 0.8). The rider then faces with the bike and not with the flight.
        f = f - 2.0f * engine::Dot(f, b) * b;
        // The reversal can tip the direction out of the plane square to the up vector, so it is
        // laid back into it. A zero up vector defines no plane and is skipped.
        if (engine::SqrMagnitude(u) > 0.0f) f = engine::ProjectOnPlane(f, u);
    }
    // Three quarters air target and one quarter bike: a target of (0, 0, 1) with the bike facing
    // (1, 0, 0) gives (0.25, 0, 0.75).
    const Vec3 d = f + (bikeT.Forward() - f) * 0.25f;
    const engine::Transform* parent = GetTransform().Parent();
    const Quat world = engine::LookRotation(d, u);
    return parent ? engine::Inverse(parent->Rotation()) * world : world;
}

engine::Routine Biker::TransformToAir(float duration) {
    return BlendBody(duration, [this] { return AirAlignment(); });
}

engine::Routine Biker::TransformToGround(float duration) {
    return BlendBody(duration, [this] { return riderSpring.getLocalTransform().Rotation; });
}

// The body's local rotation from where it is to `target` (asked anew each step) over `duration`.
engine::Routine Biker::BlendBody(float duration, std::function<Quat()> target) {
    // PlaceBody leaves the rotation alone while this is set. It is cleared at the routine's own
    // end, not when the routine is stopped midway; in OnWheelsStatusChanged the blend started next
    // takes the flag over.
    isRiderTransformTransition = true;
    const Quat start = GetTransform().LocalRotation();
    float t = 0.0f;
    while (true) {
        if (t > 1.0f) break;
        t += GetTime().DeltaTime() / duration;
        // The share of the way is capped at 1, since the last addition usually passes it; the
        // blend thus ends on the target itself. With a duration of 0.5, a step of 0.02 s adds
        // 0.04.
        GetTransform().SetLocalRotation(engine::Slerp(start, target(), std::min(t, 1.0f)));
        co_await engine::NextPhysicsStep{};
    }
    isRiderTransformTransition = false;
}

void Biker::OnWheelsStatusChanged() {
    // A crashed rider is disabled but still subscribed, so status changes must not start a blend
    // on the detached body.
    if (!IsActiveAndEnabled()) return;
    const Vehicle::WheelsStatus& status = *BikeScript->wheelsStatus;
    const Vehicle::TricksManager& tricks = *BikeScript->tricksManager;
    if (status.isBothAir() && (tricks.IsNone() || tricks.Type == Vehicle::TrickType::WHIP)) {
        // The opposite blend is stopped first, as two running at once would both write the local
        // rotation.
        StopRoutine(transformToGround);
        transformToAir = StartRoutine(TransformToAir(0.5f));
    }
    // Touching down blends back whatever the trick was, so a landing during the air blend replaces
    // it.
    if (!status.isBothAir() && status.isPrevAir()) {
        StopRoutine(transformToAir);
        transformToGround = StartRoutine(TransformToGround(0.5f));
    }
}

// --- every physics step -----------------------------------------------------------------------------

void Biker::OnPhysicsStep() {
    // Before the animator's step, in which the hop's events fire.
    _liftedThisStep = false;
    // The rider works on the physics clock, like its animator: the parameters, the feet and the
    // head look follow the simulated bike step by step, so the ride (the crank parks by the foot
    // that goes down) and every reading of it are the same at any frame rate. The crank's values
    // are those of the previous step.
    FrameUpdate();
    // Must stay after FrameUpdate; moved ahead of it, the pedalling parameters would use this
    // step's crank values.
    SyncCrank();

    if (ForceDown && BikeScript->wheelsStatus->isBothGrounded()) {
        // The rider's down: on the ground the body sits at the spring's pose on the bike. Taken
        // from the spring's last step rather than the body as the last frame placed it, so the
        // push is the same at any frame rate.
        const Quat body = BikeScript->Main->Rotation() * riderSpring.getLocalTransform().Rotation;
        // Down along the rider's own axis, not the world's: a leaning body pushes at its lean,
        // always with the same strength of 900.
        const Vec3 down = -engine::Normalized(body * engine::kUp);
        BikeScript->Main->AddForce(down * 900.0f);
    }
    // Advanced after the push, which reads the pose of the step before.
    riderSpring.updateTransform();
}

// After a step the frame places the body (and, where its animator poses frames, solves the pose
// and IK), and the next step starts from there. When the frame runs a second step first (long
// frames: a slow machine, a seek), that is done here instead, so every step starts where it does
// at one step a frame, and the ride is the same at any frame length.
void Biker::OnAfterPhysicsStep() {
    if (!GetTime().StepFollowsInFrame()) return;
    PlaceBody();
    if (_humanoid && RiderAnimator->FramePoses()) _humanoid->EvaluateNow(*RiderAnimator);
}

// Ends the downward push in any case, but lifts the bike just when the wheels are not both in the
// air, so a hop event in flight adds no height. The impulse points along the world's up and is
// independent of the step length: on a 100 kg body 300 N·s adds 3 m/s.
void Biker::HopUpForce() {
    ForceDown = false;
    if (!BikeScript->wheelsStatus->isBothAir()) {
        BikeScript->Main->AddForce(engine::kUp * 300.0f, engine::ForceMode::Impulse);
        _liftedThisStep = true;
    }
}

// Tests the latest stage first, because the PreloadHop parameter can still be set while the push
// is on: 3 for a step with a lift, 2 while pushing down, 1 for preload, 0 otherwise. The 3 lasts
// until the next OnPhysicsStep clears the flag.
int Biker::HopPhase() const {
    if (_liftedThisStep) return 3;
    if (ForceDown) return 2;
    if (RiderAnimator->GetBool("PreloadHop")) return 1;
    return 0;
}

// --- crash and restore ------------------------------------------------------------------------------

void Biker::Crash() {
    // Disabling the component also makes OnWheelsStatusChanged return early, so no new blend
    // starts from there until Restore.
    SetEnabled(false);
    RiderAnimator->SetEnabled(false);
    StopAllRoutines();
    Object().SetParent(nullptr, true);
}

void Biker::Restore() {
    StopAllRoutines();
    // The parent has to be set before the local pose below, which is measured from it.
    Object().SetParent(&BikeScript->Object(), false);
    GetTransform().SetLocalPosition(Vec3(0.0f));
    GetTransform().SetLocalRotation(engine::Identity());
    leftFoot->Restore();
    rightFoot->Restore();
    riderSpring.ResetJointsTransforms();
    RiderAnimator->SetEnabled(true);
    // Enabled last, once the feet, the spring joints and the animator are ready for the next step.
    SetEnabled(true);
}

// --- IK -------------------------------------------------------------------------------------------

void Biker::IKPass() {
    engine::Animator& a = *RiderAnimator;
    // Read once for all four limbs; each limb needs it to correct its target's rotation.
    const Quat animatorRotation = WorldPose::Of(a.GetTransform()).rotation;
    for (Limb* limb : {static_cast<Limb*>(rightHand.get()), static_cast<Limb*>(leftHand.get()),
                       static_cast<Limb*>(rightFoot.get()), static_cast<Limb*>(leftFoot.get())}) {
        const WorldPose target = WorldPose::Of(limb->Transform->transform);
        a.SetIKPosition(limb->IKTarget, target.position);
        a.SetIKPositionWeight(limb->IKTarget, 1.0f);
        a.SetIKRotationWeight(limb->IKTarget, 1.0f);
        a.SetIKRotation(limb->IKTarget, limb->CorrectedRotation(target.rotation, animatorRotation));
        // Remembers what was asked for in this pass, so HandError and FootError can compare it
        // with where the bones ended up.
        _goals[static_cast<int>(limb->IKTarget)] = target.position;
    }
    a.SetLookAtWeight(HeadWeight, SpineWeight, 1.0f, 0.0f, 0.5f);
    a.SetLookAtPosition(HeadTarget->transform.Position());
}

void Biker::SolveNow() {
    // The body has to be in place first, since the limbs are solved from it.
    PlaceBody();
    if (_humanoid) _humanoid->EvaluateNow(*RiderAnimator);
}

// The distance from the goal of the last IK pass to the hand bone's present position. It is also 0
// without a humanoid, so a zero alone doesn't show that the hand reached the bar.
float Biker::HandError(bool right) const {
    if (!_humanoid) return 0.0f;
    const engine::IKGoal goal = right ? engine::IKGoal::RightHand : engine::IKGoal::LeftHand;
    const engine::HumanBone bone = right ? engine::HumanBone::RightHand : engine::HumanBone::LeftHand;
    return engine::Distance(_goals[static_cast<int>(goal)], _humanoid->BonePosition(bone));
}

float Biker::FootError() const {
    if (!_humanoid) return 0.0f;
    const float left = engine::Distance(_goals[static_cast<int>(engine::IKGoal::LeftFoot)],
                                        _humanoid->BonePosition(engine::HumanBone::LeftFoot));
    const float right = engine::Distance(_goals[static_cast<int>(engine::IKGoal::RightFoot)],
                                         _humanoid->BonePosition(engine::HumanBone::RightFoot));
    // The worse foot counts: errors of 0.01 and 0.03 give 0.03.
    return std::max(left, right);
}

}  // namespace Scripts::Rider
