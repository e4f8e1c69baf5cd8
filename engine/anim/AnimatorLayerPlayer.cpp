#include "engine/anim/AnimatorLayerPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"

namespace engine {

namespace {

// A state far shorter than a frame would otherwise fire its events thousands of times in one frame
// after a hitch; past this many passes per event per frame the rest are dropped.
constexpr double kMaxPassesPerFrame = 1000.0;

}  // namespace

AnimatorLayerPlayer::AnimatorLayerPlayer(const AnimatorLayer& layer, int index)
    : _layer(&layer), _index(index), _weight(layer.weight), _behaviours(layer.states.size()) {
    _current.state = layer.defaultState;
}

void AnimatorLayerPlayer::AttachBehaviour(int state, std::shared_ptr<StateBehaviour> behaviour) {
    _behaviours[state].push_back(std::move(behaviour));
}

float AnimatorLayerPlayer::EffectiveSpeed(const AnimatorState& state, const AnimatorParameters& parameters) const {
    float speed = state.speed;
    if (state.speedParameter >= 0) speed *= parameters.Float(state.speedParameter);
    return speed;
}

AnimatorStateInfo AnimatorLayerPlayer::Info(const Playback& playback, const AnimatorParameters& parameters) const {
    AnimatorStateInfo info;
    if (playback.state < 0) return info;
    const AnimatorState& s = _layer->states[playback.state];
    info.state = &s;
    info.layer = _index;
    info.stateIndex = playback.state;
    info.normalizedTime = playback.time;
    info.speed = EffectiveSpeed(s, parameters);
    double phase = playback.time;
    if (s.cycleOffsetParameter >= 0) phase += parameters.Float(s.cycleOffsetParameter);
    info.posePhase = s.loop ? phase - std::floor(phase) : std::clamp(phase, 0.0, 1.0);
    return info;
}

AnimatorStateInfo AnimatorLayerPlayer::CurrentInfo(const AnimatorParameters& parameters) const {
    return Info(_current, parameters);
}

AnimatorStateInfo AnimatorLayerPlayer::NextInfo(const AnimatorParameters& parameters) const {
    return _blending ? Info(_next, parameters) : AnimatorStateInfo{};
}

AnimatorTransitionInfo AnimatorLayerPlayer::TransitionInfo() const {
    AnimatorTransitionInfo info;
    if (!_blending) return info;
    info.fromState = _current.state;
    info.toState = _next.state;
    info.duration = static_cast<float>(_blendDuration);
    info.progress = static_cast<float>(std::min(1.0, _blendElapsed / _blendDuration));
    return info;
}

// Events sit at times e in [0, 1] of a pass. A looping state meets them at e + k for every whole k >= 0;
// a non-looping state only at e. The frame's advance covers the half-open interval (from, to] going
// forward ([to, from) going backward), closed at `from` while the playback is fresh. Consecutive
// frames share their end points exactly, so every pass of an event time falls in exactly one frame,
// however long or short the frames are.
void AnimatorLayerPlayer::Advance(Playback& p, double dt, const AnimatorParameters& parameters,
                                  std::vector<FiredEvent>& fired) const {
    const AnimatorState& s = _layer->states[p.state];
    const double from = p.time;
    const double to = from + dt * static_cast<double>(EffectiveSpeed(s, parameters)) / static_cast<double>(s.length);
    const bool closed = p.fresh;
    p.previous = from;
    p.time = to;
    p.fresh = false;
    if (s.events.empty() || (to == from && !closed)) return;

    const bool forward = to >= from;
    const size_t first = fired.size();
    for (const AnimationEvent& e : s.events) {
        if (!s.loop) {
            const bool hit = forward ? (closed ? from <= e.time : from < e.time) && e.time <= to
                                     : to <= e.time && (closed ? e.time <= from : e.time < from);
            if (hit) fired.push_back({e.time, &e.function});
            continue;
        }
        // Whole k with e + k inside the interval.
        double kLow, kHigh;
        if (forward) {
            kLow = closed ? std::ceil(from - e.time) : std::floor(from - e.time) + 1.0;
            kHigh = std::floor(to - e.time);
        } else {
            kLow = std::ceil(to - e.time);
            kHigh = closed ? std::floor(from - e.time) : std::ceil(from - e.time) - 1.0;
        }
        // Passes count from the state's start: time 0 is not the end of a cycle before it.
        kLow = std::max(kLow, 0.0);
        kHigh = std::min(kHigh, kLow + kMaxPassesPerFrame - 1.0);
        for (double k = kLow; k <= kHigh; k += 1.0) fired.push_back({e.time + k, &e.function});
    }
    auto begin = fired.begin() + static_cast<std::ptrdiff_t>(first);
    if (forward) {
        std::stable_sort(begin, fired.end(), [](const FiredEvent& a, const FiredEvent& b) { return a.at < b.at; });
    } else {
        std::stable_sort(begin, fired.end(), [](const FiredEvent& a, const FiredEvent& b) { return a.at > b.at; });
    }
}

// An exit time below 1 on a loop is a point in every cycle: the transition may leave in the later part
// of any cycle, or in a frame that stepped over the point into the next cycle. Otherwise it opens once
// the state has played that far and stays open.
bool AnimatorLayerPlayer::ExitTimeReached(const AnimatorTransition& t) const {
    if (!t.hasExitTime) return true;
    const AnimatorState& s = _layer->states[_current.state];
    const double now = _current.time;
    if (!s.loop || t.exitTime >= 1.0) return now >= t.exitTime;
    if (now - std::floor(now) >= t.exitTime) return true;
    return std::floor(now - t.exitTime) > std::floor(_current.previous - t.exitTime);
}

bool AnimatorLayerPlayer::Allowed(const AnimatorTransition& t, const AnimatorParameters& parameters) const {
    if (!ExitTimeReached(t)) return false;
    for (const AnimatorCondition& c : t.conditions) {
        if (!parameters.Holds(c)) return false;
    }
    return true;
}

bool AnimatorLayerPlayer::Notify(Animator& animator, const AnimatorParameters& parameters, const Playback& p,
                                 Callback callback) {
    if (_behaviours[p.state].empty()) return true;
    const uint64_t generation = _generation;
    const auto behaviours = _behaviours[p.state];  // a callback may attach more
    for (const auto& b : behaviours) {
        ((*b).*callback)(animator, Info(p, parameters), _index);
        if (_generation != generation) return false;
    }
    return true;
}

bool AnimatorLayerPlayer::Enter(Animator& animator, const AnimatorParameters& parameters, const Playback& p) {
    return Notify(animator, parameters, p, &StateBehaviour::OnStateEnter);
}

bool AnimatorLayerPlayer::Exit(Animator& animator, const AnimatorParameters& parameters, const Playback& p) {
    return Notify(animator, parameters, p, &StateBehaviour::OnStateExit);
}

void AnimatorLayerPlayer::Restart(Animator& animator, const AnimatorParameters& parameters) {
    const uint64_t generation = ++_generation;
    const Playback current = _current;
    const Playback next = _next;
    const bool wasBlending = _blending;
    const bool wasEntered = !_enterPending;
    _current = Playback{};
    _current.state = _layer->defaultState;
    _next = Playback{};
    _blending = false;
    _enterPending = true;
    _weight = _layer->weight;
    if (!wasEntered) return;
    if (!Exit(animator, parameters, current) || _generation != generation) return;
    if (wasBlending) Exit(animator, parameters, next);
}

void AnimatorLayerPlayer::Play(Animator& animator, const AnimatorParameters& parameters, int state,
                               double normalizedTime) {
    const uint64_t generation = ++_generation;
    const Playback current = _current;
    const Playback next = _next;
    const bool wasBlending = _blending;
    const bool wasEntered = !_enterPending;
    _current = Playback{state, normalizedTime, normalizedTime, true};
    _next = Playback{};
    _blending = false;
    _enterPending = false;
    if (wasEntered) {
        if (!Exit(animator, parameters, current)) return;
        if (wasBlending && !Exit(animator, parameters, next)) return;
    }
    if (_generation == generation) Enter(animator, parameters, _current);
}

void AnimatorLayerPlayer::Update(Animator& animator, double dt, AnimatorParameters& parameters) {
    const uint64_t generation = _generation;
    if (_enterPending) {
        _enterPending = false;
        if (!Enter(animator, parameters, _current)) return;
    }

    std::vector<FiredEvent> fired;
    Advance(_current, dt, parameters, fired);
    if (_blending) Advance(_next, dt, parameters, fired);
    for (const FiredEvent& e : fired) {
        animator.DispatchEvent(*e.function);
        if (_generation != generation) return;
    }

    if (!Notify(animator, parameters, _current, &StateBehaviour::OnStateUpdate)) return;
    if (_blending && !Notify(animator, parameters, _next, &StateBehaviour::OnStateUpdate)) return;

    if (_blending) {
        _blendElapsed += dt;
        if (_blendElapsed < _blendDuration) return;
        const Playback source = _current;
        _current = _next;
        _next = Playback{};
        _blending = false;
        if (!Exit(animator, parameters, source)) return;
    }
    TryTransitions(animator, parameters);
}

void AnimatorLayerPlayer::TryTransitions(Animator& animator, AnimatorParameters& parameters) {
    for (const AnimatorTransition& t : _layer->anyStateTransitions) {
        if (t.target == _current.state && !t.canTransitionToSelf) continue;
        if (Allowed(t, parameters)) return Start(animator, parameters, t);
    }
    for (const AnimatorTransition& t : _layer->states[_current.state].transitions) {
        if (Allowed(t, parameters)) return Start(animator, parameters, t);
    }
}

void AnimatorLayerPlayer::Start(Animator& animator, AnimatorParameters& parameters, const AnimatorTransition& t) {
    parameters.ConsumeTriggers(t);
    const double sourceLength = _layer->states[_current.state].length;
    const double duration = t.fixedDuration ? t.duration : t.duration * sourceLength;
    const Playback target{t.target, t.offset, t.offset, true};
    if (duration <= 0.0) {
        const Playback source = _current;
        _current = target;
        if (!Exit(animator, parameters, source)) return;
        Enter(animator, parameters, _current);
        return;
    }
    _next = target;
    _blending = true;
    _blendElapsed = 0.0;
    _blendDuration = duration;
    Enter(animator, parameters, _next);
}

}  // namespace engine
