#pragma once

#include <array>
#include <functional>
#include <memory>

#include "engine/core/Math.h"
#include "engine/input/InputActionEvent.h"
#include "engine/scene/Component.h"
#include "game/rider/JointSpring.h"
#include "game/rider/Limbs.h"
#include "game/utilities/CallbackList.h"
#include "game/utilities/GameStages.h"
#include "game/vehicle/Crashable.h"

namespace engine {
class Animator;
class Humanoid;
class InputAction;
class SceneObject;
}  // namespace engine

namespace Scripts::Input {
class BikeInputProvider;
class CameraInputProvider;
}  // namespace Scripts::Input
namespace Scripts::Camera {
class Cameras;
}
namespace Scripts::Vehicle {
class Bike;
class ComManager;
}  // namespace Scripts::Vehicle

namespace Scripts::Rider {

// The rider figure's controller, on the rider's root object next to its animator. Every physics
// step (before the animator's, which runs on the same clock so the hop's events push the bike at
// the same moments at any frame rate) it copies the bike's state into the animator's parameters,
// runs the feet and head logic, applies the hop's downward push and steps the body spring; each
// frame it places the body from the body spring (turned towards the landing in the air). In the
// animator's IK pass it holds the hands on the grips, the feet on the pedals (or on the ground)
// and points the head at its look target.
class Biker : public engine::Component, public Vehicle::Crashable {
public:
    // --- configuration ---------------------------------------------------------------------------
    float LowRPM = 20.0f;   // crank speed mapped to 0 of the pedalling blend (rpm)
    float HighRPM = 90.0f;  // crank speed mapped to 1 (rpm)
    JointSpring riderSpring;
    float HeadWeight = 1.0f;   // look-at weight, faded by toggleLookIK
    float SpineWeight = 0.3f;  // how much the spine turns with the look
    float SteerWeight = 0.3f;  // share of the steering input's direction in the look
    engine::Vec2 LookVelocityClamp{20.0f, 30.0f};  // on the ground: largest pitch (x), yaw (y) of the look (degrees)

    // --- state -------------------------------------------------------------------------------------
    engine::Animator* RiderAnimator = nullptr;
    Vehicle::Bike* BikeScript = nullptr;
    Vehicle::ComManager* comManager = nullptr;
    Camera::Cameras* CameraManagerScript = nullptr;  // null where there is no UI (the simulator)
    float SteerPerc = 0.0f;
    float CrankPerc = 0.0f;
    float RPMPerc = 0.0f;
    bool IsPedalling = false;
    float PedallingSpeedMult = 0.0f;
    engine::SceneObject* LFTRotator = nullptr;
    engine::SceneObject* RFTRotator = nullptr;
    bool ForceDown = false;
    bool isRiderTransformTransition = false;

    std::unique_ptr<Limb> leftHand, rightHand;
    std::unique_ptr<Foot> leftFoot, rightFoot;
    engine::SceneObject* HeadTarget = nullptr;
    float headDefaultWeight = 1.0f;
    bool isHeadWeightTarnsition = false;
    engine::Vec3 LookVector{0.0f, 0.0f, 1.0f};
    engine::Vec3 LookVectorSmooth{0.0f};
    engine::Vec3 LookVectorInput{0.0f, 0.0f, 1.0f};
    engine::Vec2 HeadLookAngle{0.0f};
    float feetRaycastOffset = 0.0f;
    float feetTargetdOffset = 0.095f;

    // --- operations --------------------------------------------------------------------------------
    // The per-update work (parameters, pedalling, feet, head look), run every physics step before
    // the animator's; public so that a benchmark can time it.
    void FrameUpdate();
    // Solves the pose and IK at the bodies' present places (for readings between frames).
    void SolveNow();
    void Crash() override;
    void Restore() override;
    // Called by the hop animation's events.
    void HopDownForce() { ForceDown = !ForceDown; }
    void HopUpForce();
    void toggleLookIK(bool enabled);

