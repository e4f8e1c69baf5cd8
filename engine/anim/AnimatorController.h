#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorParameter.h"

namespace engine {

enum class ConditionMode {
    Greater,   // float or int parameter > threshold
    Less,      // float or int parameter < threshold
    Equals,    // int parameter == threshold
    NotEqual,  // int parameter != threshold
    If,        // bool parameter is true
    IfNot,     // bool parameter is false
    Trigger,   // trigger parameter is set; the transition that fires on it clears it
};

std::string_view ToString(ConditionMode mode);

struct AnimatorCondition {
    int parameter = -1;  // index into AnimatorController::parameters
    ConditionMode mode = ConditionMode::If;
    float threshold = 0.0f;
};

// A move from one state to another. All conditions must hold; with an exit time the source state
// must also have played that far. Neither conditions nor exit time would fire every frame, so a
// loaded transition always has at least one of them.
struct AnimatorTransition {
    int target = -1;  // state index within the layer
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    // Normalised time of the source state (1 = one full pass). On a looping state a value below 1 is
    // a point in every cycle; 1 or more is reached once.
    double exitTime = 0.0;
    float duration = 0.0f;       // blend length; 0 switches at once
    bool fixedDuration = true;   // duration in seconds; otherwise a fraction of the source state's length
    double offset = 0.0;         // normalised time at which the target state starts
    bool canTransitionToSelf = false;  // read for any-state transitions only
};

// A named call at a normalised time (0..1) of a state's pass.
struct AnimationEvent {
    double time = 0.0;
    std::string function;
};

struct AnimatorState {
    std::string name;
    float length = 1.0f;      // seconds of one pass at speed 1
    float speed = 1.0f;       // playback rate
    int speedParameter = -1;  // float parameter multiplying the speed, or -1
    // Float parameter added to the normalised time when a pose samples the state (phase of a cycle).
    int cycleOffsetParameter = -1;
    bool loop = false;
    std::vector<AnimationEvent> events;  // sorted by time
    std::vector<AnimatorTransition> transitions;  // tried in order, after the any-state ones
    std::vector<std::string> behaviours;          // StateBehaviour names bound on the animator
    // What a pose stage samples for this state (a clip or blend name) and the parameters that blend
    // reads. Nothing here evaluates poses; the names are kept and the parameters checked at load.
    std::string pose;
    std::vector<int> poseParameters;
};

struct AnimatorLayer {
    std::string name;
    float weight = 1.0f;
    bool ikPass = false;  // the animator's IK pass callbacks run for this layer
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyStateTransitions;  // tried first, from whatever state is current

    int FindState(std::string_view stateName) const;  // -1 when absent
};

// The data of one animator: parameters and layers of state machines. Immutable once loaded; any
// number of animators can share one.
struct AnimatorController {
    std::string name;
    std::string source;  // the file (or label) it was loaded from, for messages
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;

    int FindParameter(std::string_view parameterName) const;  // -1 when absent
    int FindLayer(std::string_view layerName) const;          // -1 when absent
};

}  // namespace engine
