#include "engine/physics/TerrainContacts.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>
#include <LinearMath/btPoolAllocator.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/physics/RingHullShape.h"
#include "engine/physics/TerrainShape.h"

namespace engine {

namespace {

// How far a convex shape reaches from its centre along a unit direction, at most: exactly for
// boxes, spheres and capsules (whose farthest points Bullet finds exactly so), and for a hull by
// the cylinder about its x axis that holds a ring hull's points (a tyre's). Other shapes are
// bounded by their box in the world.
class Reach {
public:
    // Sets the bound up for `shape` at `frame`; false when nothing usable comes out.
    bool Prepare(const btConvexShape& shape, const btTransform& frame) {
        const btMatrix3x3& basis = frame.getBasis();
        _centre = frame.getOrigin();
        _kind = Kind::Box;
        _radius = 0;
        switch (shape.getShapeType()) {
            case BOX_SHAPE_PROXYTYPE: {
                const auto& box = static_cast<const btBoxShape&>(shape);
                const btVector3 half = box.getHalfExtentsWithoutMargin() + btVector3(1, 1, 1) * box.getMargin();
                for (int i = 0; i < 3; ++i) {
                    _axes[i] = basis.getColumn(i);
                    _extents[i] = half[i];
                }
                break;
            }
            case SPHERE_SHAPE_PROXYTYPE:
                for (int i = 0; i < 3; ++i) {
                    _axes[i] = btVector3(0, 0, 0);
                    _extents[i] = 0;
                }
                _radius = shape.getMargin();
                break;
            case CAPSULE_SHAPE_PROXYTYPE: {
                const auto& capsule = static_cast<const btCapsuleShape&>(shape);
                for (int i = 0; i < 3; ++i) {
                    _axes[i] = btVector3(0, 0, 0);
                    _extents[i] = 0;
                }
                _axes[0] = basis.getColumn(capsule.getUpAxis());
                _extents[0] = capsule.getHalfHeight();
                _radius = capsule.getMargin();
                break;
            }
            default:
                if (const auto* rings = dynamic_cast<const RingHullShape*>(&shape)) {
                    btScalar halfWidth, radius;
                    rings->Cylinder(halfWidth, radius);
                    _kind = Kind::Cylinder;
                    _axes[0] = basis.getColumn(0);
                    _extents[0] = halfWidth + shape.getMargin();
                    _radius = radius + shape.getMargin();
                } else {
                    btVector3 lo, hi;
                    shape.getAabb(frame, lo, hi);
                    _centre = (lo + hi) * btScalar(0.5);
                    const btVector3 half = (hi - lo) * btScalar(0.5);
                    for (int i = 0; i < 3; ++i) {
                        _axes[i] = btVector3(0, 0, 0);
                        _axes[i][i] = 1;
                        _extents[i] = half[i];
                    }
                }
                break;
        }
        _size = std::max({std::abs(_centre.x()), std::abs(_centre.y()), std::abs(_centre.z())}) + _radius +
                _extents[0] + _extents[1] + _extents[2];
        return std::isfinite(_size);
    }

    const btVector3& Centre() const { return _centre; }
    // The sizes involved, for the slack.
    btScalar Size() const { return _size; }

