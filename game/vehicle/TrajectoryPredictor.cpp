#include "game/vehicle/TrajectoryPredictor.h"

#include <array>
#include <cmath>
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

namespace {

// One lane an axis, the fourth idle: the same arithmetic on each axis as on a Vec3.
using Lanes = float __attribute__((vector_size(16)));
Lanes ToLanes(const Vec3& v) { return Lanes{v.x, v.y, v.z, 0.0f}; }

}  // namespace

float TrajectoryPredictor::distance() const {
    if (_tail.segments > 0) {
        Lanes q = ToLanes(_tail.from), w = ToLanes(_tail.velocity);
        const Lanes step4 = {_tail.dt, _tail.dt, _tail.dt, _tail.dt}, gravity4 = ToLanes(_tail.dpGravity),
                    dv4 = ToLanes(_tail.dv);
        float d = m_distance;
        for (int i = 0; i < _tail.segments; ++i) {
            const Lanes next = q + w * step4 + gravity4;
            const Lanes along = q - next, squares = along * along;
            d += std::sqrt(squares[0] + squares[1] + squares[2]);
            q = next;
            w = w + dv4;
        }
        m_distance = d;
        _tail.segments = 0;
    }
    return m_distance;
}

void TrajectoryPredictor::calculate(const Vec3& drag) {
    Vec3 p = _hasContactOffset ? body->WorldCenterOfMass() + _contactOffset : body->Position();
    Vec3 v = body->Velocity();
    m_distance = 0.0f;
    m_time = 0.0f;
    _stepsTaken = 0;
    _segmentsCast = 0;
    _tail.segments = 0;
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
    // The walk can only meet what lies in the box round everything the mask can hit. Past that
    // box on one side, with its speed and both accelerations pointing further out (or nowhere) on
    // that axis, it never comes back: a stuck bike's walk that starts under a surface falls out of
    // the world that way, and would otherwise cast all its segments for nothing. Its remaining
    // segments are then walked without casting, so the results are the very floats of a walk that
    // casts them all. The box is kept a metre clear of the casts' own rounding.
    // The box is only looked up once the first run of segments has met nothing: most walks land
    // in it. Casting a run that is already out of reach meets nothing and walks the same floats.
    constexpr float kClear = 1.0f;
    Vec3 lo, hi;
    bool boundsKnown = false, anything = false;
    auto outOfReach = [&](const Vec3& q, const Vec3& w) {
        if (!boundsKnown) {
            anything = world.CastBounds(collisionMask, lo, hi);
            boundsKnown = true;
        }
        if (!anything) return true;
        for (int k = 0; k < 3; ++k) {
            if (q[k] < lo[k] - kClear && w[k] <= 0.0f && dv[k] <= 0.0f && dpGravity[k] <= 0.0f) return true;
            if (q[k] > hi[k] + kClear && w[k] >= 0.0f && dv[k] >= 0.0f && dpGravity[k] >= 0.0f) return true;
        }
        return false;
    };
    // The walk goes a run of segments at a time: the points first (the very arithmetic of a
    // segment-by-segment walk), then one cast along the run, which finds the same first hit as a
    // cast per segment while looking the colliders near the run up once.
    constexpr int kRun = 16;
    std::array<Vec3, kRun + 1> points;
    std::array<Vec3, kRun> velocities;
    int step = 0;
    for (bool first = true; first || !outOfReach(p, v); first = false) {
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
        _segmentsCast += walked;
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
        }
        m_hit.Clear();
        m_hit.normal = engine::kUp;
        m_hit.point = points[n];
        if (!(maxSteps > static_cast<float>(step))) return;
        p = points[n];
        v = velocities[n - 1];
    }
    // Out of reach: the rest of the walk to its end, the same arithmetic as above without the
    // arrays. Its length is only walked again if it is asked for.
    _tail = {p, v, dv, dpGravity, dt, 0};
    float time = m_time;
    Lanes q = ToLanes(p), w = ToLanes(v);
    const Lanes step4 = {dt, dt, dt, dt}, gravity4 = ToLanes(dpGravity), dv4 = ToLanes(dv);
    do {
        q = q + w * step4 + gravity4;
        w = w + dv4;
        time += dt;
        ++_tail.segments;
    } while (maxSteps > static_cast<float>(++step));
    m_time = time;
    p = Vec3(q[0], q[1], q[2]);
    _stepsTaken = step;
    m_hit.Clear();
    m_hit.normal = engine::kUp;
    m_hit.point = p;
}

}  // namespace Scripts::Vehicle
