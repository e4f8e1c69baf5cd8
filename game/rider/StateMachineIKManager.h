#pragma once

#include "engine/anim/StateBehaviour.h"

namespace engine {
class Animator;
}

namespace Scripts::Rider {

class Biker;

// On the rider animator's states whose animation owns the head (manual, stoppie): the head look
// fades out while they play and back in when they end.
class StateMachineIKManager : public engine::StateBehaviour {
public:
    // Finds the Biker on the object tagged "Rider"; throws NullReferenceError naming what is missing.
    explicit StateMachineIKManager(engine::Animator& animator);

    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;

private:
    Biker* _biker = nullptr;
};

}  // namespace Scripts::Rider
