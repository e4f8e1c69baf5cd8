#include "engine/tween/Tween.h"

#include <algorithm>

namespace engine {

void Tween::Kill() {
    if (!_state || _state->finished) return;
    // The callbacks stay until the next advance drops the tween: Kill may be called from inside one
    // of them, which must not be destroyed while it runs. They are never called again.
    _state->finished = true;
    _state->done.Complete();
}

Tween& Tween::SetEasing(Easing easing) {
    if (_state) _state->easing = easing;
    return *this;
}

Tween& Tween::SetUnscaledTime(bool unscaled) {
    if (_state) _state->unscaled = unscaled;
    return *this;
}

Tween& Tween::SetFixedStep(bool fixedStep) {
    if (_state) _state->fixedStep = fixedStep;
    return *this;
}

Tween& Tween::OnUpdate(std::function<void(float)> callback) {
    if (IsActive()) _state->onUpdate = std::move(callback);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (IsActive()) _state->onComplete = std::move(callback);
    return *this;
}

float Tween::Elapsed() const {
    if (!_state) return 0.0f;
    return static_cast<float>(std::min(_state->elapsed, static_cast<double>(_state->duration)));
}

}  // namespace engine
