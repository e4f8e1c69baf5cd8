#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "engine/core/Errors.h"
#include "engine/physics/BulletBridge.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/physics/TerrainShape.h"
#include "engine/scene/SceneObject.h"

namespace engine {

namespace {

float Combine(MaterialCombine mode, float a, float b) {
    switch (mode) {
        case MaterialCombine::Minimum: return std::min(a, b);
        case MaterialCombine::Multiply: return a * b;
        case MaterialCombine::Maximum: return std::max(a, b);
        default: return 0.5f * (a + b);
    }
}

// Bullet multiplies the two frictions; colliders here say how theirs combine (the stronger rule of
// the two wins: average < minimum < multiply < maximum).
bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                      const btCollisionObjectWrapper* w1, int part1, int index1) {
    // A contact on a mesh or terrain triangle takes the normal of the surface, not of an inner edge.
    // Bullet's edge correction works on the point's B side; when the triangle is on the A side
    // (the static collider entered the world first), the point is turned round for it and back.
    // A terrain works out a triangle's edge information when something first touches it.
    auto prepare = [](const btCollisionObjectWrapper* w, int index) {
        btCollisionShape* whole = const_cast<btCollisionShape*>(w->getCollisionObject()->getCollisionShape());
        if (whole->getUserIndex() == kTerrainShapeTag) static_cast<TerrainShape*>(whole)->PrepareEdgeInfo(index);
    };
    if (w1->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE) {
        prepare(w1, index1);
        btAdjustInternalEdgeContacts(cp, w1, w0, part1, index1);
    } else if (w0->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE) {
        prepare(w0, index0);
        auto turn = [&cp] {
            std::swap(cp.m_positionWorldOnA, cp.m_positionWorldOnB);
            std::swap(cp.m_localPointA, cp.m_localPointB);
            cp.m_normalWorldOnB = -cp.m_normalWorldOnB;
        };
        turn();
        btAdjustInternalEdgeContacts(cp, w0, w1, part0, index0);
        turn();
    }
    const Collider* a = ColliderOf(w0->getCollisionObject(), index0);
    const Collider* b = ColliderOf(w1->getCollisionObject(), index1);
    if (!a || !b) return false;
    const PhysicMaterial& ma = a->Material();
    const PhysicMaterial& mb = b->Material();
    cp.m_combinedFriction = Combine(std::max(ma.frictionCombine, mb.frictionCombine), ma.dynamicFriction,
                                    mb.dynamicFriction);
    cp.m_combinedRestitution =
        Combine(std::max(ma.bounceCombine, mb.bounceCombine), ma.bounciness, mb.bounciness);
    return true;
}

bool IsStaticCollider(const btCollisionObject* o) {
    return o->getUserIndex() == static_cast<int>(ObjectKind::StaticCollider);
}

// A body asleep (RigidBody::SetSleep).
bool IsSleepingBody(const btCollisionObject* o) {
    return o->getUserIndex() == static_cast<int>(ObjectKind::Body) && o->getActivationState() == ISLAND_SLEEPING;
}

// A body with no colliders (a joint rig's mass, a kinematic anchor): nothing of it can touch
// anything, so its bounds are never needed and none of its pairs is worth a visit.
bool IsShapelessBody(const btCollisionObject* o) {
    return o->getUserIndex() == static_cast<int>(ObjectKind::Body) &&
           static_cast<const btCompoundShape*>(o->getCollisionShape())->getNumChildShapes() == 0;
}

// Broadphase: every pair except two static colliders and pairs whose layers ignore each other
// (bodies riding inside others, a rider's limbs in the bike, never pay for their pair). Layers are
// checked again in the narrowphase, so that ignoring a pair of layers acts at the next step; letting
// them meet again hands the bodies on them to the broadphase anew.
struct PairFilter : btOverlapFilterCallback {
    explicit PairFilter(const PhysicsWorld& w) : world(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        if (!a || !b) return false;
        if (IsStaticCollider(a) && IsStaticCollider(b)) return false;
        if (TouchesByQuery(a) || TouchesByQuery(b)) return false;
        return !world.GetIgnoreLayerCollision(LayerOf(a), LayerOf(b));
    }
    const PhysicsWorld& world;
};

// Bullet skips pairs in which neither object is active and pairs of static or kinematic objects;
// here kinematic bodies meet static colliders too (their touches are reported), and the layer
// matrix decides.
class LayerDispatcher : public btCollisionDispatcher {
public:
    LayerDispatcher(btCollisionConfiguration* configuration, const PhysicsWorld& world)
        : btCollisionDispatcher(configuration), _world(world) {}

    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        if (a->getActivationState() == DISABLE_SIMULATION || b->getActivationState() == DISABLE_SIMULATION) {
            return false;
        }
        if (IsStaticCollider(a) && IsStaticCollider(b)) return false;
        // A sleeping body lies as it lay on what does not move (static colliders, other sleepers):
        // their contact points stand as they were.
        if (IsSleepingBody(a) ? IsStaticCollider(b) || IsSleepingBody(b) : IsSleepingBody(b) && IsStaticCollider(a)) {
            return false;
        }
        if (IsShapelessBody(a) || IsShapelessBody(b)) return false;
        if (TouchesByQuery(a) || TouchesByQuery(b)) return false;
        if (!a->checkCollideWith(b) || !b->checkCollideWith(a)) return false;
        return !_world.GetIgnoreLayerCollision(LayerOf(a), LayerOf(b));
    }

private:
    const PhysicsWorld& _world;
};

