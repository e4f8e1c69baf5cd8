#pragma once

#include "engine/core/Math.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/RaycastHit.h"

namespace engine {
class RigidBody;
}

namespace Scripts::Vehicle {

// Where and when a body in free flight meets the ground: a ballistic walk with a constant drag
// force, line-cast segment by segment against a layer mask, stopping at the first hit.
class TrajectoryPredictor {
public:
    TrajectoryPredictor(engine::RigidBody& body, float timeStep, float maxSteps, engine::LayerMask mask);
    TrajectoryPredictor(engine::RigidBody& body, float timeStep, float maxSteps);

    // Walks from the body's current position and velocity with `drag` (N) held constant.
    void calculate(const engine::Vec3& drag);

    // The point of the body whose path is walked, as an offset from its centre of mass in world
    // space. A body turning in flight turns its own position round its centre of mass, which the
    // ballistic walk does not follow; a body that knows the attitude it will land in names the
    // point that will meet the ground then, and its path is the centre's shifted by the offset.
    // Cleared, the walk starts from the body's position.
    void SetContactOffset(const engine::Vec3& fromCentreOfMass) {
        _contactOffset = fromCentreOfMass;
        _hasContactOffset = true;
    }
    void ClearContactOffset() { _hasContactOffset = false; }

    const engine::RaycastHit& hit() const { return m_hit; }
    float distance() const;
    // Seconds to the landing point. Can be 0 or slightly negative when the hit lies in the first
    // segment and the body slows inside it; readers that divide by it floor it themselves.
    float time() const { return m_time; }
    engine::Vec3 normal() const { return m_hit.normal; }
    engine::Vec3 point() const { return m_hit.point; }
    engine::Vec3 velocity() const { return m_velocity; }
    // Segments cast by the last calculate.
    int stepsTaken() const { return _stepsTaken; }
    // Of those, the segments line-cast: a walk that leaves everything it could meet behind walks
    // the rest without casting.
    int segmentsCast() const { return _segmentsCast; }

    engine::LayerMask collisionMask;
    engine::RigidBody* body;
    float timeStep;
    float maxSteps;

private:
    engine::RaycastHit m_hit;
    mutable float m_distance = 0.0f;
    // The part of the last walk walked without casting, whose length distance() adds when asked.
    mutable struct {
        engine::Vec3 from{0.0f}, velocity{0.0f}, dv{0.0f}, dpGravity{0.0f};
        float dt = 0.0f;
        int segments = 0;
    } _tail;
    float m_time = 0.0f;
    engine::Vec3 m_velocity{0.0f};
    int _stepsTaken = 0;
    int _segmentsCast = 0;
    engine::Vec3 _contactOffset{0.0f};
    bool _hasContactOffset = false;
};

}  // namespace Scripts::Vehicle
