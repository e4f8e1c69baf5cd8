#pragma once

#include <string_view>

#include "engine/anim/AnimatorController.h"

namespace engine {

// A snapshot of one state playing on a layer. It refers into the animator's controller and stays
// meaningful while that controller is assigned.
struct AnimatorStateInfo {
    const AnimatorState* state = nullptr;  // null when the layer does not exist or has no controller
    int layer = -1;
    int stateIndex = -1;
    // Passes played: the integer part counts completed loops; a non-looping state keeps counting past
    // 1 while it holds its last pose.
    double normalizedTime = 0.0;
    float speed = 0.0f;  // effective rate: the state's speed times its speed parameter
    // Where a pose stage samples the state, 0..1: the normalised time plus the cycle offset parameter,
    // wrapped for a loop and clamped otherwise.
    double posePhase = 0.0;

    bool Valid() const { return state != nullptr; }
    std::string_view Name() const { return state ? std::string_view(state->name) : std::string_view(); }
    bool IsName(std::string_view name) const { return state && state->name == name; }
    float Length() const { return state ? state->length : 0.0f; }
    bool Loop() const { return state && state->loop; }
};

// A blend in progress on a layer: the source is still the current state, the target is the next.
struct AnimatorTransitionInfo {
    int fromState = -1;
    int toState = -1;
    float duration = 0.0f;  // seconds
    float progress = 0.0f;  // 0..1; the target's share of the blended pose
};

}  // namespace engine
