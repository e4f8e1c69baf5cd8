#include "engine/physics/RigidBody.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/physics/BulletBridge.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneObject.h"

namespace engine {

namespace {
constexpr float kMinimumMass = 1e-7f;
constexpr float kMinimumInertia = 1e-9f;
}  // namespace

const RigidBody::BodyPose& RigidBody::PoseInBody(const SceneObject& object) const {
    for (const BodyPose& pose : _poses) {
        if (pose.object == &object) return pose;
    }
    const Transform& t = object.transform;
    BodyPose pose{&object, Vec3(0.0f), Identity(), Vec3(1.0f)};
    if (&object != &Object()) {
        // The operations of Transform's own getters, starting from the body's frame.
        const BodyPose up = PoseInBody(*object.Parent());
        pose.position = up.position + up.rotation * (up.scale * t.LocalPosition());
        pose.rotation = up.rotation * t.LocalRotation();
        pose.scale = up.scale * t.LocalScale();
    } else {
        pose.scale = GetTransform().LossyScale();
    }
    _poses.push_back(pose);
    return _poses.back();
}

RigidBody::RigidBody() = default;

RigidBody::RigidBody(const RigidBody& other)
    : CopyableComponent<RigidBody>(other),
      _mass(other._mass),
      _drag(other._drag),
      _angularDrag(other._angularDrag),
      _useGravity(other._useGravity),
      _kinematic(other._kinematic),
      _maxAngularVelocity(other._maxAngularVelocity),
      _constraints(other._constraints),
      _sleep(other._sleep),
      _centerOfMass(other._centerOfMass),
      _automaticCenterOfMass(other._automaticCenterOfMass),
      _inertia(other.InertiaTensor()),
      _automaticInertia(other._automaticInertia) {}

RigidBody::~RigidBody() = default;

void RigidBody::OnEnable() { AddToWorld(); }
void RigidBody::OnDisable() { RemoveFromWorld(); }

void RigidBody::OnDestroy() {
    RemoveFromWorld();
    // Colliders that outlive their body fall back to the next body up, or become static.
    for (Collider* collider : std::vector<Collider*>(_colliders)) {
        collider->RemoveFromWorld();
        if (collider->IsActiveAndEnabled()) collider->AddToWorld();
    }
    _colliders.clear();
}

btTransform RigidBody::BodyTransform(const Vec3& position, const Quat& rotation) const {
    return ToBt(position + rotation * _centerOfMass, rotation);
}

void RigidBody::RelativePose(const Collider& collider, Vec3& position, Quat& rotation) const {
    _poses.clear();
    const BodyPose& pose = PoseInBody(collider.Object());
    position = pose.position;
    rotation = pose.rotation;
}

btTransform RigidBody::ChildTransform(const Collider& collider) const {
    // Object frame -> centre-of-mass frame is a shift by -com; the shape's origin sits at the
    // collider's offset in its own frame. (The identity basis is the very matrix the identity
    // rotation turns into, without working it out.) That is
    //   (shift(-com) * pose) * shift(offset),
    // whose basis and all but the last two additions of its origin do not depend on the centre:
    // those are kept on the collider, worked out by the same operations, so a centre of mass that
    // moves every step costs two additions per child and gives the very same frame.
    struct Parts {
        btMatrix3x3 basis;    // (I * R) * I
        btVector3 turned;     // the offset turned by I * R
        btVector3 position;   // the pose's position through I
    };
    static_assert(sizeof(Parts) <= sizeof(collider._childFrame));
    auto& parts = *reinterpret_cast<Parts*>(collider._childFrame);
    const auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; };
    if (!collider._childFrameKnown || !same(collider._childFramePosition, collider._lastPosition) ||
        !same(collider._childFrameRotation, collider._lastRotation) ||
        !same(collider._childFrameOffset, collider._shapeOffset)) {
        const btTransform pose = ToBt(collider._lastPosition, collider._lastRotation);
        const btMatrix3x3& identity = btMatrix3x3::getIdentity();
        const btMatrix3x3 shifted = identity * pose.getBasis();
        parts.basis = shifted * identity;
        parts.turned = ToBt(collider._shapeOffset).dot3(shifted[0], shifted[1], shifted[2]);
        parts.position = pose.getOrigin().dot3(identity[0], identity[1], identity[2]);
        collider._childFramePosition = collider._lastPosition;
        collider._childFrameRotation = collider._lastRotation;
        collider._childFrameOffset = collider._shapeOffset;
        collider._childFrameKnown = true;
    }
    return btTransform(parts.basis, parts.turned + (parts.position + ToBt(-_centerOfMass)));
}

