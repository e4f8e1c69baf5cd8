#pragma once

#include <limits>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

class btRigidBody;
class btCompoundShape;
class btTransform;

namespace engine {

class Collider;
class ConfigurableJoint;
class PhysicsWorld;
class SceneObject;

btTransform ColliderFrame(const Collider& collider);

// How AddForce and AddTorque treat their argument.
enum class ForceMode {
    Force,           // N (N m): acts over the coming step, scaled by the step length and 1 / mass
    Acceleration,    // m/s^2 (rad/s^2): as Force, without the mass
    Impulse,         // N s (N m s): changes the velocity at once by impulse / mass
    VelocityChange,  // m/s (rad/s): changes the velocity at once, mass ignored
};

// Axes the solver may not move the body along or about (bit flags).
enum class RigidBodyConstraints : unsigned {
    None = 0,
    FreezePositionX = 1 << 0,
    FreezePositionY = 1 << 1,
    FreezePositionZ = 1 << 2,
    FreezeRotationX = 1 << 3,
    FreezeRotationY = 1 << 4,
    FreezeRotationZ = 1 << 5,
};
constexpr RigidBodyConstraints operator|(RigidBodyConstraints a, RigidBodyConstraints b) {
    return static_cast<RigidBodyConstraints>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

// A rigid body on a scene object. Its colliders are those on its object and on descendants that
// have no body of their own; together they form one compound shape.
//
// Poses. The body's pose is its object's transform pose (position and rotation of the object's
// origin), whatever its centre of mass: the centre of mass is an offset inside the body, and the
// solver turns the body about it. After every step the world writes the pose to the transform; if
// scene code moved the transform since, the new pose is taken over before the next step (a
// teleport: velocities are kept).
//
// Velocities are those of the centre of mass, in world space; angular velocities in rad/s.
//
// Drag: after forces are applied and before integration, every step multiplies the velocity by
// 1 / (1 + drag * dt) and the angular velocity by 1 / (1 + angularDrag * dt).
//
// Layers: what a body collides with follows the layer of the body's own object (Bullet filters
// whole bodies); casts test every collider against its own object's layer. A trigger collider on
// a body moves with it but takes no part in its collisions or its mass: it only reports what it
// touches (its own object's layer decides what), never its own body.
//
// Sleep: a body sleeps only when allowed to (SetSleep); see there.
class RigidBody : public CopyableComponent<RigidBody> {
public:
    RigidBody();
    RigidBody(const RigidBody& other);  // configuration only
    ~RigidBody() override;

    float Mass() const { return _mass; }
    void SetMass(float kilograms);  // values <= 0 are raised to a small positive mass

    // Centre of mass along the object's own axes, in metres (the object's scale does not apply).
    // Set every step if need be; the transform stays where it is and the body turns about the new
    // point from then on. The velocity of the body's points is kept: the new centre gets the
    // velocity it had as a point of the moving body.
    Vec3 CenterOfMass() const { return _centerOfMass; }
    void SetCenterOfMass(const Vec3& local);
    // Back to the volume-weighted centre of the colliders.
    void ResetCenterOfMass();
    bool CenterOfMassIsAutomatic() const { return _automaticCenterOfMass; }
    Vec3 WorldCenterOfMass() const;

    // Principal moments about the centre of mass, along the object's axes (kg m^2). Computed from
    // the colliders (mass shared by volume, about their volume-weighted centre, products of inertia
    // left out) unless set. Moving the centre of mass later does not change it.
    Vec3 InertiaTensor() const;
    void SetInertiaTensor(const Vec3& moments);
    void ResetInertiaTensor();

    Vec3 Velocity() const;
    void SetVelocity(const Vec3& velocity);
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(const Vec3& radiansPerSecond);
    // Velocity of a world-space point moving with the body.
    Vec3 GetPointVelocity(const Vec3& worldPoint) const;
    // Same, the point given in the object's local space.
    Vec3 GetRelativePointVelocity(const Vec3& localPoint) const;

    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vec3& localForce, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vec3& force, const Vec3& worldPosition, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    // Drops the forces and torques added since the last step. They pile up while the world stands
    // still (manual stepping), and would all act in the first step it takes again.
    void ClearForces();
    void AddRelativeTorque(const Vec3& localTorque, ForceMode mode = ForceMode::Force);

    float Drag() const { return _drag; }
    void SetDrag(float perSecond);
    float AngularDrag() const { return _angularDrag; }
    void SetAngularDrag(float perSecond);
    bool UseGravity() const { return _useGravity; }
    void SetUseGravity(bool use);
    // The solver clamps the angular speed to this (rad/s).
    float MaxAngularVelocity() const { return _maxAngularVelocity; }
    void SetMaxAngularVelocity(float radiansPerSecond) { _maxAngularVelocity = radiansPerSecond; }
    RigidBodyConstraints Constraints() const { return _constraints; }
    void SetConstraints(RigidBodyConstraints constraints);

    // A kinematic body is moved by MovePosition / MoveRotation, and pushes dynamic bodies with the
    // velocity of that motion, or by its transform, which teleports it (no velocity; it still
    // separates what it lands in and reports the touches). Forces do not move it.
    bool IsKinematic() const { return _kinematic; }
    void SetKinematic(bool kinematic);
    // Kinematic moves: the body reaches this pose during the next step (with the matching velocity)
    // and the transform follows after it. On a dynamic body they teleport at the next step.
    void MovePosition(const Vec3& position);
    void MoveRotation(const Quat& rotation);

    // A body that only asks what it touches (a rider's limbs while they follow the animation): it
    // takes no part in the world's pairs, contacts and touch notifications, and pushes nothing, so
    // no broadphase leaf and no velocity of its moves is kept for it; PhysicsWorld::Touching tells
    // what it touches, and casts still hit it where it is. Switching back lets it meet the world
    // from its pose at the next step.
    bool TouchesByQuery() const { return _touchesByQuery; }
    void SetTouchesByQuery(bool byQuery);

    // Sleep, for a body that lies still for long stretches (a crashed rider). A dynamic body allowed
    // to sleep that has moved slower than `linear` m/s and turned slower than `angular` rad/s for
    // `seconds` of simulated time, together with every body joined to it or near it, falls asleep
    // with them: its velocities drop to zero and the step leaves it out (no gravity, no solving, no
    // contacts with static colliders or other sleepers, its transform left alone). A body that
    // moves near it, a kinematic body touching it, or a velocity, force or pose given to it wakes
    // it, and the bodies it sleeps with. Decided by the simulated state alone, so the same at any
    // frame rate. `seconds` infinite (the default): never sleeps. Kinematic bodies never sleep.
    struct Sleep {
        float linear = 0.0f;   // m/s
        float angular = 0.0f;  // rad/s
        float seconds = std::numeric_limits<float>::infinity();
    };
    const Sleep& SleepSettings() const { return _sleep; }
    void SetSleep(const Sleep& sleep);
    bool IsSleeping() const;
    void WakeUp();

    // Pose of the body (its object's origin) as the physics world has it.
    Vec3 Position() const;
    Quat Rotation() const;

    // The body's motion as plain data, to read and write whole (snapshots and respawns): the pose
    // of its object, its velocities and the kinematic switch. SetState teleports: the object's
    // transform and the world take the pose at once.
    struct State {
        Vec3 position{0.0f};
        Quat rotation{1, 0, 0, 0};
        Vec3 velocity{0.0f};         // m/s
        Vec3 angularVelocity{0.0f};  // rad/s
        bool isKinematic = false;
    };
    State GetState() const;
    void SetState(const State& state);

    const std::vector<Collider*>& Colliders() const { return _colliders; }
    bool InWorld() const { return _inWorld; }

    // The world steps it; the loop has nothing to call on it.
    uint8_t LoopHooks() const override { return 0; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    friend class Collider;
    friend class ConfigurableJoint;
    friend btTransform ColliderFrame(const Collider& collider);

    void AddToWorld();
    void RemoveFromWorld();
    void AttachCollider(Collider& collider);
    void DetachCollider(Collider& collider);
    void RebuildShape();
    // Puts the body's triggers where the body is now.
    void PlaceTriggers();
    void RemoveTriggerObjects();
    void UpdateMassProperties();
    // Fills the colliders' volumes and centres (_massVolumes, _massCentres); returns their total
    // volume and gives the centre of the shapes.
    float MassShares(Vec3& shapeCentre) const;
    // The automatic moments from what MassShares gave.
    void WorkOutInertia(float totalVolume, const Vec3& shapeCentre) const;
    // Bullet's activation state from the sleep settings and the kinematic switch.
    void ApplySleep();
    void ApplyCenterOfMass(const Vec3& previous);
    // Transform (or a pending move) -> body. The world's step works out every body's bounds itself,
    // so its own push leaves them (`boundsNow` false); a push between steps sets them for casts.
    // `poses`, when given, shares the world poses of links already worked out by the pushes of
    // other bodies in the same pass (a rider's limbs share most of their chain).
    void PushPose(bool boundsNow = true, WorldPoses* poses = nullptr);
    void PullPose();               // body -> transform
    // Bullet's transform of the centre-of-mass frame for an object pose.
    btTransform BodyTransform(const Vec3& position, const Quat& rotation) const;
    void RelativePose(const Collider& collider, Vec3& position, Quat& rotation) const;
    btTransform ChildTransform(const Collider& collider) const;
    // Pose of an object at or below this body's object in the body's frame, composed from the
    // local transforms between them (so a collider whose own chain did not change gets the very
    // same pose however the body moved), remembered in _poses.
    struct BodyPose {
        const SceneObject* object;
        Vec3 position;
        Quat rotation;
        Vec3 scale;
    };
    const BodyPose& PoseInBody(const SceneObject& object) const;

    float _mass = 1.0f;
    float _drag = 0.0f;
    float _angularDrag = 0.05f;
    bool _useGravity = true;
    bool _kinematic = false;
    bool _touchesByQuery = false;
    float _maxAngularVelocity = std::numeric_limits<float>::infinity();
    RigidBodyConstraints _constraints = RigidBodyConstraints::None;
    Sleep _sleep;
    Vec3 _centerOfMass{0.0f};
    bool _automaticCenterOfMass = true;
    mutable Vec3 _inertia{1.0f};
    bool _automaticInertia = true;
    mutable bool _inertiaPending = false;  // automatic moments not yet worked out for the shapes as they are

    // Runtime state.
    bool _inWorld = false;
    PhysicsWorld* _world = nullptr;
    std::unique_ptr<btRigidBody> _body;
    std::unique_ptr<btCompoundShape> _compound;
    std::vector<Collider*> _colliders;
    bool _hasTriggers = false;
    std::vector<ConfigurableJoint*> _joints;
    Vec3 _lastPosition{0.0f};
    Quat _lastRotation{1, 0, 0, 0};
    bool _hasMovePosition = false;
    // The velocities at the start of the world's last step, for the relative velocity of its
    // contacts; none while the body has not been through a step in the world.
    Vec3 _preStepVelocity{0.0f};
    Vec3 _preStepAngularVelocity{0.0f};
    bool _hasPreStepVelocity = false;
    bool _hasMoveRotation = false;
    Vec3 _movePosition{0.0f};
    Quat _moveRotation{1, 0, 0, 0};
    bool _movedThisStep = false;
    mutable std::vector<BodyPose> _poses;  // the objects' poses in the body's frame during one push
    // Each collider's volume and centre while the mass properties are worked out, kept between calls.
    mutable std::vector<float> _massVolumes;
    mutable std::vector<Vec3> _massCentres;
    // The body's world scale at the last push (the poses in its frame are scaled by it).
    Vec3 _pushedScale{std::numeric_limits<float>::quiet_NaN()};
    // Velocity and spin set before the body entered the world.
    Vec3 _pendingVelocity{0.0f};
    Vec3 _pendingAngularVelocity{0.0f};
};

}  // namespace engine
