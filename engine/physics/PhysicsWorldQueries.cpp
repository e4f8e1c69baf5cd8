#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/BulletBridge.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/RayMath.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/scene/SceneObject.h"

namespace engine {

namespace {

// How long a nearest-hit cast may be to look at the leaves kept round the last one, and how far
// round it they are gathered.
constexpr float kNearCastLength = 2.0f;

// Appends the leaves of the trees of the layers in `mask` whose boxes meet `box`, layer by layer
// in the trees' own order.
void LeavesMeeting(const btDbvt (&trees)[LayerMask::kLayerCount], const btDbvtVolume& box, LayerMask mask,
                   std::vector<const void*>& leaves) {
    struct Collect : btDbvt::ICollide {
        void Process(const btDbvtNode* leaf) override { leaves->push_back(leaf); }
        std::vector<const void*>* leaves = nullptr;
    } collect;
    collect.leaves = &leaves;
    for (int layer = 0; layer < LayerMask::kLayerCount; ++layer) {
        const btDbvt& tree = trees[layer];
        if (tree.m_root && mask.Contains(layer)) tree.collideTV(tree.m_root, box, collect);
    }
}

bool Accepts(const QueryFilter& filter, const Collider& collider) {
    if (!filter.mask.Contains(collider.Layer())) return false;
    if (collider.IsTrigger() && !filter.hitTriggers) return false;
    if (filter.ignoreBody && collider.AttachedRigidBody() == filter.ignoreBody) return false;
    return true;
}

// How far an unbounded cast needs to look: to the far side of everything in the world.
float ReachOfWorld(const btBroadphaseInterface& broadphase, const Vec3& origin) {
    btVector3 lo, hi;
    broadphase.getBroadphaseAabb(lo, hi);
    float reach = 0.0f;
    for (int i = 0; i < 8; ++i) {
        btVector3 corner((i & 1) ? hi.x() : lo.x(), (i & 2) ? hi.y() : lo.y(), (i & 4) ? hi.z() : lo.z());
        reach = std::max(reach, (corner - ToBt(origin)).length());
    }
    return reach + 1.0f;
}

// Visits the collision objects whose bounding boxes the ray crosses, and tests the colliders of
// each exactly (Bullet's own convex ray test is approximate on large shapes).
struct ExactRayCallback : btBroadphaseRayCallback {
    ExactRayCallback(const Vec3& o, const Vec3& d, float length, const QueryFilter& f, RaycastHit* nearestHit,
                     std::vector<RaycastHit>* allHits)
        : origin(o), direction(d), maxDistance(length), filter(f), nearest(nearestHit), all(allHits) {
        btVector3 dir = ToBt(d);
        m_rayDirectionInverse = btVector3(dir.x() == 0 ? BT_LARGE_FLOAT : 1 / dir.x(),
                                          dir.y() == 0 ? BT_LARGE_FLOAT : 1 / dir.y(),
                                          dir.z() == 0 ? BT_LARGE_FLOAT : 1 / dir.z());
        for (int i = 0; i < 3; ++i) m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        m_lambda_max = length;
    }

    bool process(const btBroadphaseProxy* proxy) override {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!object) return true;
        if (object->getUserIndex() == static_cast<int>(ObjectKind::StaticCollider)) {
            Test(*static_cast<Collider*>(object->getUserPointer()));
        } else if (object->getUserIndex() == static_cast<int>(ObjectKind::BodyTrigger)) {
            Test(*static_cast<Collider*>(object->getUserPointer()));
        } else if (object->getUserIndex() == static_cast<int>(ObjectKind::Body)) {
            auto* body = static_cast<const RigidBody*>(object->getUserPointer());
            if (body == filter.ignoreBody) return true;
            // A body's triggers are objects of their own, visited as such.
            for (Collider* collider : body->Colliders()) {
                if (!collider->IsTrigger()) Test(*collider);
            }
        }
        return true;
    }

    void Test(Collider& collider) {
        // A yes-or-no cast has its answer at the first hit.
        if (found && !nearest && !all) return;
        if (!Accepts(filter, collider)) return;
        float reach = nearest && found ? best : maxDistance;
        RaycastHit hit;
        if (!collider.Raycast(origin, direction, hit, reach)) return;
        if (!found) firstHit = &collider;
        if (nearest) {
            // Equal distances keep the first collider found; the broadphase visits in a fixed order.
            if (!found || hit.distance < best) {
                *nearest = hit;
                best = hit.distance;
                found = true;
            }
        } else if (all) {
            all->push_back(hit);
            found = true;
        } else {
            found = true;
        }
    }

