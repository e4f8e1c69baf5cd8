#pragma once

#include <functional>
#include <utility>

#include "engine/anim/HumanBone.h"
#include "engine/anim/HumanoidIK.h"
#include "engine/core/Math.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/RaycastHit.h"
#include "engine/scene/Component.h"
#include "game/vehicle/Crashable.h"

namespace engine {
class Animator;
class Humanoid;
class SceneObject;
}  // namespace engine

namespace Scripts::Rider {

// A hand or foot of the rider: the scene object where it should be, and the IK goal and bone that
// put it there.
class Limb {
public:
    Limb(engine::SceneObject& transform, engine::IKGoal ikTarget, engine::HumanBone bone, engine::Animator& animator);
    virtual ~Limb() = default;

    // The rotation to give the IK goal: the target's orientation applied relative to the bone's
    // own, (target) x inverse(bone now) x (the goal's animated rotation).
    engine::Quat CorrectedRotation() const;

    engine::SceneObject* Transform;
    engine::IKGoal IKTarget;
    engine::HumanBone Bone;
    engine::Animator* Animator;

protected:
    engine::Humanoid* _humanoid = nullptr;
};

// A foot target that is either on its pedal or planted on the ground beside the bike, moving
// between the two over a quarter of a second.
class Foot : public Limb, public Vehicle::Crashable {
public:
    enum class FeetStatus { GROUND = 0, ONPEDAL = 1, TOPEDAL = 2, TOGROUND = 4 };

    Foot(engine::SceneObject& transform, engine::IKGoal ikTarget, engine::HumanBone bone, engine::Animator& animator);

    bool IsFootOnGround() const { return _status == FeetStatus::GROUND; }
    bool IsOnPedal() const { return _status == FeetStatus::ONPEDAL; }
    bool IsMovingToPedal() const { return _status == FeetStatus::TOPEDAL; }
    bool IsMovingToGround() const { return _status == FeetStatus::TOGROUND; }
    FeetStatus Status() const { return _status; }
    float DistanceFromRaycast() const { return _hit.distance; }
    bool HasGroundHit() const { return _hasHit; }
    engine::SceneObject* Parent() const;

    void Raycast(const engine::Vec3& origin, const engine::Vec3& direction);
    void UpdateGroundTargetTarget(float heightOffset, const engine::Vec3& forward);
    void MoveToGround(engine::Component& runner);
    void MoveToPedal(engine::Component& runner);
    void FollowGroundTarget();
    void MoveToPedalImmediate();
    // The pedal pose in the world, from the target's parent.
    engine::Vec3 PedalPosition() const;
    engine::Quat PedalRotation() const;

    void Crash() override {}
    void Restore() override;

private:
    engine::Routine MoveToGroundRoutine(engine::Component& runner);
    engine::Routine MoveToPedalRoutine(engine::Component& runner);
    engine::Routine Move(engine::Component& runner, FeetStatus moving, FeetStatus arrived,
                         std::function<std::pair<engine::Vec3, engine::Quat>()> goal);

    FeetStatus _status = FeetStatus::ONPEDAL;
    engine::Vec3 _startLocalPosition{0.0f};
    engine::Quat _startLocalRotation{1, 0, 0, 0};
    engine::Vec3 _groundTargetPosition{0.0f};
    engine::Quat _groundTragetRotation{1, 0, 0, 0};
    engine::Vec3 _currPosition{0.0f};
    engine::Quat _currRotation{1, 0, 0, 0};
    engine::RaycastHit _hit;
    bool _hasHit = false;
    float _lerpSpeed = 4.0f;  // moves take 1 / 4 s
    engine::LayerMask _mask;
    engine::Component* _toGroundRunner = nullptr;
    engine::Component* _toPedalRunner = nullptr;
    engine::RoutineHandle _toGround;
    engine::RoutineHandle _toPedal;
};

}  // namespace Scripts::Rider
