#include "game/vehicle/TrajectoryPredictor.h"

#include <array>
#include <span>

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
    // The walk goes a run of segments at a time: the points first (the very arithmetic of a
    // segment-by-segment walk), then one cast along the run, which finds the same first hit as a
    // cast per segment while looking the colliders near the run up once.
    constexpr int kRun = 16;
    std::array<Vec3, kRun + 1> points;
    std::array<Vec3, kRun> velocities;
    int step = 0;
    for (;;) {
        points[0] = p;
        int n = 0;
        for (Vec3 q = p, w = v; n < kRun;) {
            points[n + 1] = q + w * dt + dpGravity;
            velocities[n] = w + dv;
            ++n;
            if (!(maxSteps > static_cast<float>(step + n))) break;  // the walk's last segment
            q = points[n];
            w = velocities[n - 1];
        }
        engine::RaycastHit hit;
        const int at = world.LinecastPath(std::span<const Vec3>(points.data(), static_cast<size_t>(n) + 1), hit,
                                          collisionMask);
        const int walked = at < 0 ? n : at + 1;
        for (int i = 0; i < walked; ++i) {
            const Vec3& next = points[i + 1];
            m_distance += engine::Distance(points[i], next);
            m_time += dt;
            _stepsTaken = ++step;
            if (i == at) {
                m_hit = hit;
                const float overshoot = engine::Distance(next, m_hit.point);
                m_distance -= overshoot;
                // A body that comes to rest exactly at the hit has no speed to divide by; the whole
                // segment's time then stands.
                const float speed = engine::Magnitude(velocities[i]);
                if (speed > 0.0f) m_time -= overshoot / speed;
                m_velocity = velocities[i];
                return;
            }
            m_hit.Clear();
            m_hit.normal = engine::kUp;
            m_hit.point = next;
        }
        if (!(maxSteps > static_cast<float>(step))) return;
        p = points[n];
        v = velocities[n - 1];
    }
}

}  // namespace Scripts::Vehicle
