#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorParameters.h"
#include "engine/anim/AnimatorStateInfo.h"
#include "engine/anim/StateBehaviour.h"

namespace engine {

class Animator;

// The running state machine of one layer: which state plays, how far, and the blend into the next.
//
// One Update, for a frame of dt seconds:
//   1. the current state (and the blend target) advance by dt times their speed; the events whose
//      times were passed fire, in time order;
//   2. the behaviours' OnStateUpdate run;
//   3. a running blend advances; when it completes the target becomes current and the source exits;
//   4. with no blend running, the transitions are tried: any-state ones first, then the current
//      state's, in declared order; the first that holds starts (at most one per frame).
// A blend is not interrupted: the layer decides again once it has finished. Until then the source
// stays the current state, so "is the layer in state X" stays true until the pose has left X.
class AnimatorLayerPlayer {
public:
    AnimatorLayerPlayer(const AnimatorLayer& layer, int index);

    const AnimatorLayer& Definition() const { return *_layer; }
    int Index() const { return _index; }
    float Weight() const { return _weight; }
    void SetWeight(float weight) { _weight = weight; }

    void AttachBehaviour(int state, std::shared_ptr<StateBehaviour> behaviour);
    bool HasBehaviours(int state) const { return !_behaviours[state].empty(); }

    // Back to the default state at time 0, as for a fresh animator: the current states exit now, and
    // the default state's behaviours enter at the next Update.
    void Restart(Animator& animator, const AnimatorParameters& parameters);
    void Update(Animator& animator, double dt, AnimatorParameters& parameters);
    // Cuts to `state` at `normalizedTime` at once, ending any blend. Events at exactly that time fire
    // in the next Update.
    void Play(Animator& animator, const AnimatorParameters& parameters, int state, double normalizedTime);

    AnimatorStateInfo CurrentInfo(const AnimatorParameters& parameters) const;
    AnimatorStateInfo NextInfo(const AnimatorParameters& parameters) const;  // invalid unless blending
    bool InTransition() const { return _blending; }
    AnimatorTransitionInfo TransitionInfo() const;

private:
    struct Playback {
        int state = -1;
        double time = 0.0;      // normalised time now
        double previous = 0.0;  // normalised time before this frame's advance
        bool fresh = true;      // not advanced since it started: events at `time` itself are still due
    };
    struct FiredEvent {
        double at;  // unwrapped normalised time of the pass
        const std::string* function;
    };

    float EffectiveSpeed(const AnimatorState& state, const AnimatorParameters& parameters) const;
    AnimatorStateInfo Info(const Playback& playback, const AnimatorParameters& parameters) const;
    void Advance(Playback& playback, double dt, const AnimatorParameters& parameters,
                 std::vector<FiredEvent>& fired) const;
    bool ExitTimeReached(const AnimatorTransition& transition) const;
    bool Allowed(const AnimatorTransition& transition, const AnimatorParameters& parameters) const;
    void TryTransitions(Animator& animator, AnimatorParameters& parameters);
    void Start(Animator& animator, AnimatorParameters& parameters, const AnimatorTransition& transition);
    using Callback = void (StateBehaviour::*)(Animator&, const AnimatorStateInfo&, int);
    // Each returns false when a callback replaced the layer's playback (it called Play).
    bool Notify(Animator& animator, const AnimatorParameters& parameters, const Playback& playback, Callback callback);
    bool Enter(Animator& animator, const AnimatorParameters& parameters, const Playback& playback);
    bool Exit(Animator& animator, const AnimatorParameters& parameters, const Playback& playback);

    const AnimatorLayer* _layer;
    int _index;
    float _weight;
    std::vector<std::vector<std::shared_ptr<StateBehaviour>>> _behaviours;  // per state
    Playback _current;
    Playback _next;
    bool _blending = false;
    double _blendElapsed = 0.0;
    double _blendDuration = 0.0;
    bool _enterPending = true;  // the current state's behaviours have not been told it entered
    // Bumped by every Play and Restart, so a loop that called out can tell its playback was replaced.
    uint64_t _generation = 0;
};

}  // namespace engine