    btScalar Along(const btVector3& direction) const {
        if (_kind == Kind::Cylinder) {
            const btScalar along = direction.dot(_axes[0]);
            const btScalar across = std::sqrt(std::max(btScalar(0), btScalar(1) - along * along));
            return std::abs(along) * _extents[0] + across * _radius;
        }
        return std::abs(direction.dot(_axes[0])) * _extents[0] + std::abs(direction.dot(_axes[1])) * _extents[1] +
               std::abs(direction.dot(_axes[2])) * _extents[2] + _radius;
    }

private:
    enum class Kind { Box, Cylinder };
    Kind _kind = Kind::Box;
    btVector3 _centre;
    btVector3 _axes[3];
    btScalar _extents[3] = {0, 0, 0};
    btScalar _radius = 0;
    btScalar _size = 0;
};

// The query under way: the pair, the threshold and the shape's reach, set up on the first
// triangle. Kept beside the algorithm, which must fit Bullet's pool of algorithms.
struct Query {
    enum class State { Unprepared, Ready, Unusable };
    const btCollisionObjectWrapper* convex = nullptr;
    const btCollisionObjectWrapper* terrain = nullptr;
    btScalar threshold = 0;
    State state = State::Unprepared;
    Reach reach;
};
thread_local Query t_query;

// Bullet's triangle callback, with a first look at each triangle: one whose plane the shape
// clears by more than the contact threshold (and a slack far above the rounding of Bullet's own
// test) is one the callback would drop before doing anything with it.
ATTRIBUTE_ALIGNED16(class) TerrainTriangles : public btConvexTriangleCallback {
public:
    BT_DECLARE_ALIGNED_ALLOCATOR();

    TerrainTriangles(btDispatcher* dispatcher, const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                     bool swapped)
        : btConvexTriangleCallback(dispatcher, body0, body1, swapped) {}

    void processTriangle(btVector3* triangle, int partId, int triangleIndex) override {
        if (ClearOf(triangle)) return;
        btConvexTriangleCallback::processTriangle(triangle, partId, triangleIndex);
    }

private:
    // Whether the shape lies wholly on one side of the triangle's plane, farther from it than the
    // threshold plus the slack. Bullet's callback measures the same distance along its own normal
    // from the shape's farthest point that way, which lies within the reach.
    static bool ClearOf(const btVector3* triangle) {
        Query& q = t_query;
        if (q.state == Query::State::Unprepared) {
            const auto* shape = static_cast<const btConvexShape*>(q.convex->getCollisionShape());
            q.state = q.reach.Prepare(*shape, q.convex->getWorldTransform()) ? Query::State::Ready
                                                                              : Query::State::Unusable;
        }
        if (q.state != Query::State::Ready) return false;
        const btTransform& frame = q.terrain->getWorldTransform();
        const btVector3 a = frame * triangle[0], b = frame * triangle[1], c = frame * triangle[2];
        btVector3 normal = (b - a).cross(c - a);
        const btScalar length = normal.length();
        if (!(length > btScalar(1e-6)) || !std::isfinite(length)) return false;
        normal /= length;
        const btScalar reach = q.reach.Along(normal);
        const btScalar apart = normal.dot(q.reach.Centre()) - normal.dot(a);  // centre above the plane
        // Rounding in either test grows with the coordinates' size: a few millionths of them, with
        // a floor, is hundreds of times what both can be off by.
        const btScalar size = std::max({std::abs(a.x()), std::abs(a.y()), std::abs(a.z())}) + q.reach.Size();
        const btScalar limit = q.threshold + btScalar(1e-4) + btScalar(4e-6) * size;
        return apart - reach > limit || -apart - reach > limit;
    }
};

static_assert(sizeof(TerrainTriangles) == sizeof(btConvexTriangleCallback));

// Bullet's convex against triangle mesh algorithm, step for step, with the callback above.
ATTRIBUTE_ALIGNED16(class) TerrainAlgorithm : public btActivatingCollisionAlgorithm {
public:
    BT_DECLARE_ALIGNED_ALLOCATOR();

    TerrainAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                     const btCollisionObjectWrapper* body1, bool swapped)
        : btActivatingCollisionAlgorithm(ci, body0, body1), _triangles(ci.m_dispatcher1, body0, body1, swapped),
          _swapped(swapped) {}

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& info, btManifoldResult* result) override {
        const btCollisionObjectWrapper* convex = _swapped ? body1 : body0;
        const btCollisionObjectWrapper* terrain = _swapped ? body0 : body1;
        if (!terrain->getCollisionShape()->isConcave() || !convex->getCollisionShape()->isConvex()) return;
        const auto* shape = static_cast<const btConcaveShape*>(terrain->getCollisionShape());
        result->setPersistentManifold(_triangles.m_manifoldPtr);
        if (NothingUnder(convex, terrain, shape->getMargin() + result->m_closestPointDistanceThreshold)) {
            // No triangle can reach into the query's box: the query would hand on none, and the
            // triangle callback's set-up is only ever read by the triangles it is handed.
            _triangles.m_manifoldPtr->setBodies(convex->getCollisionObject(), terrain->getCollisionObject());
            result->refreshContactPoints();
            return;
        }
        _triangles.setTimeStepAndCounters(shape->getMargin(), info, convex, terrain, result);
        _triangles.m_manifoldPtr->setBodies(convex->getCollisionObject(), terrain->getCollisionObject());
        Query& query = t_query;
        query.convex = convex;
        query.terrain = terrain;
        query.threshold = _triangles.m_manifoldPtr->getContactBreakingThreshold() + result->m_closestPointDistanceThreshold;
        query.state = Query::State::Unprepared;
        shape->processAllTriangles(&_triangles, _triangles.getAabbMin(), _triangles.getAabbMax());
        query.convex = query.terrain = nullptr;
        _lastMet = query.state != Query::State::Unprepared;
        result->refreshContactPoints();
        _triangles.clearWrapperData();
    }

