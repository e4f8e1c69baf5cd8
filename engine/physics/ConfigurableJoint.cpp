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

// Bullet's six-axis joint with what it lacks: limits that engage only near the limit, limits that
// give like springs, and drives with a force cap. Axes 0..2 linear, 3..5 angular, as Bullet's.
class JointConstraint : public btGeneric6DofSpring2Constraint {
public:
    JointConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB)
        : btGeneric6DofSpring2Constraint(a, b, frameA, frameB, RO_XYZ) {}
    JointConstraint(btRigidBody& b, const btTransform& frameB) : btGeneric6DofSpring2Constraint(b, frameB, RO_XYZ) {}

    // Negative: the limit is watched all the time (Bullet's way). Otherwise the limit's rows are
    // left out while the joint is further than this from both ends (m or radians).
    btScalar engageDistance[6] = {-1, -1, -1, -1, -1, -1};
    // A limit that is a spring: stiffness and damping past the limit, 0 stiffness for a hard stop.
    btScalar limitSpring[6] = {0, 0, 0, 0, 0, 0};
    btScalar limitDamper[6] = {0, 0, 0, 0, 0, 0};
    btScalar hardStopErp = 0.9f;
    // Set again when the limits change or the step length does.
    bool stopsDirty = true;
    btScalar stopsFps = 0;
    // The drive's force cap (N or N m).
    btScalar maxDriveForce[6] = {SIMD_INFINITY, SIMD_INFINITY, SIMD_INFINITY,
                                 SIMD_INFINITY, SIMD_INFINITY, SIMD_INFINITY};

    void getInfo1(btConstraintInfo1* info) override {
        btGeneric6DofSpring2Constraint::getInfo1(info);
        for (int i = 0; i < 6; ++i) {
            int& current = i < 3 ? m_linearLimits.m_currentLimit[i] : m_angularLimits[i - 3].m_currentLimit;
            if (current != 4) continue;
            // A spring limit acts only past the limit; a hard one from its engage distance on.
            btScalar reach = limitSpring[i] > 0 ? 0 : engageDistance[i];
            if (reach < 0) continue;
            btScalar position, low, high;
            if (i < 3) {
                position = m_linearLimits.m_currentLinearDiff[i];
                low = m_linearLimits.m_lowerLimit[i];
                high = m_linearLimits.m_upperLimit[i];
            } else {
                position = m_angularLimits[i - 3].m_currentPosition;
                low = m_angularLimits[i - 3].m_loLimit;
                high = m_angularLimits[i - 3].m_hiLimit;
            }
            if (position - low > reach && high - position > reach) {
                current = 0;
                info->m_numConstraintRows -= 2;
            }
        }
    }

    void getInfo2(btConstraintInfo2* info) override {
        // A spring k with damper c past the limit is a soft stop: it corrects the error at the
        // rate b = hk / (hk + c) and gives with the softness g = 1 / (h (hk + c)) for this step's
        // length h (Bullet's softness of a row is g times the row's effective mass, set below).
        const btScalar h = 1 / info->fps;
        for (int i = 0; i < 6 && (stopsDirty || stopsFps != info->fps); ++i) {
            const btScalar kc = h * limitSpring[i] + limitDamper[i];
            setParam(BT_CONSTRAINT_STOP_ERP, limitSpring[i] > 0 ? h * limitSpring[i] / kc : hardStopErp, i);
            if (limitSpring[i] > 0) setParam(BT_CONSTRAINT_STOP_CFM, 0, i);
        }
        stopsDirty = false;
        stopsFps = info->fps;
        btGeneric6DofSpring2Constraint::getInfo2(info);
        // Bullet's iteration over a soft row converges only while its softness stays below 1: a
        // spring softer than a step can hold acts as the softest one it can.
        auto soften = [&](int at, btScalar softness) {
            const btVector3 j1l(info->m_J1linearAxis[at], info->m_J1linearAxis[at + 1], info->m_J1linearAxis[at + 2]);
            const btVector3 j1a(info->m_J1angularAxis[at], info->m_J1angularAxis[at + 1], info->m_J1angularAxis[at + 2]);
            const btVector3 j2l(info->m_J2linearAxis[at], info->m_J2linearAxis[at + 1], info->m_J2linearAxis[at + 2]);
            const btVector3 j2a(info->m_J2angularAxis[at], info->m_J2angularAxis[at + 1], info->m_J2angularAxis[at + 2]);
            const btRigidBody& a = getRigidBodyA();
            const btRigidBody& b = getRigidBodyB();
            const btScalar inverse = j1l.length2() * a.getInvMass() + j1a.dot(a.getInvInertiaTensorWorld() * j1a) +
                                     j2l.length2() * b.getInvMass() + j2a.dot(b.getInvInertiaTensorWorld() * j2a);
            if (!(inverse > SIMD_EPSILON)) return;
            info->cfm[at] = btMin(softness / inverse, btScalar(0.95));
        };
        // The rows come per axis, angular axes first (x, y, z), then linear: the limit's rows, the
        // motor's, and last the spring's. The spring row's impulse bounds carry the drive's force.
        int row = 0;
        for (int n = 0; n < 6; ++n) {
            const int i = n < 3 ? n + 3 : n - 3;
            int limit;
            bool motor, spring;
            if (i >= 3) {
                const btRotationalLimitMotor2& m = m_angularLimits[i - 3];
                limit = m.m_currentLimit;
                motor = m.m_enableMotor;
                spring = m.m_enableSpring;
            } else {
                limit = m_linearLimits.m_currentLimit[i];
                motor = m_linearLimits.m_enableMotor[i];
                spring = m_linearLimits.m_enableSpring[i];
            }
            const int rows = (limit == 4 ? 2 : (limit != 0 ? 1 : 0)) + (motor ? 1 : 0) + (spring ? 1 : 0);
            if (limit == 4 && limitSpring[i] > 0) {
                const btScalar softness = 1 / (h * (h * limitSpring[i] + limitDamper[i]));
                soften(row * info->rowskip, softness);
                soften((row + 1) * info->rowskip, softness);
            }
            if (spring && maxDriveForce[i] < SIMD_INFINITY) {
                const int at = (row + rows - 1) * info->rowskip;
                const btScalar cap = maxDriveForce[i] * h;
                info->m_lowerLimit[at] = btMax(info->m_lowerLimit[at], -cap);
                info->m_upperLimit[at] = btMin(info->m_upperLimit[at], cap);
            }
            row += rows;
        }
    }
};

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
      _angularXLimitSpring(other._angularXLimitSpring),
      _angularYZLimitSpring(other._angularYZLimitSpring),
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