void RigidBody::AddToWorld() {
    if (_inWorld) return;
    _world = &PhysicsWorld::Of(GetRuntime());
    // Colliders below that entered the world before this body did (as static ones, or on a body
    // further up) move onto it.
    for (Collider* collider : Object().GetComponentsInChildren<Collider>()) {
        if (!collider->_inWorld || collider->_body == this) continue;
        if (collider->Object().GetComponentInParent<RigidBody>() != this) continue;
        collider->RemoveFromWorld();
        collider->AddToWorld();
    }
    // No tree over the children: a body has a couple of dozen at most, which a plain loop visits
    // faster than Bullet keeps a tree up to date as the centre of mass and the children move.
    _compound = std::make_unique<btCompoundShape>(false, static_cast<int>(_colliders.size()));
    btRigidBody::btRigidBodyConstructionInfo info(_mass, nullptr, _compound.get(), btVector3(1, 1, 1));
    info.m_linearDamping = 0.0f;   // drag is applied by the world, see the class comment
    info.m_angularDamping = 0.0f;
    info.m_friction = 0.6f;
    _body = std::make_unique<btRigidBody>(info);
    _body->setUserPointer(this);
    _body->setUserIndex(static_cast<int>(ObjectKind::Body));
    _body->setUserIndex2(_touchesByQuery ? kTouchesByQuery : 0);
    _inWorld = true;
    RebuildShape();  // also the mass properties
    const Transform& t = GetTransform();
    _lastPosition = t.Position();
    _lastRotation = t.Rotation();
    _body->setCenterOfMassTransform(BodyTransform(_lastPosition, _lastRotation));
    _body->setLinearVelocity(ToBt(_pendingVelocity));
    _body->setAngularVelocity(ToBt(_pendingAngularVelocity));
    SetConstraints(_constraints);
    SetKinematic(_kinematic);
    _world->AddBody(*this);
    SetUseGravity(_useGravity);  // adding to the world hands the body the world's gravity
}

void RigidBody::RemoveFromWorld() {
    if (!_inWorld) return;
    RemoveTriggerObjects();
    for (ConfigurableJoint* joint : std::vector<ConfigurableJoint*>(_joints)) joint->Unbuild();
    _joints.clear();
    _world->RemoveBody(*this);
    _pendingVelocity = Vec3(0.0f);
    _pendingAngularVelocity = Vec3(0.0f);
    _body.reset();
    _compound.reset();
    for (Collider* collider : _colliders) collider->_childIndex = -1;
    _inWorld = false;
    _hasMovePosition = _hasMoveRotation = false;
}

void RigidBody::AttachCollider(Collider& collider) {
    collider._body = this;
    RelativePose(collider, collider._lastPosition, collider._lastRotation);
    collider._chainVersion = UINT64_MAX;
    _colliders.push_back(&collider);
    if (_inWorld) RebuildShape();
}

void RigidBody::DetachCollider(Collider& collider) {
    std::erase(_colliders, &collider);
    collider._body = nullptr;
    collider._childIndex = -1;
    if (_inWorld) RebuildShape();
}

void RigidBody::RebuildShape() {
    while (_compound->getNumChildShapes() > 0) _compound->removeChildShapeByIndex(_compound->getNumChildShapes() - 1);
    RemoveTriggerObjects();
    for (Collider* collider : _colliders) {
        if (collider->IsTrigger()) {
            collider->_childIndex = -1;
            _hasTriggers = true;
            continue;
        }
        collider->_childIndex = _compound->getNumChildShapes();
        _compound->addChildShape(ChildTransform(*collider), collider->_shape.get());
    }
    UpdateMassProperties();
    if (_world && _world->_impl && _body->getBroadphaseHandle()) _world->GetImpl().world->updateSingleAabb(_body.get());
    if (!_hasTriggers || !_world || !_world->_impl) return;
    for (Collider* collider : _colliders) {
        if (!collider->IsTrigger()) continue;
        auto* object = new btCollisionObject();
        object->setCollisionShape(collider->_shape.get());
        object->setUserPointer(collider);
        object->setUserIndex(static_cast<int>(ObjectKind::BodyTrigger));
        object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        // Never touches its own body.
        object->setIgnoreCollisionCheck(_body.get(), true);
        object->setActivationState(ISLAND_SLEEPING);
        object->setIslandTag(-1);
        object->setCompanionId(-2);
        object->setHitFraction(1.0f);
        object->setWorldTransform(_body->getWorldTransform() * ChildTransform(*collider));
        collider->_triggerObject = object;
        _world->GetImpl().world->addCollisionObject(object, btBroadphaseProxy::SensorTrigger, btBroadphaseProxy::AllFilter);
    }
}