    Vec3 origin, direction;
    float maxDistance;
    const QueryFilter& filter;
    RaycastHit* nearest;
    std::vector<RaycastHit>* all;
    bool found = false;
    float best = 0.0f;
    Collider* firstHit = nullptr;
};

}  // namespace

bool PhysicsWorld::RaycastInternal(const Vec3& origin, const Vec3& unitDirection, float maxDistance,
                                   const QueryFilter& filter, RaycastHit* nearest, std::vector<RaycastHit>* all,
                                   const std::vector<const void*>* near,
                                   const std::vector<RigidBody*>* nearBodies, Collider** firstHit) const {
    if (!(maxDistance > 0.0f)) return false;
    float length = std::isfinite(maxDistance) ? maxDistance : ReachOfWorld(_impl->broadphase, origin);
    ExactRayCallback callback(origin, unitDirection, length, filter, nearest, all);
    btVector3 from = ToBt(origin), to = ToBt(origin + unitDirection * length);
    // Bodies (a few) by their bounds, then the static colliders of the asked layers by their trees.
    const btVector3 zero(0, 0, 0);
    for (RigidBody* body : nearBodies ? *nearBodies : _bodies) {
        // The ignored body (the caster's own) gives nothing, its triggers neither.
        if (body == filter.ignoreBody) continue;
        const btBroadphaseProxy* proxy = body->_body ? body->_body->getBroadphaseHandle() : nullptr;
        if (!proxy) continue;
        // A body none of whose colliders the filter takes (the bike and the rider for a cast at
        // the ground) is passed over: its boxes would only lead to colliders it turns down.
        const std::vector<Collider*>& colliders = body->Colliders();
        if (std::none_of(colliders.begin(), colliders.end(), [&filter](const Collider* c) { return Accepts(filter, *c); })) {
            continue;
        }
        btVector3 bounds[2] = {proxy->m_aabbMin, proxy->m_aabbMax};
        btScalar tmin = 1.0f;
        if (btRayAabb2(from, callback.m_rayDirectionInverse, callback.m_signs, bounds, tmin, 0.0f, callback.m_lambda_max)) {
            callback.process(proxy);
        }
        if (!body->_hasTriggers || body == filter.ignoreBody) continue;
        for (Collider* collider : body->Colliders()) {
            auto* object = static_cast<const btCollisionObject*>(collider->_triggerObject);
            const btBroadphaseProxy* own = object ? object->getBroadphaseHandle() : nullptr;
            if (!own) continue;
            btVector3 box[2] = {own->m_aabbMin, own->m_aabbMax};
            tmin = 1.0f;
            if (btRayAabb2(from, callback.m_rayDirectionInverse, callback.m_signs, box, tmin, 0.0f, callback.m_lambda_max)) {
                callback.process(own);
            }
        }
    }
    struct LeafTester : btDbvt::ICollide {
        explicit LeafTester(ExactRayCallback& c) : callback(c) {}
        void Process(const btDbvtNode* leaf) override {
            callback.Test(*static_cast<Collider*>(static_cast<btCollisionObject*>(leaf->data)->getUserPointer()));
        }
        ExactRayCallback& callback;
    } tester(callback);
    if (near) {
        // The leaves a walk down the trees would reach, in the order it would reach them: a leaf
        // the ray crosses lies inside every node above it, which the ray then crosses too.
        for (const void* node : *near) {
            const btDbvtNode* leaf = static_cast<const btDbvtNode*>(node);
            btVector3 bounds[2] = {leaf->volume.Mins() - zero, leaf->volume.Maxs() - zero};
            btScalar tmin = 1.0f;
            if (btRayAabb2(from, callback.m_rayDirectionInverse, callback.m_signs, bounds, tmin, 0.0f,
                           callback.m_lambda_max)) {
                tester.Process(leaf);
            }
        }
        if (firstHit) *firstHit = callback.firstHit;
        return callback.found;
    }
    for (int layer = 0; layer < LayerMask::kLayerCount; ++layer) {
        const btDbvt& tree = _impl->staticsByLayer[layer];
        if (!tree.m_root || !filter.mask.Contains(layer)) continue;
        tree.rayTestInternal(tree.m_root, from, to, callback.m_rayDirectionInverse, callback.m_signs,
                             callback.m_lambda_max, zero, zero, _impl->rayStack, tester);
    }
    if (firstHit) *firstHit = callback.firstHit;
    return callback.found;
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                           LayerMask mask) const {
    QueryFilter filter;
    filter.mask = mask;
    return Raycast(origin, direction, hit, maxDistance, filter);
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                           const QueryFilter& filter) const {
    float length = glm::length(direction);
    if (!(length > 0.0f)) return false;
    const Vec3 unit = direction / length;
    RaycastHit nearest;
    const std::vector<const void*>* near = nullptr;
    if (std::isfinite(maxDistance) && maxDistance > 0.0f && maxDistance <= kNearCastLength) {
        // A short cast (a wheel's at the ground) looks only at the leaves whose boxes meet a box
        // round it, as LinecastPath does for a path: the leaves of a larger box, kept while the
        // casts stay inside it, the mask is the same and no tree changed, hold those in the same
        // order.
        const Vec3 end = origin + unit * maxDistance;
        const Vec3 margin(1e-3f);
        const Vec3 lo = glm::min(origin, end) - margin, hi = glm::max(origin, end) + margin;
        Impl::CastLeaves& kept = _impl->castLeaves;
        const bool inside = glm::all(glm::greaterThanEqual(lo, kept.lo)) && glm::all(glm::lessThanEqual(hi, kept.hi));
        if (!kept.walked || !inside || !(kept.mask == filter.mask) || kept.treesVersion != _impl->staticTreesVersion) {
            const Vec3 slack(kNearCastLength);
            kept.lo = lo - slack;
            kept.hi = hi + slack;
            kept.mask = filter.mask;
            kept.treesVersion = _impl->staticTreesVersion;
            kept.walked = true;
            kept.leaves.clear();
            LeavesMeeting(_impl->staticsByLayer, btDbvtVolume::FromMM(ToBt(kept.lo), ToBt(kept.hi)), filter.mask,
                          kept.leaves);
        }
        near = &kept.leaves;
    }
    if (!RaycastInternal(origin, unit, maxDistance, filter, &nearest, nullptr, near)) return false;
    hit = nearest;
    return true;
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask) const {
    const float length = glm::length(direction);
    if (!(length > 0.0f) || !(maxDistance > 0.0f)) return false;
    const Vec3 unit = direction / length;
    QueryFilter filter;
    filter.mask = mask;
    // The static collider the last such cast hit is tried first, as the walk would test it: only
    // from a tree the walk looks at (a collider's layer may have changed since it was placed), and
    // through the same filter. The walk reaches its leaf when the ray crosses the leaf's box
    // (every node above it holds that box), so a hit there is the walk's answer too: whatever it
    // tests first, something is hit.
    Collider* hint = _impl->anyHitHintVersion == _impl->staticTreesVersion ? _impl->anyHitHint : nullptr;
    if (hint && hint->_layerLeaf && mask.Contains(hint->_leafLayer)) {
        const float reach = std::isfinite(maxDistance) ? maxDistance : ReachOfWorld(_impl->broadphase, origin);
        ExactRayCallback callback(origin, unit, reach, filter, nullptr, nullptr);
        const btDbvtNode* leaf = static_cast<const btDbvtNode*>(hint->_layerLeaf);
        const btVector3 zero(0, 0, 0);
        btVector3 bounds[2] = {leaf->volume.Mins() - zero, leaf->volume.Maxs() - zero};
        btScalar tmin = 1.0f;
        if (btRayAabb2(ToBt(origin), callback.m_rayDirectionInverse, callback.m_signs, bounds, tmin, 0.0f,
                       callback.m_lambda_max)) {
            callback.Test(*hint);
            if (callback.found) return true;
        }
    }
    Collider* hit = nullptr;
    const bool any = RaycastInternal(origin, unit, maxDistance, filter, nullptr, nullptr, nullptr, nullptr, &hit);
    if (hit && hit->_layerLeaf) {
        _impl->anyHitHint = hit;
        _impl->anyHitHintVersion = _impl->staticTreesVersion;
    }
    return any;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 const QueryFilter& filter) const {
    std::vector<RaycastHit> hits;
    float length = glm::length(direction);
    if (!(length > 0.0f)) return hits;
    RaycastInternal(origin, direction / length, maxDistance, filter, nullptr, &hits);
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

bool PhysicsWorld::Linecast(const Vec3& from, const Vec3& to, RaycastHit& hit, LayerMask mask) const {
    Vec3 d = to - from;
    float length = glm::length(d);
    if (!(length > 0.0f)) return false;
    return Raycast(from, d / length, hit, length, mask);
}

bool PhysicsWorld::Linecast(const Vec3& from, const Vec3& to, LayerMask mask) const {
    RaycastHit ignored;
    return Linecast(from, to, ignored, mask);
}

int PhysicsWorld::LinecastPath(std::span<const Vec3> points, RaycastHit& hit, LayerMask mask) const {
    if (points.size() < 2) return -1;
    // Every leaf whose box meets the box round the whole path (a millimetre wider, so that a leaf
    // a segment's cast reaches by rounding alone is in it too), layer by layer in the trees' own
    // order.
    Vec3 lo = points[0], hi = points[0];
    for (const Vec3& p : points) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // The leaves of a larger box serve while the paths stay inside it (the mask the same and no
    // tree changed): they hold those of the path's box, in the same order, and a segment's cast
    // tests each leaf's own box before its collider.
    const Vec3 margin(1e-3f);
    Impl::CastLeaves& kept = _impl->pathKept;
    const bool inside = glm::all(glm::greaterThanEqual(lo - margin, kept.lo)) && glm::all(glm::lessThanEqual(hi + margin, kept.hi));
    if (!kept.walked || !inside || !(kept.mask == mask) || kept.treesVersion != _impl->staticTreesVersion) {
        constexpr float kPathSlack = 4.0f;
        kept.lo = lo - margin - Vec3(kPathSlack);
        kept.hi = hi + margin + Vec3(kPathSlack);
        kept.mask = mask;
        kept.treesVersion = _impl->staticTreesVersion;
        kept.walked = true;
        kept.leaves.clear();
        LeavesMeeting(_impl->staticsByLayer, btDbvtVolume::FromMM(ToBt(kept.lo), ToBt(kept.hi)), mask, kept.leaves);
    }
    const std::vector<const void*>& near = kept.leaves;
    // The bodies whose bounds meet that box, in their own order; a cast of the path crosses no
    // other body's bounds (nor, triggers aside, those of the triggers it has: a path is cast
    // without them). A body none of whose colliders the filter takes would be passed over by
    // every segment's cast (the bike and the rider, for the landing walk), so it is left out here.
    QueryFilter filter;
    filter.mask = mask;
    std::vector<RigidBody*>& nearBodies = _impl->pathBodies;
    nearBodies.clear();
    const btVector3 boxMin = ToBt(lo - margin), boxMax = ToBt(hi + margin);
    for (RigidBody* body : _bodies) {
        const btBroadphaseProxy* proxy = body->_body ? body->_body->getBroadphaseHandle() : nullptr;
        if (!proxy || !TestAabbAgainstAabb2(boxMin, boxMax, proxy->m_aabbMin, proxy->m_aabbMax)) continue;
        const std::vector<Collider*>& colliders = body->Colliders();
        if (std::any_of(colliders.begin(), colliders.end(), [&filter](const Collider* c) { return Accepts(filter, *c); }))
            nearBodies.push_back(body);
    }
    // Each segment as Linecast and Raycast take it: the same direction and length, to the bit.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const Vec3 d = points[i + 1] - points[i];
        const float length = glm::length(d);
        if (!(length > 0.0f)) continue;
        const Vec3 unit = d / length;
        const float unitLength = glm::length(unit);
        if (!(unitLength > 0.0f)) continue;
        RaycastHit nearest;
        if (RaycastInternal(points[i], unit / unitLength, length, filter, &nearest, nullptr, &near, &nearBodies)) {
            hit = nearest;
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool PhysicsWorld::CastBounds(LayerMask mask, Vec3& lo, Vec3& hi) const {
    // The bounds the casts themselves test against: the layer trees' (each root holds all its
    // leaves) and the bodies' proxies.
    btVector3 min(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), max = -min;
    bool any = false;
    for (int layer = 0; layer < LayerMask::kLayerCount; ++layer) {
        const btDbvt& tree = _impl->staticsByLayer[layer];
        if (!tree.m_root || !mask.Contains(layer)) continue;
        min.setMin(tree.m_root->volume.Mins());
        max.setMax(tree.m_root->volume.Maxs());
        any = true;
    }
    for (const RigidBody* body : _bodies) {
        const btBroadphaseProxy* proxy = body->_body ? body->_body->getBroadphaseHandle() : nullptr;
        if (!proxy) continue;
        const bool castable = std::any_of(body->_colliders.begin(), body->_colliders.end(), [mask](const Collider* c) {
            return !c->IsTrigger() && mask.Contains(c->Layer());
        });
        if (!castable) continue;
        min.setMin(proxy->m_aabbMin);
        max.setMax(proxy->m_aabbMax);
        any = true;
    }
    if (!any) return false;
    lo = FromBt(min);
    hi = FromBt(max);
    return true;
}

namespace {

struct SphereSweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SphereSweepCallback(const btVector3& from, const btVector3& to, const QueryFilter& f)
        : ClosestConvexResultCallback(from, to), filter(f) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!object) return false;
        if (object->getUserIndex() == static_cast<int>(ObjectKind::Body)) {
            return static_cast<const RigidBody*>(object->getUserPointer()) != filter.ignoreBody;
        }
        if (object->getUserIndex() == static_cast<int>(ObjectKind::BodyTrigger)) {
            return static_cast<const Collider*>(object->getUserPointer())->AttachedRigidBody() != filter.ignoreBody;
        }
        return object->getUserIndex() == static_cast<int>(ObjectKind::StaticCollider);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        int child = -1;
        const btCollisionObject* object = result.m_hitCollisionObject;
        if (object->getUserIndex() == static_cast<int>(ObjectKind::Body) && result.m_localShapeInfo) {
            child = result.m_localShapeInfo->m_triangleIndex;
        }
        Collider* c = ColliderOf(object, child);
        if (!c || !Accepts(filter, *c)) return m_closestHitFraction;
        collider = c;
        triangle = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }

    const QueryFilter& filter;
    Collider* collider = nullptr;
    int triangle = -1;
};

// Triangle index and barycentric weights of a sweep's hit on a mesh or terrain collider.
void FillTriangle(const Collider& collider, int triangle, RaycastHit& hit) {
    btTransform frame = ColliderFrame(collider);
    Vec3 local = FromBt(frame.inverse() * ToBt(hit.point));
    if (auto* mesh = dynamic_cast<const MeshCollider*>(&collider)) {
        const auto& m = mesh->SharedMesh();
        if (mesh->Convex() || !m || triangle < 0 || triangle >= m->TriangleCount()) return;
        Vec3 s = mesh->GetTransform().LossyScale();
        hit.triangleIndex = triangle;
        hit.barycentricCoordinate =
            raymath::Barycentric(local, m->vertices[m->triangles[3 * triangle]] * s,
                                 m->vertices[m->triangles[3 * triangle + 1]] * s,
                                 m->vertices[m->triangles[3 * triangle + 2]] * s);
    } else if (auto* terrain = dynamic_cast<const TerrainCollider*>(&collider)) {
        const auto& data = terrain->GetTerrainData();
        if (!data || triangle < 0 || triangle >= data->TriangleCount()) return;
        int index = triangle;  // the shape lists the terrain's triangles in its own order
        Vec3 v0, v1, v2;
        data->TriangleVertices(index, v0, v1, v2);
        hit.triangleIndex = index;
        hit.barycentricCoordinate = raymath::Barycentric(local, v0, v1, v2);
    }
}

}  // namespace