    // Continuous collision is not used by the world (it steps discretely).
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return btScalar(1);
    }

    void getAllContactManifolds(btManifoldArray& manifolds) override {
        if (_triangles.m_manifoldPtr) manifolds.push_back(_triangles.m_manifoldPtr);
    }

private:
    // Whether the terrain surely has no triangle in the query's box: the box round the shape's
    // bounding sphere, grown by `grow` and a slack far above the rounding of the query's own box,
    // holds that box, and no cell under it reaches into it. Not asked while the queries are handed
    // triangles (the shape is then most often still on the ground).
    bool NothingUnder(const btCollisionObjectWrapper* convex, const btCollisionObjectWrapper* terrain, btScalar grow) {
        if (_lastMet) return false;
        const btCollisionShape* shape = convex->getCollisionShape();
        if (shape != _sphereOf || shape->getLocalScaling() != _sphereScaling || shape->getMargin() != _sphereMargin) {
            shape->getBoundingSphere(_sphereCentre, _sphereRadius);
            _sphereOf = shape;
            _sphereScaling = shape->getLocalScaling();
            _sphereMargin = shape->getMargin();
        }
        const btVector3 world = convex->getWorldTransform() * _sphereCentre;
        const btVector3 centre = terrain->getWorldTransform().invXform(world);
        const btScalar size = std::max({std::abs(world.x()), std::abs(world.y()), std::abs(world.z()),
                                        std::abs(centre.x()), std::abs(centre.y()), std::abs(centre.z())});
        const btScalar reach = _sphereRadius + grow + btScalar(1e-3) + btScalar(1e-5) * size;
        if (!std::isfinite(reach + centre.x() + centre.y() + centre.z())) return false;
        const btVector3 lo = centre - btVector3(reach, reach, reach), hi = centre + btVector3(reach, reach, reach);
        const auto* ground = static_cast<const TerrainShape*>(terrain->getCollisionShape());
        // A box found clear before, round the shape as it was then, holds this one.
        if (_clearOf == ground->Serial() && lo.x() >= _clear[0] && lo.y() >= _clear[1] && lo.z() >= _clear[2] &&
            hi.x() <= _clear[3] && hi.y() <= _clear[4] && hi.z() <= _clear[5]) {
            return true;
        }
        _clearOf = 0;
        // A box grown round this one, found clear, serves the next steps as well.
        if (_growTries > 0) {
            --_growTries;
        } else {
            const btVector3 grow(kClearGrowth, kClearRise, kClearGrowth);
            if (!ground->MayMeet(lo - grow, hi + grow)) {
                const btVector3 a = lo - grow, b = hi + grow;
                for (int i = 0; i < 3; ++i) {
                    _clear[i] = a[i];
                    _clear[3 + i] = b[i];
                }
                _clearOf = ground->Serial();
                return true;
            }
            _growTries = kGrowthPause;
        }
        return !ground->MayMeet(lo, hi);
    }

    TerrainTriangles _triangles;
    bool _swapped;
    bool _lastMet = false;  // the last query was handed triangles
    const btCollisionShape* _sphereOf = nullptr;  // the shape the bounding sphere below is for
    btVector3 _sphereScaling;
    btScalar _sphereMargin = 0;
    btVector3 _sphereCentre;
    btScalar _sphereRadius = 0;
    // A box in the terrain's frame with no triangle reaching into it, and the terrain's serial (0:
    // none kept): the shape's box grown by kClearGrowth across and kClearRise up and down (a body
    // travels far more across than up). After a grown box met ground, the next kGrowthPause asks
    // check the shape's own box alone.
    static constexpr btScalar kClearGrowth = btScalar(1.0);
    static constexpr btScalar kClearRise = btScalar(0.1);
    static constexpr int kGrowthPause = 8;
    uint64_t _clearOf = 0;
    float _clear[6] = {0, 0, 0, 0, 0, 0};
    int _growTries = 0;
};