void RigidBody::RemoveTriggerObjects() {
    if (!_hasTriggers) return;
    for (Collider* collider : _colliders) {
        auto* object = static_cast<btCollisionObject*>(collider->_triggerObject);
        if (!object) continue;
        if (_world && _world->_impl) _world->GetImpl().world->removeCollisionObject(object);
        delete object;
        collider->_triggerObject = nullptr;
    }
    _hasTriggers = false;
}

void RigidBody::PlaceTriggers() {
    if (!_hasTriggers || !_body) return;
    for (Collider* collider : _colliders) {
        auto* object = static_cast<btCollisionObject*>(collider->_triggerObject);
        if (!object) continue;
        object->setWorldTransform(_body->getWorldTransform() * ChildTransform(*collider));
        _world->GetImpl().world->updateSingleAabb(object);
    }
}

float RigidBody::MassShares(Vec3& shapeCentre) const {
    // Shares of the mass by volume, centred on the volume-weighted centre of the shapes.
    float totalVolume = 0.0f;
    Vec3 weighted(0.0f), plain(0.0f);
    std::vector<float>& volumes = _massVolumes;
    std::vector<Vec3>& centres = _massCentres;
    volumes.clear();
    centres.clear();
    for (Collider* c : _colliders) {
        bool solid = !c->IsTrigger() && !c->_shape->isConcave() && c->_shape->getShapeType() != EMPTY_SHAPE_PROXYTYPE;
        float volume = solid ? std::max(0.0f, c->Volume()) : 0.0f;
        Vec3 centre = c->_lastPosition + c->_lastRotation * (c->LocalCenter() * c->_shapeScale);
        volumes.push_back(volume);
        centres.push_back(centre);
        totalVolume += volume;
        weighted += centre * volume;
        plain += centre;
    }
    shapeCentre = Vec3(0.0f);
    if (totalVolume > 0.0f) {
        shapeCentre = weighted / totalVolume;
    } else if (!_colliders.empty()) {
        shapeCentre = plain / static_cast<float>(_colliders.size());  // triggers count here only
    }
    return totalVolume;
}

void RigidBody::WorkOutInertia(float totalVolume, const Vec3& shapeCentre) const {
    const std::vector<float>& volumes = _massVolumes;
    const std::vector<Vec3>& centres = _massCentres;
    if (totalVolume <= 0.0f) {
        _inertia = Vec3(_mass / 6.0f);  // a unit cube of this mass
    } else {
        // Each shape's own tensor turned into the body's axes, moved to the shared centre by
        // the parallel-axis rule, summed; the diagonal is kept.
        glm::mat3 total(0.0f);
        for (size_t i = 0; i < _colliders.size(); ++i) {
            if (volumes[i] <= 0.0f) continue;
            float m = _mass * volumes[i] / totalVolume;
            btVector3 local;
            _colliders[i]->_shape->calculateLocalInertia(m, local);
            glm::mat3 r = glm::mat3_cast(_colliders[i]->_lastRotation);
            glm::mat3 own = r * glm::mat3(glm::vec3(local.x(), 0, 0), glm::vec3(0, local.y(), 0),
                                          glm::vec3(0, 0, local.z())) * glm::transpose(r);
            Vec3 d = centres[i] - shapeCentre;
            glm::mat3 shift = glm::mat3(glm::dot(d, d)) - glm::outerProduct(d, d);
            total += own + shift * m;
        }
        _inertia = Vec3(total[0][0], total[1][1], total[2][2]);
    }
    _inertia = glm::max(_inertia, Vec3(kMinimumInertia));
    _inertiaPending = false;
}