bool PhysicsWorld::SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                              float maxDistance, LayerMask mask) const {
    float length = glm::length(direction);
    if (!(length > 0.0f) || !(maxDistance > 0.0f) || !(radius > 0.0f)) return false;
    Vec3 unit = direction / length;
    float reach = std::isfinite(maxDistance) ? maxDistance : ReachOfWorld(_impl->broadphase, origin);
    btVector3 from = ToBt(origin), to = ToBt(origin + unit * reach);
    QueryFilter filter;
    filter.mask = mask;
    SphereSweepCallback callback(from, to, filter);
    btSphereShape sphere(radius);
    // The sweep walks the broadphase's trees, in which a body that asks by query is left where it
    // began to ask: it is put where its bounds are (it makes no pairs there).
    for (RigidBody* body : _bodies) {
        btBroadphaseProxy* proxy = body->_touchesByQuery && body->_body ? body->_body->getBroadphaseHandle() : nullptr;
        if (proxy) _impl->broadphase.setAabb(proxy, proxy->m_aabbMin, proxy->m_aabbMax, _impl->dispatcher.get());
    }
    _impl->world->convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                                  btTransform(btQuaternion::getIdentity(), to), callback);
    if (!callback.hasHit() || !callback.collider) return false;
    RaycastHit result;
    result.collider = callback.collider;
    result.point = FromBt(callback.m_hitPointWorld);
    result.normal = glm::normalize(FromBt(callback.m_hitNormalWorld));
    result.distance = callback.m_closestHitFraction * reach;
    FillTriangle(*callback.collider, callback.triangle, result);
    hit = result;
    return true;
}