void ConfigurableJoint::SetAngularXLimitSpring(const SoftJointLimitSpring& spring) {
    _angularXLimitSpring = spring;
    ApplyLimits();
}

void ConfigurableJoint::SetAngularYZLimitSpring(const SoftJointLimitSpring& spring) {
    _angularYZLimitSpring = spring;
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
        _constraint = std::make_unique<JointConstraint>(*_connectedBody->_body, *_body->_body, frameB, frameA);
        _builtConnected = _connectedBody;
        _connectedBody->_joints.push_back(this);
    } else {
        if (_autoConfigureConnectedAnchor) _connectedAnchor = own.TransformPoint(_anchor);
        _constraint = std::make_unique<JointConstraint>(*_body->_body, frameA);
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
    // lets a swinging pendulum stretch by centimetres; correct most of it in one step instead
    // (the constraint sets that, and the softness of spring limits, for each step's length).
    _constraint->stopsDirty = true;
    for (int i = 0; i < 3; ++i) {
        switch (_linearMotion[i]) {
            case JointMotion::Locked: _constraint->setLimit(i, 0.0f, 0.0f); break;
            case JointMotion::Free: _constraint->setLimit(i, 1.0f, -1.0f); break;
            case JointMotion::Limited: _constraint->setLimit(i, -_linearLimit.limit, _linearLimit.limit); break;
        }
        _constraint->setBounce(i, _linearLimit.bounciness);
        _constraint->engageDistance[i] = _linearLimit.contactDistance > 0.0f ? _linearLimit.contactDistance : -1.0f;
        _constraint->limitSpring[i] = std::max(0.0f, _linearLimitSpring.spring);
        _constraint->limitDamper[i] = std::max(0.0f, _linearLimitSpring.damper);
    }
    const float low[3] = {_lowAngularXLimit.limit, -_angularYLimit.limit, -_angularZLimit.limit};
    const float high[3] = {_highAngularXLimit.limit, _angularYLimit.limit, _angularZLimit.limit};
    const float bounce[3] = {_lowAngularXLimit.bounciness, _angularYLimit.bounciness, _angularZLimit.bounciness};
    // The x limit engages at the nearer of its two ends' distances.
    const float contact[3] = {std::max(_lowAngularXLimit.contactDistance, _highAngularXLimit.contactDistance),
                              _angularYLimit.contactDistance, _angularZLimit.contactDistance};
    const SoftJointLimitSpring* springs[3] = {&_angularXLimitSpring, &_angularYZLimitSpring, &_angularYZLimitSpring};
    for (int i = 0; i < 3; ++i) {
        switch (_angularMotion[i]) {
            case JointMotion::Locked: _constraint->setLimit(kAngular + i, 0.0f, 0.0f); break;
            case JointMotion::Free: _constraint->setLimit(kAngular + i, 1.0f, -1.0f); break;
            case JointMotion::Limited:
                _constraint->setLimit(kAngular + i, low[i] * kDeg2Rad, high[i] * kDeg2Rad);
                break;
        }
        _constraint->setBounce(kAngular + i, bounce[i]);
        _constraint->engageDistance[kAngular + i] = contact[i] > 0.0f ? contact[i] * kDeg2Rad : -1.0f;
        _constraint->limitSpring[kAngular + i] = std::max(0.0f, springs[i]->spring);
        _constraint->limitDamper[kAngular + i] = std::max(0.0f, springs[i]->damper);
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
        _constraint->maxDriveForce[index] = d.maximumForce > 0.0f ? d.maximumForce : 0.0f;
    };
    for (int i = 0; i < 3; ++i) drive(i, _linearDrive[i], _targetPosition[i]);
    btVector3 euler(0, 0, 0);
    btGeneric6DofSpring2Constraint::matrixToEulerXYZ(btMatrix3x3(ToBt(_targetRotation)), euler);
    drive(kAngular + 0, _angularXDrive, euler.x());
    drive(kAngular + 1, _angularYZDrive, euler.y());
    drive(kAngular + 2, _angularYZDrive, euler.z());
}

}  // namespace engine
