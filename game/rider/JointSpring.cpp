#include "game/rider/JointSpring.h"

#include "engine/core/Errors.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneObject.h"
#include "game/utilities/Utils.h"
#include "game/vehicle/Bike.h"

namespace Scripts::Rider {

void JointSpring::init(Vehicle::Bike& bike) {
    _bike = &bike;
    trackedRb = bike.Main;
    if (!trackedRb) throw engine::NullReferenceError("JointSpring: the bike has no main rigid body");
    if (!rigTemplate) throw engine::NullReferenceError("JointSpring: no rig template is set");
    engine::Scene& scene = bike.Object().GetScene();

    engine::SceneObject& copy = Utilities::Utils::CreateObjectInScene("Bike_rigidbody_copy", scene);
    trackedCopyRB = &copy.AddComponent<engine::RigidBody>();
    trackedCopyRB->SetDrag(0.0f);
    trackedCopyRB->SetAngularDrag(0.0f);
    trackedCopyRB->SetKinematic(true);
    trackedCopyRB->SetUseGravity(false);

    engine::SceneObject& rig = Utilities::Utils::InstantiateObjectInScene(*rigTemplate, scene);
    rig.SetActive(true);
    posJoint = rig.GetComponent<engine::ConfigurableJoint>();
    positionRB = rig.GetComponent<engine::RigidBody>();
    engine::SceneObject* inner = rig.Children().empty() ? nullptr : rig.Children()[0];
    if (!posJoint || !positionRB || !inner) {
        throw engine::MissingComponentError(
            "JointSpring: the rig template needs a rigid body and a configurable joint on its root and a first child");
    }
    rotJoint = inner->GetComponent<engine::ConfigurableJoint>();
    rotationRB = inner->GetComponent<engine::RigidBody>();
    if (!rotJoint || !rotationRB) {
        throw engine::MissingComponentError(
            "JointSpring: the rig template's first child needs a rigid body and a configurable joint");
    }
    posJoint->SetConnectedBody(trackedCopyRB);
    positionRB->SetCenterOfMass(CoM);
    rotationRB->SetCenterOfMass(CoM);
    rotJoint->SetAnchor(CoM);
    posJoint->SetAnchor(CoM);
    _defaultPositionLinearLimit = posJoint->LinearLimit();
    ResetJointsTransforms();
}

void JointSpring::updateTransform() {
    const engine::Vec3 position = trackedRb->Position();
    const engine::Quat rotation = trackedRb->Rotation();
    trackedCopyRB->MovePosition(position);
    trackedCopyRB->MoveRotation(rotation);

    const engine::Transform& copy = trackedCopyRB->GetTransform();
    localTransform.Position = copy.InverseTransformPoint(rotationRB->GetTransform().Position());
    localTransform.Rotation = engine::Inverse(copy.Rotation()) * rotationRB->GetTransform().Rotation();

    _defaultPositionLinearLimit.limit =
        _bike->tricksManager->IsPreload() ? _preloadPositionLinearLimitZ : _defaultPositionLimitZ;
    posJoint->SetLinearLimit(_defaultPositionLinearLimit);
}

void JointSpring::ResetJointsTransforms() {
    rotationRB->SetKinematic(true);
    positionRB->SetKinematic(true);
    rotationRB->GetTransform().SetLocalPosition(engine::Vec3(0.0f));
    rotationRB->GetTransform().SetLocalRotation(engine::Identity());
    const engine::Vec3 position = trackedRb->Position();
    const engine::Quat rotation = trackedRb->Rotation();
    positionRB->GetTransform().SetPositionAndRotation(position, rotation);
    trackedCopyRB->GetTransform().SetPositionAndRotation(position, rotation);
    rotationRB->SetKinematic(false);
    positionRB->SetKinematic(false);
}

}  // namespace Scripts::Rider
