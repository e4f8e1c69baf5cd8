#pragma once

// Conversions between the engine's math types and Bullet's, and the world's Bullet-side state.
// Included only by the sources of this folder: nothing outside it sees a Bullet header.

#include <btBulletDynamicsCommon.h>

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Contact.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/TerrainContacts.h"

namespace engine {

inline btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat FromBt(const btQuaternion& q) { return MakeQuat(q.x(), q.y(), q.z(), q.w()); }
inline btTransform ToBt(const Vec3& position, const Quat& rotation) {
    return btTransform(ToBt(rotation), ToBt(position));
}

// What a Bullet collision object stands for (its user index).
// A trigger on a body is an object of its own that follows the body (a part of the body's shape
// would push and be pushed with it).
enum class ObjectKind : int { StaticCollider = 1, Body = 2, BodyTrigger = 3 };
// A body's second user index: set while the body only asks what it touches (RigidBody::SetTouchesByQuery).
inline constexpr int kTouchesByQuery = 1;
inline bool TouchesByQuery(const btCollisionObject* object) { return object->getUserIndex2() == kTouchesByQuery; }

// A collider that is in the world, found from a collision object and (for bodies) a child index.
Collider* ColliderOf(const btCollisionObject* object, int childIndex);
// The scene layer a collision object filters with: its collider's or its body's object layer.
int LayerOf(const btCollisionObject* object);

// The world's frame of a collider's object (origin and axes; scale lives in the shape).
btTransform ColliderFrame(const Collider& collider);

struct PairKey {
    int a;
    int b;
    bool operator==(const PairKey&) const = default;
};
struct PairKeyHash {
    size_t operator()(const PairKey& k) const {
        return std::hash<uint64_t>()((static_cast<uint64_t>(static_cast<uint32_t>(k.a)) << 32) |
                                     static_cast<uint32_t>(k.b));
    }
};

// One begin event for one listener side.
struct ContactEvent {
    Collider* self;
    Collider* other;
    int selfId;
    int otherId;
    bool trigger;
    Contact contact;
};

struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld& owner, const PhysicsSettings& settings);
    ~Impl();

    PhysicsWorld& owner;
    PhysicsSettings settings;
    WorldPoses pushPoses;  // the step's pose push (see PhysicsWorld::StepPoses)
    btDefaultCollisionConfiguration configuration;
    TerrainContacts terrainContacts;  // registered with the dispatcher (unless the settings say not)
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<btOverlapFilterCallback> filter;
    std::unique_ptr<btDiscreteDynamicsWorld> world;

    // Touching collider pairs after the last step, by instance ids (smaller first).
    std::unordered_set<PairKey, PairKeyHash> touching;
    // CollectContacts' scratch, kept with its storage from step to step: the pairs touching now,
    // and where each pair's touch stands in that step's list.
    std::unordered_set<PairKey, PairKeyHash> touchingNow;
    std::unordered_map<PairKey, size_t, PairKeyHash> touchIndex;
    std::vector<ContactEvent> pending;
    // Instance ids of colliders that left the world while events were being delivered.
    std::unordered_set<int> removedDuringDelivery;
    bool delivering = false;
    // Static colliders by their object's layer, for casts that look at a few layers only (the
    // wheels' casts at the ground should not pay for every tree and post in the park). Leaves hold
    // the collision objects, with the bounds the broadphase has for them.
    btDbvt staticsByLayer[LayerMask::kLayerCount];
    uint64_t staticTreesVersion = 0;  // counts the changes to those trees
    mutable btAlignedObjectArray<const btDbvtNode*> rayStack;
    // The bodies by their depth in the scene, parents first, for writing poses back after a step.
    std::vector<std::pair<int, RigidBody*>> bodiesByDepth;
    // The static colliders' leaves near the path of the last LinecastPath.
    mutable std::vector<const void*> pathLeaves;
    mutable std::vector<RigidBody*> pathBodies;
    // The static collider the last yes-or-no cast hit, tried first by the next one while the trees
    // are as they were then (a collider that leaves the world changes them).
    mutable Collider* anyHitHint = nullptr;
    mutable uint64_t anyHitHintVersion = 0;
    // Touching's scratch: the objects near the asking bodies.
    mutable std::vector<btCollisionObject*> touchCandidates;
    // The static leaves a walk of the layer trees in `mask` reached for `box`, in its order, while
    // the trees are as they were then.
    struct NearLeaves {
        bool walked = false;
        btDbvtVolume box;
        LayerMask mask;
        uint64_t treesVersion = 0;
        std::vector<const btDbvtNode*> leaves;
    };
    mutable NearLeaves touchLeaves;
    // The static leaves in the layer trees of `mask` whose boxes meet `box`, in the trees' order,
    // for short nearest-hit casts that stay inside it while the trees are as they were then.
    struct CastLeaves {
        bool walked = false;
        Vec3 lo{0.0f}, hi{0.0f};
        LayerMask mask;
        uint64_t treesVersion = 0;
        std::vector<const void*> leaves;
    };
    mutable CastLeaves castLeaves;
    // The same for path casts (the landing walk's), which move a little from step to step.
    mutable CastLeaves pathKept;
};

}  // namespace engine