// Bullet's per-step loops over every collision object, narrowed to the bodies. Static colliders
// are asleep and never woken (Bullet wakes only what is neither static nor kinematic), so their
// bounds are left alone and no kinematic state is saved for them; their island records are set
// once when they enter the world to what every step would write into them (no island, no solver
// body, a full step's hit fraction), and nothing else writes them. Visiting only the bodies, in
// the order Bullet keeps all objects, does exactly what the full loops did.
class BodiesOnlyWorld : public btDiscreteDynamicsWorld {
public:
    BodiesOnlyWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                    btCollisionConfiguration* configuration);

    void updateAabbs() override {
        if (m_forceUpdateAllAabbs) {
            btDiscreteDynamicsWorld::updateAabbs();
            return;
        }
        for (btCollisionObject* object : BodiesInWorldOrder()) {
            if (!object->isActive() || IsShapelessBody(object)) continue;
            if (TouchesByQuery(object)) {
                KeepBounds(*object);
            } else {
                updateSingleAabb(object);
            }
        }
    }

    // A body that asks what it touches has no pairs to keep: only its bounds are kept, for its
    // questions and for casts, as updateSingleAabb works them out (its broadphase leaf stays
    // where it was; nothing pairs with it).
    void KeepBounds(btCollisionObject& object) {
        btVector3 lo, hi;
        object.getCollisionShape()->getAabb(object.getWorldTransform(), lo, hi);
        const btVector3 reach(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
        btBroadphaseProxy* proxy = object.getBroadphaseHandle();
        proxy->m_aabbMin = lo - reach;
        proxy->m_aabbMax = hi + reach;
    }

    // The bodies in the order they stand in the world's list of every object (which changes only
    // when something enters or leaves the world: a removal moves the last object into its place).
    const std::vector<btCollisionObject*>& BodiesInWorldOrder() {
        if (!_orderStale) return _ordered;
        _ordered.clear();
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) _ordered.push_back(m_nonStaticRigidBodies[i]);
        std::sort(_ordered.begin(), _ordered.end(), [](const btCollisionObject* a, const btCollisionObject* b) {
            return a->getWorldArrayIndex() < b->getWorldArrayIndex();
        });
        _orderStale = false;
        return _ordered;
    }

    void addCollisionObject(btCollisionObject* object, int group, int mask) override {
        _orderStale = true;
        btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
    }
    void removeCollisionObject(btCollisionObject* object) override {
        _orderStale = true;
        btDiscreteDynamicsWorld::removeCollisionObject(object);
    }
    void addRigidBody(btRigidBody* body) override {
        _orderStale = true;
        btDiscreteDynamicsWorld::addRigidBody(body);
    }
    void addRigidBody(btRigidBody* body, int group, int mask) override {
        _orderStale = true;
        btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
    }
    void removeRigidBody(btRigidBody* body) override {
        _orderStale = true;
        btDiscreteDynamicsWorld::removeRigidBody(body);
    }

    // One step of `seconds` in `parts` equal steps: forces and gravity act through all of them,
    // kinematic bodies move once (their velocity is that of the whole step's move). `beforePart`
    // runs before each part.
    void StepInParts(btScalar seconds, int parts, const std::function<void()>& beforePart) {
        m_localTime = 0;
        _beforePart = &beforePart;
        // A hair over the whole step, so that it divides into exactly `parts` steps.
        stepSimulation(seconds * btScalar(1.00001), parts, seconds / static_cast<btScalar>(parts));
        _beforePart = nullptr;
        m_localTime = 0;
    }

    static void SetIslandRecordsOfStatic(btCollisionObject& object) {
        object.setIslandTag(-1);
        object.setCompanionId(-2);
        object.setHitFraction(1.0f);
    }

