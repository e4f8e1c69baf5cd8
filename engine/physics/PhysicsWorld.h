#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/RaycastHit.h"
#include "engine/scene/Runtime.h"

namespace engine {

class Collider;
class ConfigurableJoint;
class RigidBody;
class WorldPoses;

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Two colliders that touch: one of the asking body's and the other.
struct ColliderTouch {
    const Collider* collider = nullptr;
    const Collider* other = nullptr;
    bool operator==(const ColliderTouch&) const = default;
};

// What a cast tests.
struct QueryFilter {
    LayerMask mask = LayerMask::DefaultRaycastLayers();
    bool hitTriggers = false;
    const RigidBody* ignoreBody = nullptr;  // colliders of this body are skipped
};

struct PhysicsSettings {
    Vec3 gravity{0.0f, -9.81f, 0.0f};  // m/s^2
    int solverIterations = 10;          // sequential-impulse passes per step
    // Contacts closer than this count as touching for the begin notifications (m). Bullet keeps
    // contact points a little before the surfaces meet; those are not touches yet.
    float touchDistance = 0.001f;
    // Convex shapes against terrains skip, at a glance, the triangles whose plane they clear by more
    // than the contact threshold, with the same contacts as Bullet's own algorithm; off, Bullet's
    // algorithm itself runs (to compare against).
    bool terrainContactShortcut = true;
};

// The rigid-body world of one runtime. Created on first use; it hooks itself into the loop's
// "PhysicsWorld" stage and steps exactly once per fixed step, with the fixed step length, after the
// components' OnPhysicsStep. Every step:
//   1. bodies, colliders and joints that changed are brought into the world;
//   2. transforms that scene code moved are pushed to their bodies and static colliders (the
//      world watches its static colliders' transforms, so only those written are visited);
//   3. drag; one Bullet step of the fixed length (no substeps, no interpolation);
//   4. body poses are written to their transforms;
//   5. new touches are delivered to contact listeners.
// With automatic simulation off nothing steps the world; Simulate steps it by hand.
//
// Determinism: the same scene built in the same order, with the same inputs, gives bit-identical
// results on the same build (fixed solver order and seed, deterministic pair ordering, sleep
// decided in the step from the bodies' simulated motion alone).
class PhysicsWorld : public Service, private TransformWatcher {
public:
    explicit PhysicsWorld(Runtime& runtime, const PhysicsSettings& settings = {});
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The runtime's world, made on first use.
    static PhysicsWorld& Of(Runtime& runtime);
    static PhysicsWorld* Find(const Runtime& runtime) { return runtime.FindService<PhysicsWorld>(); }

    Runtime& GetRuntime() const { return _runtime; }

    Vec3 Gravity() const;
    void SetGravity(const Vec3& gravity);
    int SolverIterations() const;
    void SetSolverIterations(int iterations);

    bool AutoSimulation() const { return _autoSimulation; }
    void SetAutoSimulation(bool automatic) { _autoSimulation = automatic; }
    // Advances the world by `seconds` in one step, whatever the automatic setting.
    void Simulate(float seconds);
    int64_t StepCount() const { return _stepCount; }
    // Each step solved in this many equal parts (1..8, 1 unless set): for loose chains of bodies
    // that turn fast (a ragdoll), whose joints drift apart within a single long step.
    int Substeps() const { return _substeps; }
    void SetSubsteps(int parts);
    bool IsStepping() const { return _stepping; }

