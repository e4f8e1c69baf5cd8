#pragma once

#include "engine/core/Math.h"
#include "engine/physics/JointSettings.h"
#include "game/utilities/TransformState.h"

namespace engine {
class ConfigurableJoint;
class RigidBody;
class SceneObject;
}  // namespace engine

namespace Scripts::Vehicle {
class Bike;
}

namespace Scripts::Rider {

// The rider's body spring: a two-body rig hung on a kinematic copy of the bike body, outside the
// bike. The copy follows the bike every physics step; the rig lags, sways and springs back by its
// joints' settings; the inner body's pose relative to the copy is the rider's pose on the bike.
// The rig never pushes the bike: the copy it hangs on is kinematic.
class JointSpring {
public:
    engine::SceneObject* rigTemplate = nullptr;  // root: body + position joint; first child: body + rotation joint
    engine::Vec3 CoM{0.0f};                      // rig-frame centre of mass of both bodies and both joints' anchor
    bool debug = false;

    void init(Vehicle::Bike& bike);
    void updateTransform();
    void ResetJointsTransforms();
    const Utilities::Vector3D::TransformState& getLocalTransform() const { return localTransform; }

    engine::RigidBody* trackedRb = nullptr;
    engine::RigidBody* trackedCopyRB = nullptr;
    engine::RigidBody* positionRB = nullptr;
    engine::ConfigurableJoint* posJoint = nullptr;
    engine::RigidBody* rotationRB = nullptr;
    engine::ConfigurableJoint* rotJoint = nullptr;
    Utilities::Vector3D::TransformState localTransform;

private:
    Vehicle::Bike* _bike = nullptr;
    engine::SoftJointLimit _defaultPositionLinearLimit;
    float _defaultPositionLimitZ = 0.2f;
    float _preloadPositionLinearLimitZ = 0.1f;
};

}  // namespace Scripts::Rider
