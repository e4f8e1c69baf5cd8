/*
 * Fades the rider's head look out when an animator state is entered and back in when it is left.
 */
#include "game/rider/StateMachineIKManager.h"

#include "engine/anim/Animator.h"
#include "engine/core/Errors.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "game/rider/Biker.h"

namespace Scripts::Rider {

StateMachineIKManager::StateMachineIKManager(engine::Animator& animator) {
    // Looked up once and kept, so the tagged rider must already be in a scene, with its Biker,
    // when this is built.
    engine::SceneObject* rider = animator.GetRuntime().Scenes().FindWithTag("Rider");
    _biker = rider ? rider->GetComponent<Biker>() : nullptr;
    if (!_biker) throw engine::NullReferenceError("StateMachineIKManager: no Biker on the object tagged \"Rider\"");
}

void StateMachineIKManager::OnStateEnter(engine::Animator&, const engine::AnimatorStateInfo&, int) {
    _biker->toggleLookIK(false);
}

void StateMachineIKManager::OnStateExit(engine::Animator&, const engine::AnimatorStateInfo&, int) {
    _biker->toggleLookIK(true);
}

}  // namespace Scripts::Rider