    // Nearest hit along the ray, within maxDistance (may be infinite). `direction` need not be
    // unit length; a zero direction hits nothing. The hit is left untouched when nothing is hit.
    bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = kInfinity,
                 LayerMask mask = LayerMask::DefaultRaycastLayers()) const;
    bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                 const QueryFilter& filter) const;
    // Whether anything is hit: the answer the nearest-hit cast gives, found without looking for
    // the nearest.
    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                 LayerMask mask = LayerMask::DefaultRaycastLayers()) const;
    // Every hit along the ray, nearest first.
    std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                                       const QueryFilter& filter = {}) const;
    // The segment from `from` to `to`.
    bool Linecast(const Vec3& from, const Vec3& to, RaycastHit& hit,
                  LayerMask mask = LayerMask::DefaultRaycastLayers()) const;
    bool Linecast(const Vec3& from, const Vec3& to, LayerMask mask = LayerMask::DefaultRaycastLayers()) const;
    // Line-casts the segments of a path in turn (points[i] to points[i + 1]) and stops at the first
    // that hits: its index, with the hit as Linecast gives it, or -1 and `hit` untouched. The same
    // as a Linecast per segment, hit for hit; the colliders near the path are looked up once for
    // the whole of it instead of once a segment.
    int LinecastPath(std::span<const Vec3> points, RaycastHit& hit,
                     LayerMask mask = LayerMask::DefaultRaycastLayers()) const;
    // The box round everything a cast at `mask` (triggers aside) can hit where the world stands
    // now: the static colliders on those layers and the bodies with a collider on one. False, and
    // the box untouched, when there is nothing. A path that stays outside it meets nothing.
    bool CastBounds(LayerMask mask, Vec3& lo, Vec3& hi) const;
    // A sphere swept along the ray; the hit point lies on the surface that was hit and the distance
    // is how far the sphere's centre travelled. A sphere that starts overlapping is not reported.
    bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                    float maxDistance = kInfinity, LayerMask mask = LayerMask::DefaultRaycastLayers()) const;

    // What bodies that ask by query (RigidBody::SetTouchesByQuery) touch where the last step put
    // them: each pair of one of their colliders and a collider on a layer in `mask` that their
    // layer collides with (triggers aside) that touches as the step's touch notifications count
    // it, once. Bodies that ask by query do not touch each other.
    void Touching(std::span<const RigidBody* const> bodies, LayerMask mask, std::vector<ColliderTouch>& touches) const;

    // The world poses the step's pose push reads, for what reads the same objects' poses earlier in
    // the same fixed step (the crash check's limbs): a chain nobody wrote in between is worked out
    // once. Start a pass (WorldPoses::NextPass) before reading, and write no transform within it;
    // the push forgets them all.
    WorldPoses& StepPoses();

    // The collision matrix: whether bodies and colliders on layers a and b touch at all.
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool GetIgnoreLayerCollision(int a, int b) const;
    // The layers that layer `layer` collides with.
    LayerMask CollisionMask(int layer) const;

    // Colliders in the world, in the order they entered it.
    const std::vector<Collider*>& Colliders() const { return _colliders; }
    const std::vector<RigidBody*>& Bodies() const { return _bodies; }

    struct Impl;  // Bullet's side; defined in the sources of this folder only
    Impl& GetImpl() const { return *_impl; }

private:
    friend class Collider;
    friend class RigidBody;
    friend class ConfigurableJoint;

    void Step(float seconds);
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void AddBody(RigidBody& body);
    void RemoveBody(RigidBody& body);
    void AddJoint(ConfigurableJoint& joint);
    void RemoveJoint(ConfigurableJoint& joint);
    void MarkBodyDirty(RigidBody& body);
    void SyncBeforeStep();
    // A static collider's transform chain was written: its pose is pushed before the next step.
    void TransformMoved(Transform& transform) override;
    // Puts a static collider in the tree of its object's layer with its broadphase bounds.
    void PlaceInLayerTree(Collider& collider);
    void TakeOutOfLayerTree(Collider& collider);
    void SyncAfterStep();
    void CollectContacts();
    void DeliverContacts();
    // `near`: the static colliders' leaves to look at instead of the layers' trees, and
    // `nearBodies` the bodies instead of all (see LinecastPath). With neither `nearest` nor `all`
    // it only tells whether anything is hit, and stops testing colliders at the first hit, which
    // goes to `firstHit`.
    bool RaycastInternal(const Vec3& origin, const Vec3& unitDirection, float maxDistance,
                         const QueryFilter& filter, RaycastHit* nearest, std::vector<RaycastHit>* all,
                         const std::vector<const void*>* near = nullptr,
                         const std::vector<RigidBody*>* nearBodies = nullptr, Collider** firstHit = nullptr) const;

    Runtime& _runtime;
    std::unique_ptr<Impl> _impl;
    bool _autoSimulation = true;
    bool _stepping = false;
    int _substeps = 1;
    int64_t _stepCount = 0;
    uint32_t _collisionMatrix[LayerMask::kLayerCount];
    std::vector<Collider*> _colliders;
    std::vector<Collider*> _movedStatics;  // static colliders whose transforms were written
    std::vector<Collider*> _staleable;     // colliders whose shape data can change behind their back
    std::vector<RigidBody*> _bodies;
    std::vector<ConfigurableJoint*> _joints;
};

}  // namespace engine
