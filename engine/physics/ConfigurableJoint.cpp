#include "engine/physics/ConfigurableJoint.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/BulletBridge.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneObject.h"

namespace engine {

namespace {
constexpr int kAngular = 3;  // Bullet numbers the axes 0..2 linear, 3..5 angular

// Levels up from `from` to the first ancestor that also holds `to`, then child indices down.
bool PathBetween(const SceneObject& from, const SceneObject& to, int& up, std::vector<int>& down) {
    up = 0;
    const SceneObject* common = &from;
    while (common && !(common == &to || to.IsChildOf(*common))) {
        common = common->Parent();
        ++up;
    }
    if (!common) return false;
    down.clear();
    for (const SceneObject* o = &to; o != common; o = o->Parent()) {
        const auto& siblings = o->Parent()->Children();
        down.push_back(static_cast<int>(std::find(siblings.begin(), siblings.end(), o) - siblings.begin()));
    }
    std::reverse(down.begin(), down.end());
    return true;
}
}  // namespace

ConfigurableJoint::ConfigurableJoint() = default;

ConfigurableJoint::ConfigurableJoint(const ConfigurableJoint& other)
    : CopyableComponent<ConfigurableJoint>(other),
      _connectedBody(other._connectedBody),
      _anchor(other._anchor),
      _connectedAnchor(other._connectedAnchor),
      _autoConfigureConnectedAnchor(other._autoConfigureConnectedAnchor),
      _axis(other._axis),
      _secondaryAxis(other._secondaryAxis),
      _linearLimit(other._linearLimit),
      _linearLimitSpring(other._linearLimitSpring),
      _lowAngularXLimit(other._lowAngularXLimit),
      _highAngularXLimit(other._highAngularXLimit),
      _angularYLimit(other._angularYLimit),
      _angularZLimit(other._angularZLimit),
      _angularXDrive(other._angularXDrive),
      _angularYZDrive(other._angularYZDrive),
      _targetPosition(other._targetPosition),
      _targetRotation(other._targetRotation),
      _enableCollision(other._enableCollision),
      _solverIterations(other._solverIterations) {
    for (int i = 0; i < 3; ++i) {
        _linearMotion[i] = other._linearMotion[i];
        _angularMotion[i] = other._angularMotion[i];
        _linearDrive[i] = other._linearDrive[i];
    }
    // A body inside the template's own hierarchy is found again in the copy by its place.
    if (_connectedBody && !other.IsDestroyed()) {
        const SceneObject& from = other.Object();
        const SceneObject& to = _connectedBody->Object();
        SceneObject* root = const_cast<SceneObject&>(from).Root();
        if ((&to == root || to.IsChildOf(*root)) && !PathBetween(from, to, _copyUp, _copyDown)) _copyUp = -1;
    }
}

ConfigurableJoint::~ConfigurableJoint() = default;

void ConfigurableJoint::OnCreate() {
    if (_copyUp < 0) return;
    SceneObject* o = &Object();
    for (int i = 0; i < _copyUp && o; ++i) o = o->Parent();
    for (size_t i = 0; o && i < _copyDown.size(); ++i) {
        int index = _copyDown[i];
        o = index >= 0 && index < static_cast<int>(o->Children().size()) ? o->Children()[index] : nullptr;
    }
    if (o) {
        if (RigidBody* body = o->GetComponent<RigidBody>()) _connectedBody = body;
    }
    _copyUp = -1;
    _copyDown.clear();
}

void ConfigurableJoint::OnEnable() {
    _world = &PhysicsWorld::Of(GetRuntime());
    _world->AddJoint(*this);
    _registered = true;
    _dirty = true;
}

void ConfigurableJoint::OnDisable() {
    Unbuild();
    if (_registered) _world->RemoveJoint(*this);
    _registered = false;
}

void ConfigurableJoint::OnDestroy() { OnDisable(); }

void ConfigurableJoint::SetConnectedBody(RigidBody* body) {
    _connectedBody = body;
    MarkDirty();
}

void ConfigurableJoint::SetAnchor(const Vec3& local) {
    _anchor = local;
    MarkDirty();
}

void ConfigurableJoint::SetConnectedAnchor(const Vec3& anchor) {
    _connectedAnchor = anchor;
    MarkDirty();
}

void ConfigurableJoint::SetAutoConfigureConnectedAnchor(bool automatic) {
    _autoConfigureConnectedAnchor = automatic;
    MarkDirty();
}

void ConfigurableJoint::SetAxis(const Vec3& axis) {
    _axis = axis;
    MarkDirty();
}

void ConfigurableJoint::SetSecondaryAxis(const Vec3& axis) {
    _secondaryAxis = axis;
    MarkDirty();
}

void ConfigurableJoint::SetLinearMotion(int axis, JointMotion motion) {
    _linearMotion[Axis3(axis)] = motion;
    ApplyLimits();
}

void ConfigurableJoint::SetAngularMotion(int axis, JointMotion motion) {
    _angularMotion[Axis3(axis)] = motion;
    ApplyLimits();
}

void ConfigurableJoint::SetLinearLimit(const SoftJointLimit& limit) {
    _linearLimit = limit;
    ApplyLimits();
}

void ConfigurableJoint::SetLinearLimitSpring(const SoftJointLimitSpring& spring) {
    _linearLimitSpring = spring;
    ApplyLimits();
}

void ConfigurableJoint::SetLowAngularXLimit(const SoftJointLimit& limit) {
    _lowAngularXLimit = limit;
    ApplyLimits();
}

void ConfigurableJoint::SetHighAngularXLimit(const SoftJointLimit& limit) {
    _highAngularXLimit = limit;
    ApplyLimits();
}

void ConfigurableJoint::SetAngularYLimit(const SoftJointLimit& limit) {
    _angularYLimit = limit;
    ApplyLimits();
}

void ConfigurableJoint::SetAngularZLimit(const SoftJointLimit& limit) {
    _angularZLimit = limit;
    ApplyLimits();
}

void ConfigurableJoint::SetLinearDrive(int axis, const JointDrive& drive) {
    _linearDrive[Axis3(axis)] = drive;
    ApplyDrives();
}

void ConfigurableJoint::SetAngularXDrive(const JointDrive& drive) {
    _angularXDrive = drive;
    ApplyDrives();
}

void ConfigurableJoint::SetAngularYZDrive(const JointDrive& drive) {
    _angularYZDrive = drive;
    ApplyDrives();
}

void ConfigurableJoint::SetTargetPosition(const Vec3& position) {
    _targetPosition = position;
    ApplyDrives();
}

void ConfigurableJoint::SetTargetRotation(const Quat& rotation) {
    _targetRotation = rotation;
    ApplyDrives();
}

void ConfigurableJoint::SetEnableCollision(bool enable) {
    _enableCollision = enable;
    MarkDirty();
}

void ConfigurableJoint::MarkDirty() { _dirty = true; }

Quat ConfigurableJoint::JointFrameRotation() const {
    Vec3 x = Normalized(_axis);
    if (x == Vec3(0.0f)) x = kRight;
    Vec3 z = Normalized(glm::cross(x, _secondaryAxis));
    if (z == Vec3(0.0f)) z = Normalized(glm::cross(x, std::abs(x.y) < 0.9f ? kUp : kForward));
    Vec3 y = glm::cross(z, x);
    return glm::quat_cast(glm::mat3(x, y, z));
}

bool ConfigurableJoint::Build() {
    Unbuild();
    _dirty = false;
    _body = Object().GetComponent<RigidBody>();
    if (!_body || !_body->_body || !_body->_body->getBroadphaseHandle()) return false;
    if (_connectedBody && (!_connectedBody->_body || !_connectedBody->_body->getBroadphaseHandle())) return false;

    // The joint frame in the world, from this object's pose.
    const Transform& own = GetTransform();
    Quat frameRotation = own.Rotation() * JointFrameRotation();
    btTransform world = ToBt(own.TransformPoint(_anchor), frameRotation);
    btTransform bodyA = _body->BodyTransform(own.Position(), own.Rotation());
    btTransform frameA = bodyA.inverse() * world;
    if (_connectedBody) {
        const Transform& other = _connectedBody->GetTransform();
        if (_autoConfigureConnectedAnchor) {
            _connectedAnchor = other.InverseTransformPoint(own.TransformPoint(_anchor));
        } else {
            world.setOrigin(ToBt(other.TransformPoint(_connectedAnchor)));
        }
        btTransform bodyB = _connectedBody->BodyTransform(other.Position(), other.Rotation());
        btTransform frameB = bodyB.inverse() * world;
        // The connected side is Bullet's body A, this body B, as in the world case below: the
        // joint's coordinates are then always this body's frame relative to the connected one.
        _constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*_connectedBody->_body, *_body->_body, frameB,
                                                                      frameA, RO_XYZ);
        _builtConnected = _connectedBody;
        _connectedBody->_joints.push_back(this);
    } else {
        if (_autoConfigureConnectedAnchor) _connectedAnchor = own.TransformPoint(_anchor);
        _constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*_body->_body, frameA, RO_XYZ);
        _builtConnected = nullptr;
    }
    _body->_joints.push_back(this);
    // A joint whose bodies differ a lot in inertia (a small body on a long arm) converges slowly;
    // the solver runs at least this many passes in a step that has a joint.
    _constraint->setOverrideNumSolverIterations(_solverIterations);
    ApplyLimits();
    ApplyDrives();
    _world->GetImpl().world->addConstraint(_constraint.get(), !_enableCollision);
    return true;
}

