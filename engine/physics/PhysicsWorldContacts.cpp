/*
 * Turns Bullet's contact manifolds into begin notifications for pairs of colliders.
 * CollectContacts merges the manifold points by pair, compares the pairs with those touching at
 * its previous call, and queues two events for each new pair, one seen from either side.
 * DeliverContacts then empties that queue into the listeners on the objects concerned. Because the
 * set of touching pairs carries over between calls, a lasting contact is reported once, and again
 * only after a collection that did not find it.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

#include "engine/physics/BulletBridge.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ContactListener.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneObject.h"

namespace engine {

namespace {

// The touching points of one collider pair in this step, seen from the pair's first collider.
struct Touch {
    Collider* first;
    Collider* second;
    std::vector<ContactPoint> points;  // normals point from second to first
    // Sum over the points of normal times applied impulse, so friction is not part of it.
    btVector3 impulseOnFirst{0, 0, 0};
};

// Builds one side's view of a touch. Points are stored as the first collider sees them, so the
// second gets them negated: normal (0, 1, 0) with impulse (0, 5, 0) becomes (0, -1, 0) with (0,
// -5, 0). The relative velocity needs no sign, since swapping self and other already reverses it.
template <class VelocityAt>
Contact MakeContact(const VelocityAt& velocityAt, Collider& self, Collider& other, const Touch& touch,
                    bool selfIsFirst) {
    Contact contact;
    contact.thisCollider = &self;
    contact.collider = &other;
    contact.rigidBody = other.AttachedRigidBody();
    contact.layer = other.Layer();
    contact.points = touch.points;
    float sign = selfIsFirst ? 1.0f : -1.0f;
    for (ContactPoint& p : contact.points) p.normal *= sign;
    contact.impulse = FromBt(touch.impulseOnFirst) * sign;
    if (!contact.points.empty()) {
        btVector3 at = ToBt(contact.points.front().point);
        contact.relativeVelocity = FromBt(velocityAt(self, at) - velocityAt(other, at));
    }
    return contact;
}

}  // namespace

void PhysicsWorld::CollectContacts() {
    Impl& impl = *_impl;
    const float touchDistance = impl.settings.touchDistance;
    std::vector<Touch> touches;
    std::unordered_map<PairKey, size_t, PairKeyHash>& index = impl.touchIndex;
    index.clear();
    btDispatcher* dispatcher = impl.world->getDispatcher();
    const int manifolds = dispatcher->getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
        const btCollisionObject* o0 = manifold->getBody0();
        const btCollisionObject* o1 = manifold->getBody1();
        for (int p = 0; p < manifold->getNumContacts(); ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            // Manifolds also hold points that are still apart, and distance is negative in
            // penetration: with a touchDistance of 0.01, -0.02 and 0.005 count while 0.03 does
            // not.
            if (point.getDistance() > touchDistance) continue;
            Collider* c0 = ColliderOf(o0, point.m_index0);
            Collider* c1 = ColliderOf(o1, point.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            // Ordering by id gives a pair one key whichever way round Bullet holds it: ids 7 and 3
            // become {3, 7}, and several manifolds merge into one touch.
            bool zeroFirst = c0->InstanceId() < c1->InstanceId();
            PairKey key = zeroFirst ? PairKey{c0->InstanceId(), c1->InstanceId()}
                                    : PairKey{c1->InstanceId(), c0->InstanceId()};
            // The index holds positions, not pointers, because push_back may move the touches.
            auto [it, added] = index.try_emplace(key, touches.size());
            if (added) touches.push_back(Touch{zeroFirst ? c0 : c1, zeroFirst ? c1 : c0, {}, {0, 0, 0}});
            Touch& touch = touches[it->second];
            // Bullet's normal lies on body 1 and points towards body 0.
            btVector3 normal = point.m_normalWorldOnB * (zeroFirst ? 1.0f : -1.0f);
            ContactPoint cp;
            cp.point = FromBt((point.m_positionWorldOnA + point.m_positionWorldOnB) * 0.5f);
            cp.normal = FromBt(normal);
            cp.separation = point.getDistance();
            touch.points.push_back(cp);
            touch.impulseOnFirst += normal * point.getAppliedImpulse();
        }
    }
    // Velocity of a collider's side at a point at the start of the step (a static collider stands).
    auto velocityAt = [](const Collider& collider, const btVector3& point) {
        const RigidBody* body = collider.AttachedRigidBody();
        if (!body || !body->_body || !body->_hasPreStepVelocity) return btVector3(0, 0, 0);
        // Adds the spin's share at the point: angular velocity (0, 0, 2) with arm (1, 0, 0) gives
        // (0, 2, 0).
        btVector3 arm = point - body->_body->getWorldTransform().getOrigin();
        return ToBt(body->_preStepVelocity) + ToBt(body->_preStepAngularVelocity).cross(arm);
    };
    std::unordered_set<PairKey, PairKeyHash>& now = impl.touchingNow;
    now.clear();
    now.reserve(touches.size());
    for (const Touch& touch : touches) {
        PairKey key{touch.first->InstanceId(), touch.second->InstanceId()};
        // Inserted before the check for old pairs, so that a lasting pair is still known at the
        // next call.
        now.insert(key);
        if (impl.touching.count(key)) continue;
        bool trigger = touch.first->IsTrigger() || touch.second->IsTrigger();
        // The ids travel beside the pointers so that delivery can recognise a removed collider
        // without dereferencing it.
        impl.pending.push_back(ContactEvent{touch.first, touch.second, key.a, key.b, trigger,
                                            MakeContact(velocityAt, *touch.first, *touch.second, touch, true)});
        impl.pending.push_back(ContactEvent{touch.second, touch.first, key.b, key.a, trigger,
                                            MakeContact(velocityAt, *touch.second, *touch.first, touch, false)});
    }
    impl.touching.swap(now);
}

void PhysicsWorld::DeliverContacts() {
    Impl& impl = *_impl;
    if (impl.pending.empty()) return;
    std::vector<ContactEvent> events;
    // Taking the queue first leaves the loop's list unchanged if a listener causes new events to
    // be queued.
    events.swap(impl.pending);
    impl.delivering = true;
    impl.removedDuringDelivery.clear();
    auto deliverTo = [&](SceneObject& object, const ContactEvent& event) {
        // Index loop: a listener may add components to its object.
        for (size_t i = 0; i < object.Components().size(); ++i) {
            Component* component = object.Components()[i].get();
            if (!component->IsActiveAndEnabled()) continue;
            auto* listener = dynamic_cast<ContactListener*>(component);
            if (!listener) continue;
            // Asked again before each call, since the previous listener may have removed either
            // collider.
            if (impl.removedDuringDelivery.count(event.selfId) || impl.removedDuringDelivery.count(event.otherId)) return;
            if (event.trigger) {
                listener->OnTriggerBegin(event.contact);
            } else {
                listener->OnContactBegin(event.contact);
            }
        }
    };
    for (const ContactEvent& event : events) {
        if (impl.removedDuringDelivery.count(event.selfId) || impl.removedDuringDelivery.count(event.otherId)) continue;
        SceneObject& own = event.self->Object();
        deliverTo(own, event);
        // The next lines read only the event's own collider; deliverTo checks the other one
        // itself.
        if (impl.removedDuringDelivery.count(event.selfId)) continue;
        RigidBody* body = event.self->AttachedRigidBody();
        // A collider on a different object from its body notifies both; the comparison prevents a
        // second delivery when they are the same object.
        if (body && &body->Object() != &own) deliverTo(body->Object(), event);
    }
    impl.delivering = false;
    impl.removedDuringDelivery.clear();
}

}  // namespace engine