// Bullet's compound algorithm, step for step (the same child algorithms, made and freed at the
// same moments, the same order of children and calls), against a terrain: each child's world
// transform and box are found once, where Bullet finds them again for the children it keeps, and
// the terrain's box once for all children.
ATTRIBUTE_ALIGNED16(class) CompoundTerrainAlgorithm : public btActivatingCollisionAlgorithm {
public:
    BT_DECLARE_ALIGNED_ALLOCATOR();

    CompoundTerrainAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                             const btCollisionObjectWrapper* body1, bool swapped)
        : btActivatingCollisionAlgorithm(ci, body0, body1), _swapped(swapped), _sharedManifold(ci.m_manifold) {
        const btCollisionObjectWrapper* compound = swapped ? body1 : body0;
        _revision = static_cast<const btCompoundShape*>(compound->getCollisionShape())->getUpdateRevision();
        MakeChildren(body0, body1);
    }

    ~CompoundTerrainAlgorithm() override { FreeChildren(); }

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& info, btManifoldResult* result) override {
        const btCollisionObjectWrapper* compoundWrap = _swapped ? body1 : body0;
        const btCollisionObjectWrapper* other = _swapped ? body0 : body1;
        const auto* compound = static_cast<const btCompoundShape*>(compoundWrap->getCollisionShape());
        if (compound->getUpdateRevision() != _revision) {
            FreeChildren();
            MakeChildren(body0, body1);
            _revision = compound->getUpdateRevision();
        }
        const int count = _children.size();
        if (count == 0) return;

        // Every child's manifold with points is brought up to date first.
        _manifolds.resize(0);
        for (int i = 0; i < count; ++i) {
            if (!_children[i]) continue;
            _children[i]->getAllContactManifolds(_manifolds);
            for (int m = 0; m < _manifolds.size(); ++m) {
                if (_manifolds[m]->getNumContacts()) {
                    result->setPersistentManifold(_manifolds[m]);
                    result->refreshContactPoints();
                    result->setPersistentManifold(nullptr);
                }
            }
            _manifolds.resize(0);
        }

        Pass pass{compoundWrap, other, info, result, {}, {}, nullptr};
        std::array<ChildState, 16> few;
        std::vector<ChildState> many;
        if (count <= static_cast<int>(few.size())) {
            pass.children = few.data();
        } else {
            many.resize(static_cast<size_t>(count));
            pass.children = many.data();
        }
        for (int i = 0; i < count; ++i) pass.children[i].found = false;
        other->getCollisionShape()->getAabb(other->getWorldTransform(), pass.otherMin, pass.otherMax);

        if (const btDbvt* tree = compound->getDynamicAabbTree()) {
            // The children whose boxes in the compound's frame meet the other shape's box there.
            btVector3 lo, hi;
            const btTransform otherInCompound = compoundWrap->getWorldTransform().inverse() * other->getWorldTransform();
            other->getCollisionShape()->getAabb(otherInCompound, lo, hi);
            const btScalar t = result->m_closestPointDistanceThreshold;
            lo -= btVector3(t, t, t);
            hi += btVector3(t, t, t);
            struct Leaves : btDbvt::ICollide {
                CompoundTerrainAlgorithm* self;
                Pass* pass;
                void Process(const btDbvtNode* leaf) override { self->Visit(*pass, leaf->dataAsInt); }
            } leaves;
            leaves.self = this;
            leaves.pass = &pass;
            const ATTRIBUTE_ALIGNED16(btDbvtVolume) bounds = btDbvtVolume::FromMM(lo, hi);
            tree->collideTVNoStackAlloc(tree->m_root, bounds, _stack, leaves);
        } else {
            for (int i = 0; i < count; ++i) Visit(pass, i);
        }

        // Children whose boxes no longer meet the other shape's lose their algorithms.
        for (int i = 0; i < count; ++i) {
            if (!_children[i]) continue;
            ChildState& c = pass.children[i];
            if (!c.found) Place(pass, i);
            if (!TestAabbAgainstAabb2(c.min, c.max, pass.otherMin, pass.otherMax)) {
                _children[i]->~btCollisionAlgorithm();
                m_dispatcher->freeCollisionAlgorithm(_children[i]);
                _children[i] = nullptr;
            }
        }
    }

    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return btScalar(1);
    }

    void getAllContactManifolds(btManifoldArray& manifolds) override {
        for (int i = 0; i < _children.size(); ++i) {
            if (_children[i]) _children[i]->getAllContactManifolds(manifolds);
        }
    }