void PhysicsWorld::Touching(std::span<const RigidBody* const> bodies, LayerMask mask,
                            std::vector<ColliderTouch>& touches) const {
    touches.clear();
    // Every asking body's bounds (kept by the step) and the box round all of them: the trees are
    // walked once for the lot, then each body tests only what lies near it.
    // Gathered in registers by selects (the comparisons of btVector3's setMin and setMax, so the
    // very same box); only x, y and z are read.
    btScalar loX = BT_LARGE_FLOAT, loY = BT_LARGE_FLOAT, loZ = BT_LARGE_FLOAT;
    btScalar hiX = -BT_LARGE_FLOAT, hiY = -BT_LARGE_FLOAT, hiZ = -BT_LARGE_FLOAT;
    bool any = false;
    for (const RigidBody* body : bodies) {
        const btRigidBody* own = body ? body->_body.get() : nullptr;
        const btBroadphaseProxy* proxy = own ? own->getBroadphaseHandle() : nullptr;
        if (!proxy || !body->_touchesByQuery || body->_colliders.empty()) continue;
        const btVector3& min = proxy->m_aabbMin;
        const btVector3& max = proxy->m_aabbMax;
        loX = min.x() < loX ? min.x() : loX;
        loY = min.y() < loY ? min.y() : loY;
        loZ = min.z() < loZ ? min.z() : loZ;
        hiX = hiX < max.x() ? max.x() : hiX;
        hiY = hiY < max.y() ? max.y() : hiY;
        hiZ = hiZ < max.z() ? max.z() : hiZ;
        any = true;
    }
    const btVector3 lo(loX, loY, loZ), hi(hiX, hiY, hiZ);
    if (!any) return;
    std::vector<btCollisionObject*>& near = _impl->touchCandidates;
    near.clear();
    // The static leaves near the bodies. A walk down a tree reaches exactly the leaves whose bounds
    // meet the box (the nodes above a leaf hold it), always in the same order; so the leaves a walk
    // for a larger box reached, kept in their order while the bodies' box stays inside it and no
    // tree changes, give the very same leaves in the same order once filtered by the box.
    Impl::NearLeaves& kept = _impl->touchLeaves;
    const btDbvtVolume box = btDbvtVolume::FromMM(lo, hi);
    if (!kept.walked || kept.treesVersion != _impl->staticTreesVersion || kept.mask != mask || !kept.box.Contain(box)) {
        constexpr btScalar kSlack = 1.5f;  // m: about a second of riding before the next walk
        const btVector3 slack(kSlack, kSlack, kSlack);
        kept.walked = true;
        kept.box = btDbvtVolume::FromMM(lo - slack, hi + slack);
        kept.mask = mask;
        kept.treesVersion = _impl->staticTreesVersion;
        kept.leaves.clear();
        struct Collect : btDbvt::ICollide {
            void Process(const btDbvtNode* leaf) override { leaves->push_back(leaf); }
            std::vector<const btDbvtNode*>* leaves = nullptr;
        } collect;
        collect.leaves = &kept.leaves;
        for (int layer = 0; layer < LayerMask::kLayerCount; ++layer) {
            const btDbvt& tree = _impl->staticsByLayer[layer];
            if (tree.m_root && mask.Contains(layer)) tree.collideTV(tree.m_root, kept.box, collect);
        }
    }
    for (const btDbvtNode* leaf : kept.leaves) {
        if (!Intersect(leaf->volume, box)) continue;
        auto* object = static_cast<btCollisionObject*>(leaf->data);
        if (!static_cast<const Collider*>(object->getUserPointer())->IsTrigger()) near.push_back(object);
    }
    for (RigidBody* other : _bodies) {
        // Most bodies here are the askers themselves (the riding limbs): that is looked at first.
        if (other->_touchesByQuery) continue;
        btRigidBody* object = other->_body.get();
        const btBroadphaseProxy* proxy = object ? object->getBroadphaseHandle() : nullptr;
        if (!proxy || other->_colliders.empty()) continue;
        if (!mask.Contains(other->Object().Layer())) continue;
        if (TestAabbAgainstAabb2(lo, hi, proxy->m_aabbMin, proxy->m_aabbMax)) near.push_back(object);
    }
    // Whether any triangle of a mesh or terrain reaches into a box about a body (or all of them,
    // `asking` null): most often none does, and then there is nothing to set a pair test up for.
    struct AnyTriangle : btTriangleCallback {
        void processTriangle(btVector3*, int, int) override { found = true; }
        bool found = false;
    };
    auto trianglesNear = [&lo, &hi](const btCollisionObject& object, const btCollisionObject* asking) {
        const btCollisionShape* shape = object.getCollisionShape();
        if (!shape->isConcave()) return true;
        const btTransform toShape = object.getWorldTransform().inverse();
        btVector3 min, max;
        if (asking) {
            asking->getCollisionShape()->getAabb(toShape * asking->getWorldTransform(), min, max);
        } else {
            // The box round every body, turned into the shape's frame.
            const btVector3 centre = toShape * ((lo + hi) * 0.5f);
            const btVector3 half = (hi - lo) * 0.5f;
            const btMatrix3x3 turn = toShape.getBasis().absolute();
            const btVector3 extent(turn[0].dot(half), turn[1].dot(half), turn[2].dot(half));
            min = centre - extent;
            max = centre + extent;
        }
        const btScalar reach = shape->getMargin() + gContactBreakingThreshold;
        AnyTriangle triangles;
        static_cast<const btConcaveShape*>(shape)->processAllTriangles(&triangles, min - btVector3(reach, reach, reach),
                                                                        max + btVector3(reach, reach, reach));
        return triangles.found;
    };
    std::erase_if(near, [&](const btCollisionObject* object) { return !trianglesNear(*object, nullptr); });
    if (near.empty()) return;

    // A touch as the step's notifications count one: a point no farther apart than touchDistance.
    struct Result : btCollisionWorld::ContactResultCallback {
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                                 const btCollisionObjectWrapper* w1, int, int index1) override {
            if (cp.getDistance() > touchDistance) return 0;
            const bool ownFirst = w0->getCollisionObject() == self;
            ColliderTouch touch{ownFirst ? ColliderOf(w0->getCollisionObject(), index0)
                                         : ColliderOf(w1->getCollisionObject(), index1),
                                ownFirst ? ColliderOf(w1->getCollisionObject(), index1)
                                         : ColliderOf(w0->getCollisionObject(), index0)};
            if (!touch.collider || !touch.other || touch.collider == touch.other) return 0;
            if (std::find(touches->begin(), touches->end(), touch) == touches->end()) touches->push_back(touch);
            return 0;
        }
        const btCollisionObject* self = nullptr;
        float touchDistance = 0.0f;
        std::vector<ColliderTouch>* touches = nullptr;
    } result;
    result.touchDistance = _impl->settings.touchDistance;
    result.touches = &touches;
    btCollisionWorld& world = *_impl->world;
    for (const RigidBody* body : bodies) {
        btRigidBody* own = body ? body->_body.get() : nullptr;
        const btBroadphaseProxy* proxy = own ? own->getBroadphaseHandle() : nullptr;
        if (!proxy || !body->_touchesByQuery || body->_colliders.empty()) continue;
        const int layer = body->Object().Layer();
        result.self = own;
        for (btCollisionObject* object : near) {
            const btBroadphaseProxy* theirs = object->getBroadphaseHandle();
            if (!theirs || !TestAabbAgainstAabb2(proxy->m_aabbMin, proxy->m_aabbMax, theirs->m_aabbMin, theirs->m_aabbMax)) {
                continue;
            }
            if (GetIgnoreLayerCollision(layer, LayerOf(object))) continue;
            if (object->getActivationState() == DISABLE_SIMULATION) continue;
            if (!own->checkCollideWith(object) || !object->checkCollideWith(own)) continue;
            if (!trianglesNear(*object, own)) continue;
            world.contactPairTest(own, object, result);
        }
    }
}

}  // namespace engine
