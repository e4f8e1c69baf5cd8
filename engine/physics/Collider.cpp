/*
 * Keeps a collider's Bullet shape and its place in the physics world in step with the component's
 * life. Enabling builds the shape through CreateShape and registers the collider; disabling or
 * destroying undoes that, and a shape change does both in turn. Raycast works in or out of the
 * world: it moves the ray into the collider's frame, lets RaycastLocal test it and moves the hit
 * back.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/BulletBridge.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneObject.h"

namespace engine {

namespace {
// Ids are handed out in construction order; a process never runs out of 2^31 colliders.
int s_nextInstanceId = 1;
}  // namespace

Collider::Collider() : _instanceId(s_nextInstanceId++) {}

// A copy gets an id of its own and takes over the trigger flag and material, but not the shape or
// the place in the world.
Collider::Collider(const Collider& other)
    : Component(other), _instanceId(s_nextInstanceId++), _isTrigger(other._isTrigger), _material(other._material) {}

Collider::~Collider() = default;

const std::string& Collider::Name() const { return Object().Name(); }
const std::string& Collider::Tag() const { return Object().Tag(); }
bool Collider::CompareTag(const std::string& tag) const { return Object().CompareTag(tag); }

void Collider::SetTrigger(bool trigger) {
    if (_isTrigger == trigger) return;
    _isTrigger = trigger;
    ShapeChanged();
}

void Collider::SetMaterial(const PhysicMaterial& material) {
    _material = material;
    // A static object takes the new values in place, so no rebuild is needed.
    if (_staticObject) {
        auto* object = static_cast<btCollisionObject*>(_staticObject);
        object->setFriction(material.dynamicFriction);
        object->setRestitution(material.bounciness);
    }
}

void Collider::OnEnable() { AddToWorld(); }
void Collider::OnDisable() { RemoveFromWorld(); }
void Collider::OnDestroy() { RemoveFromWorld(); }

void Collider::AddToWorld() {
    if (_inWorld) return;
    _world = &PhysicsWorld::Of(GetRuntime());
    // An axis-aligned collider ignores its object's scale here and its rotation below.
    _shapeScale = AxisAligned() ? Vec3(1.0f) : GetTransform().LossyScale();
    _shape = CreateShape(_shapeScale);
    // A collider type without a shape of its own still stands in the world; it touches nothing.
    if (!_shape) _shape = std::make_unique<btEmptyShape>();
    _lastPosition = GetTransform().Position();
    _lastRotation = AxisAligned() ? Identity() : GetTransform().Rotation();
    _inWorld = true;
    _world->AddCollider(*this);
}

void Collider::RemoveFromWorld() {
    if (!_inWorld) return;
    // The world lets go first, since Bullet's collision objects point to their shape without
    // owning it.
    _world->RemoveCollider(*this);
    _inWorld = false;
    _shape.reset();
}

void Collider::ShapeChanged() {
    if (!_inWorld) return;
    RemoveFromWorld();
    AddToWorld();
}

bool Collider::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance) const {
    float length = glm::length(direction);
    // Written as a negation so that a NaN length is turned away along with zero.
    if (!(length > 0.0f)) return false;
    Vec3 unit = direction / length;
    btTransform frame;
    Vec3 scale;
    if (_inWorld) {
        frame = ColliderFrame(*this);
        // The scale the shape was built with, which need not be the transform's present one.
        scale = _shapeScale;
    } else {
        frame = ToBt(GetTransform().Position(), AxisAligned() ? Identity() : GetTransform().Rotation());
        scale = AxisAligned() ? Vec3(1.0f) : GetTransform().LossyScale();
    }
    if (!std::isfinite(maxDistance)) {
        // Reach just past the far side of the shape's box.
        btVector3 lo, hi;
        if (_shape) {
            _shape->getAabb(frame * btTransform(btQuaternion::getIdentity(), ToBt(_shapeOffset)), lo, hi);
        } else {
            lo = hi = frame.getOrigin();
        }
        float reach = 0.0f;
        for (int i = 0; i < 8; ++i) {
            // The three low bits of i pick the corner: i = 5 takes high x, low y and high z.
            btVector3 corner((i & 1) ? hi.x() : lo.x(), (i & 2) ? hi.y() : lo.y(), (i & 4) ? hi.z() : lo.z());
            reach = std::max(reach, (corner - ToBt(origin)).length());
        }
        maxDistance = reach + 1.0f;
    }
    btTransform inverse = frame.inverse();
    Vec3 localOrigin = FromBt(inverse * ToBt(origin));
    // A direction is only rotated, not translated. The frame carries no scale, so distances are
    // the same on both sides and hit.distance needs no conversion.
    Vec3 localDirection = FromBt(inverse.getBasis() * ToBt(unit));
    RaycastHit local;
    // On a miss the caller's hit stays untouched.
    if (!RaycastLocal(localOrigin, localDirection, maxDistance, scale, local)) return false;
    hit = local;
    hit.point = FromBt(frame * ToBt(local.point));
    hit.normal = glm::normalize(FromBt(frame.getBasis() * ToBt(local.normal)));
    hit.collider = const_cast<Collider*>(this);
    return true;
}

RigidBody* RaycastHit::Rigidbody() const { return collider ? collider->AttachedRigidBody() : nullptr; }

}  // namespace engine
