#pragma once

#include "engine/physics/Contact.h"

namespace engine {

// Mixed into a component to hear contacts: every enabled component that implements it, on a
// collider's object and on the object of that collider's rigid body, is told when that collider
// begins to touch another one. Each new touch of a pair of colliders is reported once, after the
// step that found it; the pair must separate before it is reported again. Touches with a trigger
// collider go to OnTriggerBegin instead. Kinematic bodies report against static colliders too.
class ContactListener {
public:
    virtual ~ContactListener() = default;
    virtual void OnContactBegin(const Contact& contact) { (void)contact; }
    virtual void OnTriggerBegin(const Contact& contact) { (void)contact; }
};

}  // namespace engine
