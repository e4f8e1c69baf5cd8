#pragma once

#include "engine/core/Math.h"
#include "game/utilities/TransformState.h"

namespace engine {
class RigidBody;
}

namespace Scripts::Vehicle {
class Bike;
}

namespace Scripts::Rider {

// Tuning of the body spring. Frequencies and damping ratios are those of the rider's body swaying
// on the bike; the limits are along and about the bike's own axes.
struct JointSpringSettings {
    float linearHz = 2.2f;           // natural frequency of the body's sway (Hz)
    float linearDamping = 0.55f;     // damping ratio, 1 = critical
    float angularHz = 2.8f;          // natural frequency of the body's tilt (Hz)
    float angularDamping = 0.6f;     // damping ratio
    float limit = 0.2f;              // m either way along each axis
    float preloadLimit = 0.1f;       // m, while a jump is preloaded
    float angleLimit = 12.0f;        // degrees either way about each axis
    engine::Vec3 CoM{0.0f, 1.05f, -0.2f};  // bike frame: the body's centre, about the rider's belly (m)
};

// The rider's body spring: the body hangs on the bike at CoM, lags the bike's accelerations,
// sways and springs back by its tuning, and never pushes the bike. Its pose relative to the bike
// is the rider's pose on the bike.
//
// The body is a point mass on a spring-damper for its sway (in every direction alike) and a body
// on an angular spring-damper for its tilt, stepped with the physics step on the bike's pose:
// the bike's velocity and spin are the change of its pose over the step, so the body keeps the
// motion it had while the bike's changes. Each step is implicit Euler in the body's offset x
// from the anchor and its velocity u relative to the anchor:
//     u' = (u - dt w^2 x) / (1 + 2 zeta w dt + w^2 dt^2),  x' = x + dt u'
// stable for any step, settling like the continuous spring. An offset at a limit stops there and
// loses its speed outward, as a soft stop without bounce would.
class JointSpring {
public:
    JointSpringSettings settings;
    bool debug = false;

    void init(Vehicle::Bike& bike);
    void updateTransform();
    void ResetJointsTransforms();
    const Utilities::Vector3D::TransformState& getLocalTransform() const { return localTransform; }
    // The sway alone, along the bike's axes: the body's centre from its anchor (m).
    engine::Vec3 SwayOffset() const;

    engine::RigidBody* trackedRb = nullptr;
    Utilities::Vector3D::TransformState localTransform;

private:
    // The anchor's world position and the bike's rotation now.
    void ReadBike(engine::Vec3& anchor, engine::Quat& rotation) const;

    Vehicle::Bike* _bike = nullptr;
    // World frame: the body's centre from the anchor, its velocity relative to the anchor's, its
    // rotation relative to the bike (in the bike's frame) and its spin relative to the bike's.
    engine::Vec3 _offset{0.0f};
    engine::Vec3 _velocity{0.0f};
    engine::Quat _turn = engine::Identity();
    engine::Vec3 _spin{0.0f};
    // The bike at the previous step, for its velocity and spin; none yet right after a reset.
    bool _fresh = true;
    engine::Vec3 _lastAnchor{0.0f};
    engine::Quat _lastRotation = engine::Identity();
    engine::Vec3 _anchorVelocity{0.0f};
    engine::Vec3 _bikeSpin{0.0f};
};

}  // namespace Scripts::Rider
