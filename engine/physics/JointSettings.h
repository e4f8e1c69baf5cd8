#pragma once

#include <limits>

namespace engine {

// Freedom of one joint axis.
enum class JointMotion { Locked, Limited, Free };

// A limit of a joint axis.
struct SoftJointLimit {
    float limit = 0.0f;            // linear: distance from the anchor (m); angular: angle (degrees)
    float bounciness = 0.0f;       // restitution at the limit, 0..1
    // How near the limit (m or degrees) the solver starts to hold the joint back. At 0 it watches
    // the limit all the time and lets the joint close at most 90 % of the gap in a step; further
    // out than a positive distance the limit does nothing, which lets a fast joint swing freely
    // until it is about to arrive.
    float contactDistance = 0.0f;
};

// Softens a limit into a spring that acts only past the limit; zero spring means a hard stop.
struct SoftJointLimitSpring {
    float spring = 0.0f;  // N/m (N m/rad for angular limits)
    float damper = 0.0f;  // N s/m (N m s/rad)
};

// A spring-damper drive towards the joint's target position or rotation.
struct JointDrive {
    float positionSpring = 0.0f;  // N/m (N m/rad)
    float positionDamper = 0.0f;  // N s/m (N m s/rad)
    float maximumForce = std::numeric_limits<float>::infinity();  // N (N m): the most the drive pulls with
};

}  // namespace engine
