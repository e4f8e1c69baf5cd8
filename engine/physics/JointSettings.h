#pragma once

#include <limits>

namespace engine {

// Freedom of one joint axis.
enum class JointMotion { Locked, Limited, Free };

// A limit of a joint axis.
struct SoftJointLimit {
    float limit = 0.0f;            // linear: distance from the anchor (m); angular: angle (degrees)
    float bounciness = 0.0f;       // restitution at the limit, 0..1
    float contactDistance = 0.0f;  // kept for content: the solver engages the limit only when reached (m or degrees)
};

// Softens a limit into a spring; zero spring means a hard stop.
struct SoftJointLimitSpring {
    float spring = 0.0f;  // N/m (N m/rad for angular limits)
    float damper = 0.0f;  // N s/m (N m s/rad)
};

// A spring-damper drive towards the joint's target position or rotation.
struct JointDrive {
    float positionSpring = 0.0f;  // N/m (N m/rad)
    float positionDamper = 0.0f;  // N s/m (N m s/rad)
    float maximumForce = std::numeric_limits<float>::infinity();  // N (N m); kept for content
};

}  // namespace engine