    // The air alignment: the rider's rotation relative to its parent during a jump.
    engine::Quat AirAlignment() const;
    // Where each limb's IK bone ended in the last pass, against its goal (m).
    float HandError(bool right) const;
    float FootError() const;  // the worse foot
    // 0 riding, 1 crouched for the hop, 2 pushing the bike down, 3 the step of the lift.
    int HopPhase() const;

    // The physics step in the rider's spring stage (after the wheels, before the animators' step);
    // the body placement in the rider's placement stage (after the frame's routines); the pose
    // between two steps of one frame at the end of the first (see OnAfterPhysicsStep).
    LoopPlacement Placement() const override {
        LoopPlacement p;
        p.physicsStep = Utilities::kRiderSpringStage;
        p.afterFrame = Utilities::kRiderPlacementStage;
        p.afterPhysicsStep = engine::stages::kStepEnd;
        return p;
    }
    uint8_t LoopHooks() const override {
        return kPhysicsStepHook | kFrameHook | kAfterFrameHook | kAfterPhysicsStepHook;
    }

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnAfterFrame() override;
    void OnPhysicsStep() override;
    void OnAfterPhysicsStep() override;
    void OnDestroy() override;

private:
    void FindParameters();
    void OnWheelsStatusChanged();
    void PlaceBody();
    void SyncCrank();
    void UpdatePedalling();
    // The last turn of a foot rotator: the rotation it found, the angle asked and what it wrote. The
    // step is a pure function of those two (through Euler angles and back, which costs more than
    // the rest of the pedalling), and the rotator sits still at its angle most of the ride.
    struct RotatorTurn {
        engine::Quat from{1, 0, 0, 0};
        float angle = 0.0f;
        engine::Quat to{1, 0, 0, 0};
        bool known = false;
    };
    void RotateFootRotator(engine::SceneObject& rotator, float angle, RotatorTurn& last);
    void UpdateFeet();
    void CastFeetRays();
    void UpdateHeadLook();
    void IKPass();
    // `v` turned towards the bike's forward until its pitch and yaw are within `limits`; the axes
    // are the bike's, read once by the caller.
    static engine::Vec3 ClampVectorXZ(const engine::Vec3& v, const engine::Vec2& limits, const engine::Vec3& right,
                                      const engine::Vec3& up, const engine::Vec3& forward);
    engine::Routine TransformToAir(float duration);
    engine::Routine TransformToGround(float duration);
    engine::Routine BlendBody(float duration, std::function<engine::Quat()> target);
    engine::Routine FadeHeadWeight(float target);
    void UnsubscribeInput();

    engine::Humanoid* _humanoid = nullptr;
    Input::BikeInputProvider* _bikeInputs = nullptr;
    Input::CameraInputProvider* _cameraInput = nullptr;
    engine::SceneObject* _neck = nullptr;
    engine::RoutineHandle transformToAir, transformToGround, _headWeightFade;
    engine::InputAction* _jumpAction = nullptr;
    engine::InputActionEvent::Id _jumpStarted = 0, _jumpPerformed = 0, _jumpCanceled = 0;
    Utilities::CallbackToken _statusToken{};
    bool _statusSubscribed = false;
    int _ikCallback = 0;
    std::array<engine::Vec3, 4> _goals{};  // the goal positions of the last IK pass
    bool _liftedThisStep = false;
    RotatorTurn _leftRotatorTurn, _rightRotatorTurn;

    struct Parameters {
        int FrontBrake = -1, RearBrake = -1, Horizontal = -1, Longitudinal = -1, NoFlipPitch = -1;
        int TrickPreloaded = -1, Backflip = -1, Frontflip = -1, LeftSpin = -1, RightSpin = -1, Manual = -1,
            Stoppie = -1, Whip = -1;
        int WhipPerc = -1, Speed = -1, PedallingOffset = -1, HPedalling = -1, PedallingMult = -1, Pedalling = -1;
        int BothWheelsAir = -1, SeatedLeftRight = -1, Hop = -1, PreloadHop = -1;
    } _p;
};

}  // namespace Scripts::Rider