protected:
    // Bullet's own, with each body's own time to fall asleep (RigidBody::Sleep) in place of one
    // time for all; bodies that never sleep are left alone.
    void updateActivationState(btScalar timeStep) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            const int before = body->getActivationState();
            if (before == DISABLE_DEACTIVATION || before == DISABLE_SIMULATION) continue;
            body->updateDeactivation(timeStep);
            const float after = static_cast<const RigidBody*>(body->getUserPointer())->SleepSettings().seconds;
            const int state = body->getActivationState();
            if (state == ISLAND_SLEEPING || state == WANTS_DEACTIVATION || body->getDeactivationTime() > after) {
                if (state == ACTIVE_TAG) body->setActivationState(WANTS_DEACTIVATION);
                if (state == ISLAND_SLEEPING) {
                    body->setLinearVelocity(btVector3(0, 0, 0));
                    body->setAngularVelocity(btVector3(0, 0, 0));
                }
            } else {
                body->setActivationState(ACTIVE_TAG);
            }
        }
    }

    void internalSingleStepSimulation(btScalar timeStep) override {
        if (_beforePart) (*_beforePart)();
        btDiscreteDynamicsWorld::internalSingleStepSimulation(timeStep);
    }

    void saveKinematicState(btScalar timeStep) override {
        for (btCollisionObject* object : BodiesInWorldOrder()) {
            auto* body = btRigidBody::upcast(object);
            // A body that asks what it touches pushes nothing: it needs no velocity of its move.
            if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject() && !TouchesByQuery(body)) {
                body->saveKinematicState(timeStep);
            }
        }
    }

private:
    std::vector<btCollisionObject*> _ordered;
    bool _orderStale = true;
    const std::function<void()>* _beforePart = nullptr;
};

// The island bookkeeping of Bullet's own manager, over the bodies only (see BodiesOnlyWorld).
class BodiesOnlyIslands : public btSimulationIslandManager {
public:
    void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override {
        int index = 0;
        for (btCollisionObject* object : static_cast<BodiesOnlyWorld*>(world)->BodiesInWorldOrder()) {
            if (!object->isStaticOrKinematicObject()) object->setIslandTag(index++);
            object->setCompanionId(-1);
            object->setHitFraction(1.0f);
        }
        initUnionFind(index);
        findUnions(dispatcher, world);
    }

