#pragma once

#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/JointSettings.h"
#include "engine/scene/Component.h"

namespace engine {

class JointConstraint;

class PhysicsWorld;
class RigidBody;

// A six-axis joint between the body on this object and a connected body (or the world when there
// is none). The joint frame sits at `Anchor` in this object's local space with its x axis along
// `Axis` and its y axis along `SecondaryAxis` (made orthogonal); on the connected side it sits at
// `ConnectedAnchor` in the connected object's space (or world space), worked out from the current
// poses when the joint is built unless auto-configuration is switched off.
//
// Each linear and angular axis of that frame is Locked, Limited or Free. Limited linear axes share
// `LinearLimit` (the distance either side of the anchor); angular x uses LowAngularXLimit ..
// HighAngularXLimit, y and z use +-AngularYLimit and +-AngularZLimit (degrees). Drives pull the
// joint towards TargetPosition (in the joint frame) and TargetRotation.
//
// A limit spring makes a limit soft: past it the joint is pulled back by spring and damper instead
// of being stopped. A drive's maximum force caps what its spring and damper pull with. A limit's
// contact distance says how near the limit the solver starts to watch it (see SoftJointLimit).
//
// Changing the connected body, the anchors or the axes rebuilds the joint at the next step; limits,
// drives and targets take effect at once. A copied joint whose connected body lies in the copied
// hierarchy connects to the copy of that body.
class ConfigurableJoint : public CopyableComponent<ConfigurableJoint> {
public:
    ConfigurableJoint();
    ConfigurableJoint(const ConfigurableJoint& other);
    ~ConfigurableJoint() override;

    // The world builds and steps the joint; it has no per-step or per-frame work of its own.
    uint8_t LoopHooks() const override { return 0; }

    RigidBody* ConnectedBody() const { return _connectedBody; }
    void SetConnectedBody(RigidBody* body);

    const Vec3& Anchor() const { return _anchor; }
    void SetAnchor(const Vec3& local);
    const Vec3& ConnectedAnchor() const { return _connectedAnchor; }
    void SetConnectedAnchor(const Vec3& anchor);
    bool AutoConfigureConnectedAnchor() const { return _autoConfigureConnectedAnchor; }
    void SetAutoConfigureConnectedAnchor(bool automatic);
    // Builds the joint afresh at the next step from the two bodies' poses then: the joint frames
    // (and, when it configures itself, the connected anchor) are taken again, so the joint holds
    // the pose it is in as its centre.
    void Reanchor() { MarkDirty(); }
    const Vec3& Axis() const { return _axis; }
    void SetAxis(const Vec3& axis);
    const Vec3& SecondaryAxis() const { return _secondaryAxis; }
    void SetSecondaryAxis(const Vec3& axis);

    // axis 0, 1, 2 = x, y, z of the joint frame.
    JointMotion LinearMotion(int axis) const { return _linearMotion[Axis3(axis)]; }
    void SetLinearMotion(int axis, JointMotion motion);
    JointMotion AngularMotion(int axis) const { return _angularMotion[Axis3(axis)]; }
    void SetAngularMotion(int axis, JointMotion motion);
    JointMotion XMotion() const { return _linearMotion[0]; }
    JointMotion YMotion() const { return _linearMotion[1]; }
    JointMotion ZMotion() const { return _linearMotion[2]; }
    JointMotion AngularXMotion() const { return _angularMotion[0]; }
    JointMotion AngularYMotion() const { return _angularMotion[1]; }
    JointMotion AngularZMotion() const { return _angularMotion[2]; }

    const SoftJointLimit& LinearLimit() const { return _linearLimit; }
    void SetLinearLimit(const SoftJointLimit& limit);
    const SoftJointLimitSpring& LinearLimitSpring() const { return _linearLimitSpring; }
    void SetLinearLimitSpring(const SoftJointLimitSpring& spring);
    // Springs of the angular limits: x, and y and z together.
    const SoftJointLimitSpring& AngularXLimitSpring() const { return _angularXLimitSpring; }
    void SetAngularXLimitSpring(const SoftJointLimitSpring& spring);
    const SoftJointLimitSpring& AngularYZLimitSpring() const { return _angularYZLimitSpring; }
    void SetAngularYZLimitSpring(const SoftJointLimitSpring& spring);
    const SoftJointLimit& LowAngularXLimit() const { return _lowAngularXLimit; }
    void SetLowAngularXLimit(const SoftJointLimit& limit);
    const SoftJointLimit& HighAngularXLimit() const { return _highAngularXLimit; }
    void SetHighAngularXLimit(const SoftJointLimit& limit);
    const SoftJointLimit& AngularYLimit() const { return _angularYLimit; }
    void SetAngularYLimit(const SoftJointLimit& limit);
    const SoftJointLimit& AngularZLimit() const { return _angularZLimit; }
    void SetAngularZLimit(const SoftJointLimit& limit);

