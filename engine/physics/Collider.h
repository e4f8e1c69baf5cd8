#pragma once

#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/RaycastHit.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

class btCollisionShape;
class btTransform;

namespace engine {

class Collider;
class PhysicsWorld;
class RigidBody;

btTransform ColliderFrame(const Collider& collider);

// Base of every collider component. A collider on an object with a RigidBody, or on a descendant
// of one (the nearest body above wins), becomes part of that body's compound shape; a collider
// without a body is static. Enabling, disabling and destroying the component adds it to and takes
// it out of the world. The shape is built from the object's lossy scale when the collider enters
// the world; a later change of scale needs the collider to be disabled and enabled again.
class Collider : public Component {
public:
    Collider();
    Collider(const Collider& other);  // configuration only; the copy gets its own instance id
    ~Collider() override;

    // Unique per collider in the process, never reused.
    int InstanceId() const { return _instanceId; }
    const std::string& Name() const;
    const std::string& Tag() const;
    int Layer() const { return Object().Layer(); }
    bool CompareTag(const std::string& tag) const;

    // A trigger reports touches (ContactListener::OnTriggerBegin) but is never pushed by or pushes
    // anything.
    bool IsTrigger() const { return _isTrigger; }
    void SetTrigger(bool trigger);
    const PhysicMaterial& Material() const { return _material; }
    void SetMaterial(const PhysicMaterial& material);

    // The body this collider is part of, while it is in the world; null for a static collider.
    RigidBody* AttachedRigidBody() const { return _body; }
    bool InWorld() const { return _inWorld; }

    // Exact ray test against this collider alone (ignores layers and triggers).
    bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance) const;

    // Volume of the shape at the object's current scale (m^3); mass is shared out by it.
    virtual float Volume() const = 0;
    // Centre of the shape in the collider object's local space (unscaled).
    virtual Vec3 LocalCenter() const = 0;

    // The world steps it; the loop has nothing to call on it.
    uint8_t LoopHooks() const override { return 0; }

protected:
    // The shape in the world (null while the collider is out of it).
    const btCollisionShape* Shape() const { return _shape.get(); }
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The collision shape in the collider object's frame, with `scale` (the lossy scale) applied.
    virtual std::unique_ptr<btCollisionShape> CreateShape(const Vec3& scale) = 0;
    // Exact ray test in the collider object's frame: position and rotation removed, scale kept
    // (`scale` is the lossy scale the shape was built with). `direction` is unit length. Fills
    // point, normal, distance and, for triangle shapes, triangleIndex and barycentricCoordinate.
    virtual bool RaycastLocal(const Vec3& origin, const Vec3& direction, float maxDistance, const Vec3& scale,
                              RaycastHit& hit) const = 0;
    // Where the shape's own origin sits in the collider object's frame (scaled units).
    virtual Vec3 ShapeOffset(const Vec3& scale) const = 0;
    // Terrains keep their axes and size whatever the object's rotation and scale.
    virtual bool AxisAligned() const { return false; }
    // True when data the shape was built from changed behind the collider's back (a terrain's
    // heights edited in place); the world rebuilds such shapes before the next step. Only colliders
    // that say they can go stale are asked.
    virtual bool CanGoStale() const { return false; }
    virtual bool ShapeIsStale() const { return false; }
    // Call after a change of the shape's parameters: rebuilds it if the collider is in the world.
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    friend class RigidBody;
    friend btTransform ColliderFrame(const Collider& collider);

    void AddToWorld();
    void RemoveFromWorld();

    int _instanceId;
    bool _isTrigger = false;
    PhysicMaterial _material;

    // Runtime state, owned by the world while the collider is in it.
    bool _inWorld = false;
    PhysicsWorld* _world = nullptr;
    RigidBody* _body = nullptr;
    std::unique_ptr<btCollisionShape> _shape;
    void* _staticObject = nullptr;  // the world's record for a static collider
    void* _triggerObject = nullptr;  // the world's record for a trigger on a body
    Vec3 _shapeScale{1.0f};
    Vec3 _shapeOffset{0.0f};
    int _childIndex = -1;  // index in the body's compound shape (-1 for a trigger)
    // Static collider: the world pose last given to the world. On a body: the pose relative to
    // the body's object (metres, no scale).
    bool _poseDirty = false;  // static: its transform chain was written since the last step
    void* _layerLeaf = nullptr;  // static: its leaf in the world's tree of its layer
    int _leafLayer = -1;         // the layer that tree is for
    Vec3 _lastPosition{0.0f};
    Quat _lastRotation{1, 0, 0, 0};
    // Static: the frame casts test it in (see ColliderFrame), worked out once per placement; the
    // world forgets it whenever it places the collider.
    alignas(16) mutable unsigned char _castFrame[64];
    mutable bool _castFrameKnown = false;
    // On a body: the write stamp of the chain up to the body when the pose above was taken.
    uint64_t _chainVersion = UINT64_MAX;
    // On a body: the parts of its child frame in the compound that do not depend on the body's
    // centre of mass (see RigidBody::ChildTransform), and the pose and offset they came from.
    alignas(16) mutable unsigned char _childFrame[80];
    mutable Vec3 _childFramePosition{0.0f};
    mutable Quat _childFrameRotation{1, 0, 0, 0};
    mutable Vec3 _childFrameOffset{0.0f};
    mutable bool _childFrameKnown = false;
};

}  // namespace engine
