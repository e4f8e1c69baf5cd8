#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/WaitHandle.h"
#include "engine/tween/Easing.h"

namespace engine {

// A handle to one running (or finished) tween. Copies name the same tween; a default handle names
// none. Every operation on an empty or finished handle is harmless, so owners can keep a handle per
// animated value and kill it unconditionally before starting the next tween of that value.
//
// The options below may be set right after the tween is made: it first moves its value on the
// following frame's advance, so nothing has been written yet.
class Tween {
public:
    Tween() = default;

    bool IsEmpty() const { return !_state; }
    // Made and neither completed nor killed.
    bool IsActive() const { return _state && !_state->finished; }
    // Reached its end value (as opposed to being killed or still running).
    bool IsComplete() const { return _state && _state->completed; }

    // Stops the tween where it stands: no jump to the end value, no completion callback. Its wait
    // handle completes, so a routine waiting on a killed tween goes on.
    void Kill();

    // Completes when the tween completes or is killed; an empty handle's wait is already complete.
    WaitHandle Wait() const { return _state ? _state->done.Handle() : WaitHandle{}; }

    Tween& SetEasing(Easing easing);
    // Unscaled (real) time goes on while the game's time scale is 0; the default is game time.
    Tween& SetUnscaledTime(bool unscaled = true);
    // Moves once per physics step by the fixed step length instead of once per frame: for values
    // the simulation reads (a steering mode's weight), so they never depend on the frame rate.
    // It first moves in the step after the one it was made in.
    Tween& SetFixedStep(bool fixedStep = true);
    // Called after every step that moved the value, with the elapsed fraction of the duration
    // (0..1, before easing). The last call, with 1, comes before the completion callback.
    Tween& OnUpdate(std::function<void(float)> callback);
    Tween& OnComplete(std::function<void()> callback);

    float Duration() const { return _state ? _state->duration : 0.0f; }
    // Seconds of the tween's own clock so far, at most its duration.
    float Elapsed() const;
    Easing GetEasing() const { return _state ? _state->easing : kDefaultEasing; }
    bool UsesUnscaledTime() const { return _state && _state->unscaled; }
    bool UsesFixedStep() const { return _state && _state->fixedStep; }

    bool operator==(const Tween& other) const { return _state == other._state; }

private:
    friend class Tweens;

    struct State {
        // Writes the value for an eased fraction; `atEnd` asks for the exact end value, which
        // start + (end - start) * 1 need not reproduce in floating point.
        std::function<void(float eased, bool atEnd)> apply;
        std::function<void(float)> onUpdate;
        std::function<void()> onComplete;
        WaitSource done;
        float duration = 0.0f;
        double elapsed = 0.0;
        int64_t createdFrame = 0;  // the frame it was made in; it first moves in the next one
        int64_t createdStep = 0;   // the same for fixed-step tweens
        Easing easing = kDefaultEasing;
        bool unscaled = false;
        bool fixedStep = false;
        bool finished = false;
        bool completed = false;
    };

    explicit Tween(std::shared_ptr<State> state) : _state(std::move(state)) {}
    std::shared_ptr<State> _state;
};

}  // namespace engine