void RigidBody::UpdateMassProperties() {
    Vec3 shapeCentre;
    const float totalVolume = MassShares(shapeCentre);
    if (_automaticCenterOfMass && _centerOfMass != shapeCentre) {
        Vec3 previous = _centerOfMass;
        _centerOfMass = shapeCentre;
        ApplyCenterOfMass(previous);
    }
    if (_automaticInertia) {
        if (_kinematic && _body) {
            // Nothing turns a kinematic body, and its children may move every step (a rider's
            // limbs): its moments are worked out when they are asked for, or when it turns
            // dynamic (SetKinematic works the mass properties out again).
            _inertiaPending = true;
        } else {
            WorkOutInertia(totalVolume, shapeCentre);
        }
    }
    if (!_body) return;
    if (_kinematic) {
        _body->setMassProps(0.0f, btVector3(0, 0, 0));
        _body->setCollisionFlags((_body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                 btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
        _body->setMassProps(_mass, ToBt(_inertia));
    }
    _body->updateInertiaTensor();
}

void RigidBody::ApplyCenterOfMass(const Vec3& previous) {
    if (!_body) return;
    WakeUp();
    btTransform t = _body->getWorldTransform();
    btVector3 oldOrigin = t.getOrigin();
    btVector3 newOrigin = oldOrigin + t.getBasis() * ToBt(_centerOfMass - previous);
    // The new centre moves as the point of the body it now is: v + w x (c' - c).
    _body->setLinearVelocity(_body->getLinearVelocity() + _body->getAngularVelocity().cross(newOrigin - oldOrigin));
    t.setOrigin(newOrigin);
    _body->setWorldTransform(t);
    btTransform interpolation = _body->getInterpolationWorldTransform();
    interpolation.setOrigin(interpolation.getOrigin() + interpolation.getBasis() * ToBt(_centerOfMass - previous));
    _body->setInterpolationWorldTransform(interpolation);
    for (Collider* c : _colliders) {
        if (c->_childIndex >= 0) _compound->updateChildTransform(c->_childIndex, ChildTransform(*c), false);
    }
    if (_compound->getNumChildShapes() > 0) _compound->recalculateLocalAabb();
    if (_body->getBroadphaseHandle()) _world->GetImpl().world->updateSingleAabb(_body.get());
    PlaceTriggers();
    for (ConfigurableJoint* joint : _joints) joint->MarkDirty();
}

void RigidBody::PushPose(bool boundsNow, WorldPoses* poses) {
    if (!_body) return;
    _movedThisStep = false;
    // The body's own pose in one walk up its chain (or from the links the pass already knows).
    const Transform& t = GetTransform();
    const WorldPose world = poses ? poses->Of(t) : t.Pose();
    // Colliders on child objects that scene code moved relative to the body, each object's pose
    // in the body's frame worked out once. A chain nobody wrote since the last push (and a body
    // scale that stayed) gives the pose it gave then, so it is not worked out again.
    bool childMoved = false;
    _poses.clear();
    const Vec3 scale = world.scale;
    const bool rescaled = scale != _pushedScale;
    _pushedScale = scale;
    for (size_t i = 0; i < _colliders.size(); ++i) {
        Collider* c = _colliders[i];
        if (&c->Object() == &Object()) continue;
        const uint64_t version = c->GetTransform().HierarchyVersionBelow(GetTransform());
        if (!rescaled && version == c->_chainVersion) continue;
        c->_chainVersion = version;
        const BodyPose pose = PoseInBody(c->Object());
        const Vec3& p = pose.position;
        const Quat& q = pose.rotation;
        if (p == c->_lastPosition && q == c->_lastRotation) continue;
        c->_lastPosition = p;
        c->_lastRotation = q;
        if (c->_childIndex >= 0) _compound->updateChildTransform(c->_childIndex, ChildTransform(*c), false);
        childMoved = true;
    }
    if (childMoved) {
        WakeUp();
        _compound->recalculateLocalAabb();
        if (_automaticCenterOfMass || _automaticInertia) UpdateMassProperties();
    }

    Vec3 position = world.position;
    Quat rotation = world.rotation;
    bool moved = _hasMovePosition || _hasMoveRotation;
    if (_hasMovePosition) position = _movePosition;
    if (_hasMoveRotation) rotation = _moveRotation;
    _hasMovePosition = _hasMoveRotation = false;
    bool teleported = !moved && (position != _lastPosition || rotation != _lastRotation);
    if (!moved && !teleported) {
        if (childMoved && boundsNow) _world->GetImpl().world->updateSingleAabb(_body.get());
        PlaceTriggers();
        return;
    }
    WakeUp();
    btTransform target = BodyTransform(position, Normalize(rotation));
    if (_kinematic && moved) {
        // Only the current pose moves: Bullet derives the kinematic velocity from the pose it had
        // after the last step to this one, so what it pushes feels the motion. A transform that
        // scene code also set since (a respawn) is where the move starts from, not a sweep from
        // wherever the body stood before it.
        if (world.position != _lastPosition || world.rotation != _lastRotation) {
            const btTransform from = BodyTransform(world.position, Normalize(world.rotation));
            _body->setInterpolationWorldTransform(from);
            _lastPosition = world.position;
            _lastRotation = world.rotation;
        }
        _body->setWorldTransform(target);
        _movedThisStep = true;
    } else {
        // A teleport, also of a kinematic body (a respawn must not fling what it touches).
        if (_kinematic && _touchesByQuery) {
            // The riding limbs, every step: Bullet's teleport less its turn of the (empty) inertia
            // of a kinematic body, which nothing that only asks what it touches is solved with.
            // It is worked out again when the body stops asking.
            _body->setInterpolationLinearVelocity(_body->getLinearVelocity());
            _body->setInterpolationAngularVelocity(_body->getAngularVelocity());
            _body->setWorldTransform(target);
        } else {
            _body->setCenterOfMassTransform(target);
        }
        _body->setInterpolationWorldTransform(target);
    }
    if (!_kinematic) _body->updateInertiaTensor();
    if (boundsNow) _world->GetImpl().world->updateSingleAabb(_body.get());
    PlaceTriggers();
    if (!moved) {
        _lastPosition = position;
        _lastRotation = rotation;
    }
}

void RigidBody::PullPose() {
    if (!_body) return;
    if (_kinematic && !_movedThisStep) return;
    // Asleep, it has not moved since it was last written.
    if (!_kinematic && IsSleeping()) return;
    _movedThisStep = false;
    const btTransform& t = _body->getWorldTransform();
    Quat rotation = FromBt(t.getRotation());
    Vec3 position = FromBt(t.getOrigin()) - rotation * _centerOfMass;
    Transform& transform = GetTransform();
    transform.SetPositionAndRotation(position, rotation);
    // Read back what the transform holds (a parent chain rounds), so that only real moves by
    // scene code count as teleports.
    _lastPosition = transform.Position();
    _lastRotation = transform.Rotation();
    PlaceTriggers();
}

void RigidBody::SetMass(float kilograms) {
    _mass = std::max(kilograms, kMinimumMass);
    if (_body) UpdateMassProperties();
}

void RigidBody::SetCenterOfMass(const Vec3& local) {
    Vec3 previous = _centerOfMass;
    _centerOfMass = local;
    _automaticCenterOfMass = false;
    if (_body && previous != local) ApplyCenterOfMass(previous);
}

void RigidBody::ResetCenterOfMass() {
    _automaticCenterOfMass = true;
    if (_body) UpdateMassProperties();
}

Vec3 RigidBody::WorldCenterOfMass() const {
    if (_body) return FromBt(_body->getWorldTransform().getOrigin());
    return GetTransform().Position() + GetTransform().Rotation() * _centerOfMass;
}

Vec3 RigidBody::InertiaTensor() const {
    if (_inertiaPending) {
        Vec3 shapeCentre;
        const float totalVolume = MassShares(shapeCentre);
        WorkOutInertia(totalVolume, shapeCentre);
    }
    return _inertia;
}

void RigidBody::SetInertiaTensor(const Vec3& moments) {
    _inertia = glm::max(glm::abs(moments), Vec3(kMinimumInertia));
    _inertiaPending = false;
    _automaticInertia = false;
    if (_body) UpdateMassProperties();
}

void RigidBody::ResetInertiaTensor() {
    _automaticInertia = true;
    if (_body) UpdateMassProperties();
}

Vec3 RigidBody::Velocity() const { return _body ? FromBt(_body->getLinearVelocity()) : _pendingVelocity; }

void RigidBody::SetVelocity(const Vec3& velocity) {
    if (_body) {
        _body->setLinearVelocity(ToBt(velocity));
        WakeUp();
    } else {
        _pendingVelocity = velocity;
    }
}

Vec3 RigidBody::AngularVelocity() const {
    return _body ? FromBt(_body->getAngularVelocity()) : _pendingAngularVelocity;
}

void RigidBody::SetAngularVelocity(const Vec3& radiansPerSecond) {
    if (_body) {
        _body->setAngularVelocity(ToBt(radiansPerSecond));
        WakeUp();
    } else {
        _pendingAngularVelocity = radiansPerSecond;
    }
}

Vec3 RigidBody::GetPointVelocity(const Vec3& worldPoint) const {
    return Velocity() + glm::cross(AngularVelocity(), worldPoint - WorldCenterOfMass());
}

Vec3 RigidBody::GetRelativePointVelocity(const Vec3& localPoint) const {
    return GetPointVelocity(Position() + Rotation() * localPoint);
}

void RigidBody::AddForce(const Vec3& force, ForceMode mode) {
    if (!_body || _kinematic) return;
    WakeUp();
    btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force: _body->applyCentralForce(f); break;
        case ForceMode::Acceleration: _body->applyCentralForce(f * _mass); break;
        case ForceMode::Impulse: _body->applyCentralImpulse(f); break;
        case ForceMode::VelocityChange: _body->applyCentralImpulse(f * _mass); break;
    }
}

void RigidBody::ClearForces() {
    if (_body) _body->clearForces();
}

void RigidBody::AddRelativeForce(const Vec3& localForce, ForceMode mode) {
    AddForce(Rotation() * localForce, mode);
}

void RigidBody::AddForceAtPosition(const Vec3& force, const Vec3& worldPosition, ForceMode mode) {
    if (!_body || _kinematic) return;
    WakeUp();
    btVector3 f = ToBt(force);
    btVector3 arm = ToBt(worldPosition) - _body->getWorldTransform().getOrigin();
    switch (mode) {
        case ForceMode::Force: _body->applyForce(f, arm); break;
        case ForceMode::Acceleration: _body->applyForce(f * _mass, arm); break;
        case ForceMode::Impulse: _body->applyImpulse(f, arm); break;
        case ForceMode::VelocityChange: _body->applyImpulse(f * _mass, arm); break;
    }
}

void RigidBody::AddTorque(const Vec3& torque, ForceMode mode) {
    if (!_body || _kinematic) return;
    WakeUp();
    btVector3 t = ToBt(torque);
    // Mass-free modes scale by the world inertia tensor, R I R^T.
    const btMatrix3x3& r = _body->getWorldTransform().getBasis();
    auto inertiaTimes = [&](const btVector3& a) {
        btVector3 local = r.transpose() * a;
        return r * (local * ToBt(_inertia));
    };
    switch (mode) {
        case ForceMode::Force: _body->applyTorque(t); break;
        case ForceMode::Acceleration: _body->applyTorque(inertiaTimes(t)); break;
        case ForceMode::Impulse: _body->applyTorqueImpulse(t); break;
        case ForceMode::VelocityChange:
            _body->setAngularVelocity(_body->getAngularVelocity() + t * _body->getAngularFactor());
            break;
    }
}

void RigidBody::AddRelativeTorque(const Vec3& localTorque, ForceMode mode) {
    AddTorque(Rotation() * localTorque, mode);
}

void RigidBody::SetDrag(float perSecond) { _drag = std::max(0.0f, perSecond); }
void RigidBody::SetAngularDrag(float perSecond) { _angularDrag = std::max(0.0f, perSecond); }

void RigidBody::SetUseGravity(bool use) {
    _useGravity = use;
    if (!_body) return;
    int flags = _body->getFlags();
    if (use) {
        _body->setFlags(flags & ~BT_DISABLE_WORLD_GRAVITY);
        if (_world) _body->setGravity(ToBt(_world->Gravity()));
    } else {
        _body->setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
        _body->setGravity(btVector3(0, 0, 0));
    }
}

void RigidBody::SetConstraints(RigidBodyConstraints constraints) {
    _constraints = constraints;
    if (!_body) return;
    auto has = [&](RigidBodyConstraints c) { return (static_cast<unsigned>(constraints) & static_cast<unsigned>(c)) != 0; };
    _body->setLinearFactor(btVector3(has(RigidBodyConstraints::FreezePositionX) ? 0.0f : 1.0f,
                                     has(RigidBodyConstraints::FreezePositionY) ? 0.0f : 1.0f,
                                     has(RigidBodyConstraints::FreezePositionZ) ? 0.0f : 1.0f));
    _body->setAngularFactor(btVector3(has(RigidBodyConstraints::FreezeRotationX) ? 0.0f : 1.0f,
                                      has(RigidBodyConstraints::FreezeRotationY) ? 0.0f : 1.0f,
                                      has(RigidBodyConstraints::FreezeRotationZ) ? 0.0f : 1.0f));
}

void RigidBody::SetKinematic(bool kinematic) {
    bool changed = _kinematic != kinematic;
    _kinematic = kinematic;
    if (!_body) return;
    bool inWorld = _body->getBroadphaseHandle() != nullptr;
    if (inWorld && changed) _world->GetImpl().world->removeRigidBody(_body.get());
    if (kinematic) {
        _body->setCollisionFlags(_body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT |
                                 btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    } else {
        _body->setCollisionFlags((_body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                                                 btCollisionObject::CF_STATIC_OBJECT)) |
                                 btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    }
    UpdateMassProperties();
    // A kinematic body starts from rest where it is.
    _body->setInterpolationWorldTransform(_body->getWorldTransform());
    ApplySleep();
    if (inWorld && changed) {
        _world->GetImpl().world->addRigidBody(_body.get());
        SetUseGravity(_useGravity);
    }
}

void RigidBody::SetSleep(const Sleep& sleep) {
    _sleep = sleep;
    ApplySleep();
}

void RigidBody::ApplySleep() {
    if (!_body) return;
    if (_kinematic || !(_sleep.seconds < std::numeric_limits<float>::infinity())) {
        _body->forceActivationState(DISABLE_DEACTIVATION);
        return;
    }
    _body->setSleepingThresholds(_sleep.linear, _sleep.angular);
    if (_body->getActivationState() == DISABLE_DEACTIVATION) {
        _body->forceActivationState(ACTIVE_TAG);
        _body->setDeactivationTime(0.0f);
    }
}

bool RigidBody::IsSleeping() const { return _body && _body->getActivationState() == ISLAND_SLEEPING; }

void RigidBody::WakeUp() {
    if (_body) _body->activate();
}

void RigidBody::SetTouchesByQuery(bool byQuery) {
    if (_touchesByQuery == byQuery) return;
    _touchesByQuery = byQuery;
    if (!_body) return;
    _body->setUserIndex2(byQuery ? kTouchesByQuery : 0);
    // Teleports skip the inertia while it asks (see PushPose).
    if (!byQuery) _body->updateInertiaTensor();
    // Its pairs go now (it keeps none while it asks by query), or are found anew from where it is.
    if (_body->getBroadphaseHandle()) _world->GetImpl().world->refreshBroadphaseProxy(_body.get());
}

void RigidBody::MovePosition(const Vec3& position) {
    _movePosition = position;
    _hasMovePosition = true;
}

void RigidBody::MoveRotation(const Quat& rotation) {
    _moveRotation = rotation;
    _hasMoveRotation = true;
}

Vec3 RigidBody::Position() const {
    if (!_body) return GetTransform().Position();
    const btTransform& t = _body->getWorldTransform();
    return FromBt(t.getOrigin()) - FromBt(t.getRotation()) * _centerOfMass;
}

Quat RigidBody::Rotation() const {
    if (!_body) return GetTransform().Rotation();
    return FromBt(_body->getWorldTransform().getRotation());
}

RigidBody::State RigidBody::GetState() const {
    return {Position(), Rotation(), Velocity(), AngularVelocity(), _kinematic};
}

void RigidBody::SetState(const State& state) {
    if (state.isKinematic != _kinematic) SetKinematic(state.isKinematic);
    GetTransform().SetPositionAndRotation(state.position, state.rotation);
    // The world takes the pose now, not at its next step, so what reads the body before that
    // step (the wheels' casts) sees where it was put.
    PushPose();
    SetVelocity(state.velocity);
    SetAngularVelocity(state.angularVelocity);
}

}  // namespace engine