    void storeIslandActivationState(btCollisionWorld* world) override {
        int index = 0;
        for (btCollisionObject* object : static_cast<BodiesOnlyWorld*>(world)->BodiesInWorldOrder()) {
            if (!object->isStaticOrKinematicObject()) {
                object->setIslandTag(getUnionFind().find(index));
                getUnionFind().getElement(index).m_sz = object->getWorldArrayIndex();
                object->setCompanionId(-1);
                ++index;
            } else {
                object->setIslandTag(-1);
                object->setCompanionId(-2);
            }
        }
    }
};

BodiesOnlyWorld::BodiesOnlyWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                                 btConstraintSolver* solver, btCollisionConfiguration* configuration)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration) {
    m_islandManager->~btSimulationIslandManager();
    btAlignedFree(m_islandManager);
    m_islandManager = new (btAlignedAlloc(sizeof(BodiesOnlyIslands), 16)) BodiesOnlyIslands();
}

}  // namespace

Collider* ColliderOf(const btCollisionObject* object, int childIndex) {
    if (!object) return nullptr;
    if (IsStaticCollider(object) || object->getUserIndex() == static_cast<int>(ObjectKind::BodyTrigger)) {
        return static_cast<Collider*>(object->getUserPointer());
    }
    if (object->getUserIndex() != static_cast<int>(ObjectKind::Body)) return nullptr;
    auto* compound = static_cast<const btCompoundShape*>(object->getCollisionShape());
    if (compound->getNumChildShapes() == 0) return nullptr;
    if (childIndex < 0 || childIndex >= compound->getNumChildShapes()) childIndex = 0;
    return static_cast<Collider*>(compound->getChildShape(childIndex)->getUserPointer());
}

int LayerOf(const btCollisionObject* object) {
    if (IsStaticCollider(object) || object->getUserIndex() == static_cast<int>(ObjectKind::BodyTrigger)) {
        return static_cast<const Collider*>(object->getUserPointer())->Layer();
    }
    return static_cast<const RigidBody*>(object->getUserPointer())->Object().Layer();
}

btTransform ColliderFrame(const Collider& collider) {
    static_assert(sizeof(btTransform) <= sizeof(collider._castFrame) && alignof(btTransform) <= 16);
    if (collider._staticObject) {
        // A static collider stands where the world last placed it: the frame is worked out once.
        btTransform frame;
        if (collider._castFrameKnown) {
            std::memcpy(static_cast<void*>(&frame), collider._castFrame, sizeof frame);
            return frame;
        }
        const btTransform unshift(btQuaternion::getIdentity(), ToBt(-collider._shapeOffset));
        frame = static_cast<const btCollisionObject*>(collider._staticObject)->getWorldTransform() * unshift;
        std::memcpy(collider._castFrame, static_cast<const void*>(&frame), sizeof frame);
        collider._castFrameKnown = true;
        return frame;
    }
    btTransform unshift(btQuaternion::getIdentity(), ToBt(-collider._shapeOffset));
    RigidBody* body = collider.AttachedRigidBody();
    if (body && body->_body && collider.IsTrigger()) {
        return body->_body->getWorldTransform() * body->ChildTransform(collider) * unshift;
    }
    if (body && body->_body && collider._childIndex >= 0 &&
        collider._childIndex < body->_compound->getNumChildShapes()) {
        return body->_body->getWorldTransform() * body->_compound->getChildTransform(collider._childIndex) * unshift;
    }
    const Transform& t = collider.GetTransform();
    return ToBt(t.Position(), collider.AxisAligned() ? Identity() : t.Rotation());
}

namespace {
// Bullet's stock pools hold 4096 contact manifolds and 4096 pair algorithms up front (4.4 MB,
// written through when made); a ride keeps a few dozen of each. Past the pool Bullet allocates
// one at a time, with the same results.
btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    info.m_customCollisionAlgorithmMaxElementSize = TerrainContacts::AlgorithmSize();
    return info;
}
}  // namespace