    // Drives along and about the joint frame's axes (angular y and z share AngularYZDrive).
    const JointDrive& XDrive() const { return _linearDrive[0]; }
    const JointDrive& YDrive() const { return _linearDrive[1]; }
    const JointDrive& ZDrive() const { return _linearDrive[2]; }
    void SetXDrive(const JointDrive& drive) { SetLinearDrive(0, drive); }
    void SetYDrive(const JointDrive& drive) { SetLinearDrive(1, drive); }
    void SetZDrive(const JointDrive& drive) { SetLinearDrive(2, drive); }
    const JointDrive& AngularXDrive() const { return _angularXDrive; }
    void SetAngularXDrive(const JointDrive& drive);
    const JointDrive& AngularYZDrive() const { return _angularYZDrive; }
    void SetAngularYZDrive(const JointDrive& drive);
    const Vec3& TargetPosition() const { return _targetPosition; }
    void SetTargetPosition(const Vec3& position);
    const Quat& TargetRotation() const { return _targetRotation; }
    void SetTargetRotation(const Quat& rotation);

    // Whether the two joined bodies collide with each other.
    // Solver passes a step runs while this joint exists (40 unless set; takes effect when the
    // joint is next built). Stiff chains of unequal bodies need many; a soft spring rig few.
    int SolverIterations() const { return _solverIterations; }
    void SetSolverIterations(int iterations) { _solverIterations = iterations < 1 ? 1 : iterations; }
    bool EnableCollision() const { return _enableCollision; }
    void SetEnableCollision(bool enable);

    bool IsBuilt() const { return _constraint != nullptr; }

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    friend class RigidBody;

    static int Axis3(int axis) { return axis < 0 ? 0 : (axis > 2 ? 2 : axis); }
    void SetLinearDrive(int axis, const JointDrive& drive);
    void MarkDirty();
    // Builds the constraint when both sides are in the world; returns whether it exists.
    bool Build();
    void Unbuild();
    void ApplyLimits();
    void ApplyDrives();
    Quat JointFrameRotation() const;

    RigidBody* _connectedBody = nullptr;
    Vec3 _anchor{0.0f};
    Vec3 _connectedAnchor{0.0f};
    bool _autoConfigureConnectedAnchor = true;
    Vec3 _axis{1, 0, 0};
    Vec3 _secondaryAxis{0, 1, 0};
    JointMotion _linearMotion[3] = {JointMotion::Free, JointMotion::Free, JointMotion::Free};
    JointMotion _angularMotion[3] = {JointMotion::Free, JointMotion::Free, JointMotion::Free};
    SoftJointLimit _linearLimit;
    SoftJointLimitSpring _linearLimitSpring;
    SoftJointLimitSpring _angularXLimitSpring;
    SoftJointLimitSpring _angularYZLimitSpring;
    SoftJointLimit _lowAngularXLimit;
    SoftJointLimit _highAngularXLimit;
    SoftJointLimit _angularYLimit;
    SoftJointLimit _angularZLimit;
    JointDrive _linearDrive[3];
    JointDrive _angularXDrive;
    JointDrive _angularYZDrive;
    Vec3 _targetPosition{0.0f};
    Quat _targetRotation{1, 0, 0, 0};
    bool _enableCollision = false;
    int _solverIterations = 40;

    // A copy remembers where its template's connected body sat relative to the joint: levels up,
    // then child indices down.
    int _copyUp = -1;
    std::vector<int> _copyDown;

    PhysicsWorld* _world = nullptr;
    RigidBody* _body = nullptr;
    RigidBody* _builtConnected = nullptr;
    std::unique_ptr<JointConstraint> _constraint;
    bool _registered = false;
    bool _dirty = true;
};

}  // namespace engine
