#include "game/vehicle/TrajectoryPredictor.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace Scripts::Vehicle {

using engine::Vec3;

TrajectoryPredictor::TrajectoryPredictor(engine::RigidBody& body, float timeStep, float maxSteps,
                                         engine::LayerMask mask)
    : collisionMask(mask), body(&body), timeStep(timeStep), maxSteps(maxSteps) {}

TrajectoryPredictor::TrajectoryPredictor(engine::RigidBody& body, float timeStep, float maxSteps)
    : TrajectoryPredictor(body, timeStep, maxSteps, engine::LayerMask()) {}

void TrajectoryPredictor::calculate(const Vec3& drag) {
    Vec3 p = _hasContactOffset ? body->WorldCenterOfMass() + _contactOffset : body->Position();
    Vec3 v = body->Velocity();
    m_distance = 0.0f;
    m_time = 0.0f;
    _stepsTaken = 0;
    if (maxSteps <= 0.0f) return;

    const engine::PhysicsWorld& world = engine::PhysicsWorld::Of(body->GetRuntime());
    const Vec3 g = world.Gravity();
    const float m = body->Mass();
    const float dt = timeStep;
    // Constant over the walk, so computed once: the drag is the one of the take-off velocity.
    const Vec3 dv = dt * (g + drag / m);
    const Vec3 dpGravity = dt * (dt * (0.5f * g));
    for (int step = 1;; ++step) {
        const Vec3 next = p + v * dt + dpGravity;
        const Vec3 nextV = v + dv;
        m_distance += engine::Distance(p, next);
        m_time += dt;
        _stepsTaken = step;
        if (world.Linecast(p, next, m_hit, collisionMask)) {
            const float overshoot = engine::Distance(next, m_hit.point);
            m_distance -= overshoot;
            // A body that comes to rest exactly at the hit has no speed to divide by; the whole
            // segment's time then stands.
            const float speed = engine::Magnitude(nextV);
            if (speed > 0.0f) m_time -= overshoot / speed;
            m_velocity = nextV;
            return;
        }
        m_hit.Clear();
        m_hit.normal = engine::kUp;
        m_hit.point = next;
        if (!(maxSteps > static_cast<float>(step))) return;
        p = next;
        v = nextV;
    }
}

}  // namespace Scripts::Vehicle