void ConfigurableJoint::Unbuild() {
    if (!_constraint) return;
    _world->GetImpl().world->removeConstraint(_constraint.get());
    if (_body) std::erase(_body->_joints, this);
    if (_builtConnected) std::erase(_builtConnected->_joints, this);
    _constraint.reset();
    _builtConnected = nullptr;
    _dirty = true;
}

void ConfigurableJoint::ApplyLimits() {
    if (!_constraint) return;
    // Bullet corrects a locked or limited axis by a fifth of its error per step by default, which
    // lets a swinging pendulum stretch by centimetres; correct most of it in one step instead.
    for (int i = 0; i < 6; ++i) _constraint->setParam(BT_CONSTRAINT_STOP_ERP, 0.9f, i);
    for (int i = 0; i < 3; ++i) {
        switch (_linearMotion[i]) {
            case JointMotion::Locked: _constraint->setLimit(i, 0.0f, 0.0f); break;
            case JointMotion::Free: _constraint->setLimit(i, 1.0f, -1.0f); break;
            case JointMotion::Limited: _constraint->setLimit(i, -_linearLimit.limit, _linearLimit.limit); break;
        }
        _constraint->setBounce(i, _linearLimit.bounciness);
    }
    const float low[3] = {_lowAngularXLimit.limit, -_angularYLimit.limit, -_angularZLimit.limit};
    const float high[3] = {_highAngularXLimit.limit, _angularYLimit.limit, _angularZLimit.limit};
    const float bounce[3] = {_lowAngularXLimit.bounciness, _angularYLimit.bounciness, _angularZLimit.bounciness};
    for (int i = 0; i < 3; ++i) {
        switch (_angularMotion[i]) {
            case JointMotion::Locked: _constraint->setLimit(kAngular + i, 0.0f, 0.0f); break;
            case JointMotion::Free: _constraint->setLimit(kAngular + i, 1.0f, -1.0f); break;
            case JointMotion::Limited:
                _constraint->setLimit(kAngular + i, low[i] * kDeg2Rad, high[i] * kDeg2Rad);
                break;
        }
        _constraint->setBounce(kAngular + i, bounce[i]);
    }
}

void ConfigurableJoint::ApplyDrives() {
    if (!_constraint) return;
    auto drive = [&](int index, const JointDrive& d, float target) {
        bool on = d.positionSpring > 0.0f || d.positionDamper > 0.0f;
        _constraint->enableSpring(index, on);
        if (!on) return;
        _constraint->setStiffness(index, d.positionSpring);
        _constraint->setDamping(index, d.positionDamper);
        _constraint->setEquilibriumPoint(index, target);
    };
    for (int i = 0; i < 3; ++i) drive(i, _linearDrive[i], _targetPosition[i]);
    btVector3 euler(0, 0, 0);
    btGeneric6DofSpring2Constraint::matrixToEulerXYZ(btMatrix3x3(ToBt(_targetRotation)), euler);
    drive(kAngular + 0, _angularXDrive, euler.x());
    drive(kAngular + 1, _angularYZDrive, euler.y());
    drive(kAngular + 2, _angularYZDrive, euler.z());
}

}  // namespace engine