PhysicsWorld::Impl::Impl(PhysicsWorld& world, const PhysicsSettings& s)
    : owner(world), settings(s), configuration(PoolSizes()) {
    dispatcher = std::make_unique<LayerDispatcher>(&configuration, world);
    if (s.terrainContactShortcut) terrainContacts.Install(*dispatcher, configuration);
    filter = std::make_unique<PairFilter>(world);
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(filter.get());
    this->world = std::make_unique<BodiesOnlyWorld>(dispatcher.get(), &broadphase, &solver, &configuration);
    this->world->setGravity(ToBt(s.gravity));
    btContactSolverInfo& info = this->world->getSolverInfo();
    info.m_numIterations = s.solverIterations;
    // Same order every step: no randomised constraint order, a fixed seed for anything that asks.
    info.m_solverMode &= ~SOLVER_RANDMIZE_ORDER;
    solver.setRandSeed(0);
    this->world->getDispatchInfo().m_deterministicOverlappingPairs = true;
    // Static colliders' bounds change only when scene code moves them, and then the sync updates
    // that one; by default Bullet would recompute every object's bounds every step.
    this->world->setForceUpdateAllAabbs(false);
    gContactAddedCallback = &CombineMaterials;
}

PhysicsWorld::Impl::~Impl() = default;

PhysicsWorld::PhysicsWorld(Runtime& runtime, const PhysicsSettings& settings)
    : _runtime(runtime), _impl(std::make_unique<Impl>(*this, settings)) {
    std::fill(std::begin(_collisionMatrix), std::end(_collisionMatrix), 0xFFFFFFFFu);
    _runtime.Attach(stages::kPhysicsWorld, [this] {
        if (_autoSimulation) Step(_runtime.GetTime().FixedDeltaTime());
    });
}

PhysicsWorld::~PhysicsWorld() {
    // Whatever is still registered belongs to scenes that outlived the world; take it out of Bullet
    // so the world can be torn down, and leave the components detached.
    for (ConfigurableJoint* joint : std::vector<ConfigurableJoint*>(_joints)) joint->Unbuild();
    for (RigidBody* body : std::vector<RigidBody*>(_bodies)) {
        body->RemoveTriggerObjects();
        if (body->_body) _impl->world->removeRigidBody(body->_body.get());
    }
    for (Collider* collider : std::vector<Collider*>(_colliders)) {
        if (collider->_staticObject) {
            TakeOutOfLayerTree(*collider);
            collider->GetTransform().Unwatch();
            auto* object = static_cast<btCollisionObject*>(collider->_staticObject);
            _impl->world->removeCollisionObject(object);
            delete object;
            collider->_staticObject = nullptr;
        }
    }
}

PhysicsWorld& PhysicsWorld::Of(Runtime& runtime) {
    if (PhysicsWorld* world = runtime.FindService<PhysicsWorld>()) return *world;
    return runtime.AddService(std::make_unique<PhysicsWorld>(runtime));
}

Vec3 PhysicsWorld::Gravity() const { return FromBt(_impl->world->getGravity()); }

void PhysicsWorld::SetGravity(const Vec3& gravity) {
    _impl->settings.gravity = gravity;
    _impl->world->setGravity(ToBt(gravity));
    for (RigidBody* body : _bodies) {
        if (body->_body && !body->_useGravity) body->_body->setGravity(btVector3(0, 0, 0));
    }
}

int PhysicsWorld::SolverIterations() const { return _impl->world->getSolverInfo().m_numIterations; }

void PhysicsWorld::SetSolverIterations(int iterations) {
    _impl->world->getSolverInfo().m_numIterations = std::max(1, iterations);
}

void PhysicsWorld::SetSubsteps(int parts) { _substeps = std::clamp(parts, 1, 8); }

