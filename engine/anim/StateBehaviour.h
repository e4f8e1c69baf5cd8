#pragma once

#include "engine/anim/AnimatorStateInfo.h"

namespace engine {

class Animator;

// Code attached to animator states. A state that carries a behaviour calls OnStateEnter when it
// becomes the layer's target (at the start of the blend into it, or at once for a cut or Play), and
// OnStateExit when it stops playing (at the end of the blend out of it, or at once for a cut or Play).
// Each state gets its own instance. Callbacks may write parameters; they may also call Play, which
// takes effect at once and ends the layer's work for that frame.
class StateBehaviour {
public:
    virtual ~StateBehaviour() = default;

    virtual void OnStateEnter(Animator& animator, const AnimatorStateInfo& state, int layer) {
        (void)animator, (void)state, (void)layer;
    }
    // Every animator update in which the state is current or the target of a blend.
    virtual void OnStateUpdate(Animator& animator, const AnimatorStateInfo& state, int layer) {
        (void)animator, (void)state, (void)layer;
    }
    virtual void OnStateExit(Animator& animator, const AnimatorStateInfo& state, int layer) {
        (void)animator, (void)state, (void)layer;
    }
};

}  // namespace engine
