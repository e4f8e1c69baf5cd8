/*
 * Turns animation events into gear changes: creation registers two callbacks on the object's
 * animator, each moving the bike's gear by one, and destruction removes them.
 */
#include "game/vehicle/ShifterEvent.h"

#include "engine/anim/Animator.h"
#include "engine/scene/SceneObject.h"
#include "game/vehicle/Bike.h"

namespace Scripts::Vehicle {

void ShifterEvent::OnCreate() {
    if (auto* animator = Object().GetComponent<engine::Animator>()) {
        // The callbacks capture this component, so their ids are kept for OnDestroy to remove them
        // by.
        _addReceiver = animator->AddEventReceiver("AddGear", [this] { AddGear(); });
        _subtReceiver = animator->AddEventReceiver("SubtGear", [this] { SubtGear(); });
    }
}

void ShifterEvent::OnDestroy() {
    if (auto* animator = Object().GetComponent<engine::Animator>()) {
        animator->RemoveEventReceiver(_addReceiver);
        animator->RemoveEventReceiver(_subtReceiver);
    }
}

void ShifterEvent::AddGear() {
    if (BikeScript) ++BikeScript->State.CurrentGear;
}

void ShifterEvent::SubtGear() {
    if (BikeScript) --BikeScript->State.CurrentGear;
}

}  // namespace Scripts::Vehicle