void PhysicsWorld::Simulate(float seconds) {
    if (seconds > 0.0f) Step(seconds);
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || b < 0 || a >= LayerMask::kLayerCount || b >= LayerMask::kLayerCount) {
        throw ArgumentError("Layer numbers must be within 0..31, not " + std::to_string(a) + " and " +
                            std::to_string(b));
    }
    if (ignore) {
        _collisionMatrix[a] &= ~(1u << b);
        _collisionMatrix[b] &= ~(1u << a);
    } else {
        _collisionMatrix[a] |= 1u << b;
        _collisionMatrix[b] |= 1u << a;
    }
    if (!ignore) {
        // Pairs the broadphase turned down while the layers ignored each other are found again.
        for (RigidBody* body : _bodies) {
            const int layer = body->Object().Layer();
            if ((layer != a && layer != b) || !body->_body || !body->_body->getBroadphaseHandle()) continue;
            _impl->world->refreshBroadphaseProxy(body->_body.get());
        }
        return;
    }
    // Pairs that may no longer touch lose their contact points now; otherwise the solver would go
    // on using the last ones it had.
    btOverlappingPairCache* cache = _impl->broadphase.getOverlappingPairCache();
    btBroadphasePairArray& pairs = cache->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        auto* o0 = static_cast<const btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
        if (GetIgnoreLayerCollision(LayerOf(o0), LayerOf(o1))) {
            cache->cleanOverlappingPair(pairs[i], _impl->dispatcher.get());
        }
    }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || b < 0 || a >= LayerMask::kLayerCount || b >= LayerMask::kLayerCount) return false;
    return (_collisionMatrix[a] & (1u << b)) == 0;
}

LayerMask PhysicsWorld::CollisionMask(int layer) const {
    if (layer < 0 || layer >= LayerMask::kLayerCount) return LayerMask::Nothing();
    return LayerMask(_collisionMatrix[layer]);
}