private:
    // A child's world transform and box, found once a pass.
    struct ChildState {
        bool found;
        btTransform transform;
        btVector3 min, max;
    };
    struct Pass {
        const btCollisionObjectWrapper* compound;
        const btCollisionObjectWrapper* other;
        const btDispatcherInfo& info;
        btManifoldResult* result;
        btVector3 otherMin, otherMax;
        ChildState* children;
    };

    void Place(Pass& pass, int index) {
        const auto* compound = static_cast<const btCompoundShape*>(pass.compound->getCollisionShape());
        ChildState& c = pass.children[index];
        c.transform = pass.compound->getWorldTransform() * compound->getChildTransform(index);
        compound->getChildShape(index)->getAabb(c.transform, c.min, c.max);
        c.found = true;
    }

    void Visit(Pass& pass, int index) {
        const auto* compound = static_cast<const btCompoundShape*>(pass.compound->getCollisionShape());
        const btCollisionShape* shape = compound->getChildShape(index);
        if (gCompoundChildShapePairCallback &&
            !gCompoundChildShapePairCallback(pass.other->getCollisionShape(), shape)) {
            return;
        }
        Place(pass, index);
        const ChildState& c = pass.children[index];
        btManifoldResult* result = pass.result;
        const btScalar t = result->m_closestPointDistanceThreshold;
        const btVector3 min = c.min - btVector3(t, t, t), max = c.max + btVector3(t, t, t);
        if (!TestAabbAgainstAabb2(min, max, pass.otherMin, pass.otherMax)) return;
        btTransform preTransform = compound->getChildTransform(index);
        if (pass.compound->m_preTransform) preTransform = preTransform * (*pass.compound->m_preTransform);
        btCollisionObjectWrapper childWrap(pass.compound, shape, pass.compound->getCollisionObject(), c.transform,
                                           preTransform, -1, index);
        btCollisionAlgorithm* algorithm = nullptr;
        bool own = false;
        if (t > 0) {
            algorithm = m_dispatcher->findAlgorithm(&childWrap, pass.other, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
            own = true;
        } else {
            if (!_children[index]) {
                _children[index] = m_dispatcher->findAlgorithm(&childWrap, pass.other, _sharedManifold,
                                                               BT_CONTACT_POINT_ALGORITHMS);
            }
            algorithm = _children[index];
        }
        const btCollisionObjectWrapper* kept = nullptr;
        const bool first = result->getBody0Internal() == pass.compound->getCollisionObject();
        if (first) {
            kept = result->getBody0Wrap();
            result->setBody0Wrap(&childWrap);
            result->setShapeIdentifiersA(-1, index);
        } else {
            kept = result->getBody1Wrap();
            result->setBody1Wrap(&childWrap);
            result->setShapeIdentifiersB(-1, index);
        }
        algorithm->processCollision(&childWrap, pass.other, pass.info, result);
        if (result->getBody0Internal() == pass.compound->getCollisionObject()) {
            result->setBody0Wrap(kept);
        } else {
            result->setBody1Wrap(kept);
        }
        if (own) {
            algorithm->~btCollisionAlgorithm();
            m_dispatcher->freeCollisionAlgorithm(algorithm);
        }
    }

    void MakeChildren(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1) {
        const btCollisionObjectWrapper* compoundWrap = _swapped ? body1 : body0;
        const btCollisionObjectWrapper* other = _swapped ? body0 : body1;
        const auto* compound = static_cast<const btCompoundShape*>(compoundWrap->getCollisionShape());
        const int count = compound->getNumChildShapes();
        _children.resize(count);
        for (int i = 0; i < count; ++i) {
            if (compound->getDynamicAabbTree()) {
                _children[i] = nullptr;
            } else {
                btCollisionObjectWrapper childWrap(compoundWrap, compound->getChildShape(i), compoundWrap->getCollisionObject(),
                                                   compoundWrap->getWorldTransform(), -1, i);
                _children[i] = m_dispatcher->findAlgorithm(&childWrap, other, _sharedManifold, BT_CONTACT_POINT_ALGORITHMS);
            }
        }
    }

    void FreeChildren() {
        for (int i = 0; i < _children.size(); ++i) {
            if (_children[i]) {
                _children[i]->~btCollisionAlgorithm();
                m_dispatcher->freeCollisionAlgorithm(_children[i]);
            }
        }
    }

    btAlignedObjectArray<btCollisionAlgorithm*> _children;
    btManifoldArray _manifolds;
    btNodeStack _stack;
    bool _swapped;
    btPersistentManifold* _sharedManifold;
    int _revision = 0;
};

