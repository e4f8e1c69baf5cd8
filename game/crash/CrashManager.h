#pragma once

#include <deque>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"
#include "game/respawn/RiderRecovery.h"
#include "game/utilities/CallbackList.h"

namespace engine {
class Collider;
class ConfigurableJoint;
class RigidBody;
class SceneObject;
}  // namespace engine
namespace Scripts::Rider {
class Biker;
}
namespace Scripts::Vehicle {
class Bike;
class ComManager;
}  // namespace Scripts::Vehicle
namespace Scripts::Vehicle::Respawn {
class Respawn;
}

namespace Scripts::Crash {

class CollisionDetector;

// Watches for the moments a real rider would come off: a suspension bottoming out under more than
// MaxWheelForce, a limb touching something not on an ignored layer, a manual or stoppie pitched past
// its limit for four physics steps. Then the rider becomes a ragdoll: the limbs turn into free
// bodies that keep the speed they had, the bike and rider controllers stop. When the body has lain
// still for RespawnRestTime seconds the bike respawns under it. Every placement of the bike puts
// the rider back together (DeRagdoll); every completed respawn switches detection back on.
//
// On the rider's root (tagged "Rider"), next to Biker.
class CrashManager : public Vehicle::Respawn::RiderRecovery {
public:
    // What made the latest crash.
    enum class Cause { None, WheelLoad, LimbContact, Manual, Stoppie };

    float MaxWheelForce = 20000.0f;              // N
    float RespawnRestVelocityThreshold = 1.0f;   // m/s
    float RespawnRestTime = 3.0f;                // s of game time
    std::vector<std::string> IgnoreLayers;       // layer names whose touch is no crash
    float _manualPitchAngleCrash = 60.0f;        // degrees
    float _stoppiePitchAngleCrash = 60.0f;       // degrees

    void Ragdoll();
    void DeRagdoll() override;
    void EnableCrashDetection();

    Utilities::CallbackToken RegisterRagdoll(std::function<void()> callback) { return _ragdollDelegate.Add(std::move(callback)); }
    Utilities::CallbackToken RegisterDeRagdoll(std::function<void()> callback) {
        return _deRagdollDelegate.Add(std::move(callback));
    }

    bool IsRagdoll() const { return _isRagdoll; }
    bool DetectionOn() const { return _detectCrash; }
    bool IsWaitingForRestRespawn() const { return _isWaitingForRestRespawn; }
    Cause LastCause() const { return _lastCause; }
    int CrashCount() const { return _crashCount; }
    // The rider's body parts in the scene search's order, and the root ("Hips"/"pelvis") among them.
    const std::vector<engine::SceneObject*>& Limbs() const { return _limbs; }
    const std::vector<engine::RigidBody*>& LimbBodies() const { return _limbsRigidbodies; }
    engine::SceneObject* RootLimb() const { return _limbs.empty() ? nullptr : _limbs[static_cast<size_t>(_rootLimbIndex)]; }
    // The speed of the root limb's body as the rest wait reads it (m/s).
    float RootLimbSpeed() const;
    // How far each joint of the ragdoll is pulled apart now (m): the largest gap between a limb's
    // joint point and the same point on the limb it hangs from.
    float LargestJointGap() const;
    // The fastest limb body now (m/s).
    float FastestLimbSpeed() const;
    // The parts the world solves a ragdoll's step in, from how fast its limbs move against the
    // body's drift along the level and how far its joints are open.
    int RagdollSubsteps() const;
    // Whether the wheel check would fire for this wheel now.
    bool IsWheelCrashed(bool front) const;

    uint8_t LoopHooks() const override { return kPhysicsStepHook; }

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnPhysicsStep() override;
    void OnDestroy() override;

private:
    struct PitchWindow {
        std::deque<bool> samples;
        void Push(bool value) {
            if (samples.size() >= 4) samples.pop_front();
            samples.push_back(value);
        }
        bool Exceeded() const {
            for (bool s : samples) {
                if (!s) return false;
            }
            return true;
        }
    };

    void BindRespawn();
    void Measure(float dt);
    // The velocity and spin the last two measures give a limb (m/s, rad/s).
    engine::Vec3 LimbVelocity(size_t limb) const;
    engine::Vec3 LimbSpin(size_t limb) const;
    void CrashWith(Cause cause);
    engine::Routine RestWait();
    void SetRagdollLayerCollisions(bool collide);
    // Whether a limb began to touch something whose touch is a crash (`count` false: only notes
    // what the limbs touch now).
    bool LimbTouches(bool count);
    void SetLimbsTouchByQuery(bool byQuery);
    void LiftOutOfTheGround();

    Vehicle::Bike* _bike = nullptr;
    Vehicle::ComManager* _comManager = nullptr;
    engine::SceneObject* _bikeObject = nullptr;
    Rider::Biker* _biker = nullptr;
    Vehicle::Respawn::Respawn* _respwanManager = nullptr;

    std::vector<engine::SceneObject*> _limbs;
    std::vector<engine::RigidBody*> _limbsRigidbodies;
    std::vector<engine::Collider*> _limbsColliders;
    std::vector<const engine::ConfigurableJoint*> _limbsJoints;  // null for the root
    std::vector<CollisionDetector*> _ragdollCollisionDetectors;
    // The limbs' bodies while they ask what they touch, what they touched at the last look, and a
    // scratch for the next.
    std::vector<const engine::RigidBody*> _queryLimbs;
    std::vector<engine::ColliderTouch> _limbsTouching;
    std::vector<engine::ColliderTouch> _touchedNow;
    std::vector<engine::Vec3> _limbsPreviuosPositions;
    std::vector<engine::Quat> _limbsPreviousRotations;
    std::vector<engine::Vec3> _limbsPositionsBefore;  // at the measure before the last
    std::vector<engine::Quat> _limbsRotationsBefore;
    float _spinStep = 0.0f;  // s between those two measures; 0: the limbs have nothing to hand over
    // Each limb's local pose at creation: the body is put back together from it.
    std::vector<engine::Vec3> _limbsStartPositions;
    std::vector<engine::Quat> _limbsStartRotations;
    int _rootLimbIndex = 0;
    std::vector<engine::SceneObject*> _leavesLimbs;
    std::vector<engine::Vec3> _leavesLimbsStartPosition;
    std::vector<engine::Quat> _leavesLimbsStartRotation;

    bool _detectCrash = false;
    bool _isRagdoll = false;
    PitchWindow _prevManualPitch;
    PitchWindow _prevStoppiePitch;
    engine::LayerMask _ignoreLayers;
    bool _isWaitingForRestRespawn = false;
    engine::RoutineHandle _restWait;
    // The root limb's position at the last ragdoll step, for its speed when it has no body.
    engine::Vec3 _rootPrevious{0.0f};
    float _rootSpeed = 0.0f;
    Cause _lastCause = Cause::None;
    int _crashCount = 0;

    Utilities::CallbackList<> _ragdollDelegate;
    Utilities::CallbackList<> _deRagdollDelegate;
    Utilities::CallbackToken _respawnStartToken;
    Utilities::CallbackToken _respawnCompleteToken;
};

}  // namespace Scripts::Crash