void PhysicsWorld::AddCollider(Collider& collider) {
    _colliders.push_back(&collider);
    if (collider.CanGoStale()) _staleable.push_back(&collider);
    collider._shape->setUserPointer(&collider);
    collider._shapeOffset = collider.ShapeOffset(collider._shapeScale);
    RigidBody* body = collider.Object().GetComponentInParent<RigidBody>();
    if (body) {
        body->AttachCollider(collider);
        return;
    }
    auto* object = new btCollisionObject();
    object->setCollisionShape(collider._shape.get());
    object->setUserPointer(&collider);
    object->setUserIndex(static_cast<int>(ObjectKind::StaticCollider));
    object->setWorldTransform(ToBt(collider._lastPosition, collider._lastRotation) *
                              btTransform(btQuaternion::getIdentity(), ToBt(collider._shapeOffset)));
    collider._castFrameKnown = false;
    int flags = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (collider.IsTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    object->setCollisionFlags(flags);
    object->setFriction(collider.Material().dynamicFriction);
    object->setRestitution(collider.Material().bounciness);
    // Asleep, like Bullet's own static bodies: its bounds are then left alone every step (the
    // sync updates them when scene code moves it), and pairs with moving bodies still collide.
    object->setActivationState(ISLAND_SLEEPING);
    collider._staticObject = object;
    collider._poseDirty = false;
    collider.GetTransform().Watch(*this);
    BodiesOnlyWorld::SetIslandRecordsOfStatic(*object);
    _impl->world->addCollisionObject(object, btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter);
    PlaceInLayerTree(collider);
}

void PhysicsWorld::PlaceInLayerTree(Collider& collider) {
    auto* object = static_cast<btCollisionObject*>(collider._staticObject);
    const btBroadphaseProxy* proxy = object ? object->getBroadphaseHandle() : nullptr;
    if (!proxy) return;
    btDbvtVolume bounds = btDbvtVolume::FromMM(proxy->m_aabbMin, proxy->m_aabbMax);
    const int layer = collider.Layer();
    ++_impl->staticTreesVersion;
    if (collider._layerLeaf && collider._leafLayer == layer) {
        _impl->staticsByLayer[layer].update(static_cast<btDbvtNode*>(collider._layerLeaf), bounds);
        return;
    }
    TakeOutOfLayerTree(collider);
    if (layer < 0 || layer >= LayerMask::kLayerCount) return;
    collider._layerLeaf = _impl->staticsByLayer[layer].insert(bounds, object);
    collider._leafLayer = layer;
}

void PhysicsWorld::TakeOutOfLayerTree(Collider& collider) {
    if (!collider._layerLeaf) return;
    ++_impl->staticTreesVersion;
    _impl->staticsByLayer[collider._leafLayer].remove(static_cast<btDbvtNode*>(collider._layerLeaf));
    collider._layerLeaf = nullptr;
    collider._leafLayer = -1;
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
    std::erase(_colliders, &collider);
    if (collider.CanGoStale()) std::erase(_staleable, &collider);
    if (collider._poseDirty) {
        std::erase(_movedStatics, &collider);
        collider._poseDirty = false;
    }
    if (_impl->delivering) _impl->removedDuringDelivery.insert(collider.InstanceId());
    if (collider._body) {
        collider._body->DetachCollider(collider);
    } else if (collider._staticObject) {
        TakeOutOfLayerTree(collider);
        collider.GetTransform().Unwatch();
        auto* object = static_cast<btCollisionObject*>(collider._staticObject);
        _impl->world->removeCollisionObject(object);
        delete object;
        collider._staticObject = nullptr;
    }
}

void PhysicsWorld::AddBody(RigidBody& body) {
    _bodies.push_back(&body);
    _impl->world->addRigidBody(body._body.get());
}

void PhysicsWorld::RemoveBody(RigidBody& body) {
    std::erase(_bodies, &body);
    body._hasPreStepVelocity = false;
    _impl->world->removeRigidBody(body._body.get());
}

void PhysicsWorld::AddJoint(ConfigurableJoint& joint) {
    if (std::find(_joints.begin(), _joints.end(), &joint) == _joints.end()) _joints.push_back(&joint);
}

void PhysicsWorld::RemoveJoint(ConfigurableJoint& joint) { std::erase(_joints, &joint); }

void PhysicsWorld::Step(float seconds) {
    if (_stepping) return;
    _stepping = true;
    SyncBeforeStep();
    auto capped = [](const RigidBody& body, const btVector3& w) {
        const float speed = w.length();
        return speed > body._maxAngularVelocity ? w * (body._maxAngularVelocity / speed) : w;
    };
    for (RigidBody* body : _bodies) {
        btRigidBody* rb = body->_body.get();
        if (body->_kinematic || !rb->isActive()) continue;
        // Drag as a rational decay, v / (1 + c dt): unconditionally stable for any c dt, and
        // the familiar linear decay for small c dt.
        btVector3 v = rb->getLinearVelocity() * (1.0f / (1.0f + body->_drag * seconds));
        btVector3 w = rb->getAngularVelocity() * (1.0f / (1.0f + body->_angularDrag * seconds));
        rb->setLinearVelocity(v);
        rb->setAngularVelocity(capped(*body, w));
    }
    // Every body's velocities at the start of the step (a body leaving the world drops its own).
    for (RigidBody* body : _bodies) {
        btRigidBody* rb = body->_body.get();
        body->_preStepVelocity = FromBt(rb->getLinearVelocity());
        body->_preStepAngularVelocity = FromBt(rb->getAngularVelocity());
        body->_hasPreStepVelocity = true;
    }
    if (_substeps > 1) {
        // The spin limit holds in every part: one part's joints and contacts can spin a small
        // body (a forearm at the end of a swinging arm) well past it before the next.
        const std::function<void()> capSpins = [this, &capped] {
            for (RigidBody* body : _bodies) {
                if (body->_kinematic) continue;
                btRigidBody* rb = body->_body.get();
                rb->setAngularVelocity(capped(*body, rb->getAngularVelocity()));
            }
        };
        static_cast<BodiesOnlyWorld&>(*_impl->world).StepInParts(seconds, _substeps, capSpins);
    } else {
        _impl->world->stepSimulation(seconds, 0, seconds);
    }
    // Kinematic bodies carry the velocity of their last move; it has done its work in the step.
    SyncAfterStep();
    ++_stepCount;
    _stepping = false;
    CollectContacts();
    DeliverContacts();
}

void PhysicsWorld::TransformMoved(Transform& transform) {
    for (const auto& component : transform.Object().Components()) {
        auto* collider = dynamic_cast<Collider*>(component.get());
        if (!collider || !collider->_staticObject || collider->_world != this) continue;
        // A new layer moves it to that layer's tree at once, for the casts before the next step.
        if (collider->_leafLayer != collider->Layer()) PlaceInLayerTree(*collider);
        if (collider->_poseDirty) continue;
        collider->_poseDirty = true;
        _movedStatics.push_back(collider);
    }
}

void PhysicsWorld::SyncBeforeStep() {
    // Rebuilding a shape re-enters the collider into the world, so collect those first.
    std::vector<Collider*> stale;
    for (Collider* collider : _staleable) {
        if (collider->ShapeIsStale()) stale.push_back(collider);
    }
    for (Collider* collider : stale) collider->ShapeChanged();
    // Static colliders whose transforms scene code wrote since the last step; the rest stand.
    std::vector<Collider*> moved;
    moved.swap(_movedStatics);
    for (Collider* collider : moved) {
        collider->_poseDirty = false;
        if (!collider->_staticObject) continue;
        const Transform& t = collider->GetTransform();
        Vec3 position = t.Position();
        // Terrains keep their axes: only their corner moves.
        Quat rotation = collider->AxisAligned() ? Identity() : t.Rotation();
        if (position == collider->_lastPosition && rotation == collider->_lastRotation) continue;
        collider->_lastPosition = position;
        collider->_lastRotation = rotation;
        auto* object = static_cast<btCollisionObject*>(collider->_staticObject);
        object->setWorldTransform(ToBt(position, rotation) *
                                  btTransform(btQuaternion::getIdentity(), ToBt(collider->_shapeOffset)));
        collider->_castFrameKnown = false;
        _impl->world->updateSingleAabb(object);
        PlaceInLayerTree(*collider);
    }
    // Pushes write no transforms, so the links the bodies share are worked out once for all.
    _impl->pushPoses.NextPass();
    for (RigidBody* body : _bodies) body->PushPose(false, &_impl->pushPoses);
    // Nothing is kept from one step to the next (an object destroyed after it may leave its address
    // to a new one).
    _impl->pushPoses.Clear();
    for (ConfigurableJoint* joint : _joints) {
        if (joint->_dirty || !joint->_constraint) joint->Build();
    }
}

WorldPoses& PhysicsWorld::StepPoses() { return _impl->pushPoses; }

void PhysicsWorld::SyncAfterStep() {
    // Parents first: writing a parent's pose moves its children's transforms, so a child body
    // written before its parent would end up displaced (and read as a teleport next step).
    // Insertion sort into a kept list: stable, and nothing allocated for the few bodies a scene has.
    std::vector<std::pair<int, RigidBody*>>& ordered = _impl->bodiesByDepth;
    ordered.clear();
    for (RigidBody* body : _bodies) {
        // A kinematic body that did not move this step has nothing to pull (the riding limbs).
        if (!body->_body || (body->_kinematic && !body->_movedThisStep)) continue;
        int depth = 0;
        for (const SceneObject* o = body->Object().Parent(); o; o = o->Parent()) ++depth;
        ordered.emplace_back(depth, body);
        for (size_t i = ordered.size() - 1; i > 0 && ordered[i - 1].first > depth; --i) std::swap(ordered[i - 1], ordered[i]);
    }
    for (auto& [depth, body] : ordered) body->PullPose();
}

}  // namespace engine