bool IsTerrain(const btCollisionObjectWrapper* wrap) {
    return wrap->getCollisionShape()->getUserIndex() == kTerrainShapeTag;
}

}  // namespace

// Terrains get the algorithm above; other meshes what Bullet would have made.
btCollisionAlgorithm* TerrainContacts::Maker::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                                      const btCollisionObjectWrapper* body0,
                                                                      const btCollisionObjectWrapper* body1) {
    if (!IsTerrain(terrainFirst ? body0 : body1)) return stock->CreateCollisionAlgorithm(ci, body0, body1);
    const btCollisionShape* shape = (terrainFirst ? body1 : body0)->getCollisionShape();
    if (shape->isCompound()) {
        // A compound that keeps a tree of its children is left to Bullet.
        if (static_cast<const btCompoundShape*>(shape)->getDynamicAabbTree()) {
            return stock->CreateCollisionAlgorithm(ci, body0, body1);
        }
        void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CompoundTerrainAlgorithm));
        return new (memory) CompoundTerrainAlgorithm(ci, body0, body1, terrainFirst);
    }
    void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(TerrainAlgorithm));
    return new (memory) TerrainAlgorithm(ci, body0, body1, terrainFirst);
}

int TerrainContacts::AlgorithmSize() {
    return static_cast<int>(std::max(sizeof(TerrainAlgorithm), sizeof(CompoundTerrainAlgorithm)));
}

bool TerrainContacts::Install(btCollisionDispatcher& dispatcher, btCollisionConfiguration& configuration) {
    // Bullet's pool hands out slots of one size whatever is asked for.
    if (configuration.getCollisionAlgorithmPool()->getElementSize() < AlgorithmSize()) return false;
    auto install = [&](int type, Maker& convexFirst, Maker& terrainFirst) {
        convexFirst.stock = configuration.getCollisionAlgorithmCreateFunc(type, TRIANGLE_MESH_SHAPE_PROXYTYPE);
        terrainFirst.stock = configuration.getCollisionAlgorithmCreateFunc(TRIANGLE_MESH_SHAPE_PROXYTYPE, type);
        terrainFirst.terrainFirst = true;
        dispatcher.registerCollisionCreateFunc(type, TRIANGLE_MESH_SHAPE_PROXYTYPE, &convexFirst);
        dispatcher.registerCollisionCreateFunc(TRIANGLE_MESH_SHAPE_PROXYTYPE, type, &terrainFirst);
    };
    for (int type = 0; type < CONCAVE_SHAPES_START_HERE; ++type) install(type, _makers[type][0], _makers[type][1]);
    install(COMPOUND_SHAPE_PROXYTYPE, _compoundMakers[0], _compoundMakers[1]);
    return true;
}

}  // namespace engine
