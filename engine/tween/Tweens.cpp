#include "engine/tween/Tweens.h"

#include <algorithm>

#include "engine/scene/Transform.h"

namespace engine {

Tweens& Tweens::Of(Runtime& runtime) {
    if (Tweens* existing = runtime.FindService<Tweens>()) return *existing;
    Tweens& tweens = runtime.AddService(std::unique_ptr<Tweens>(new Tweens(runtime)));
    // The runtime destroys its services only after its last frame, so the hook never outlives them.
    runtime.Attach(stages::kRoutines, [&tweens] { tweens.Advance(); });
    runtime.Attach(stages::kStepLate, [&tweens] { tweens.AdvanceStep(); });
    return tweens;
}

Tween Tweens::Start(float duration, std::function<void(float, bool)> apply) {
    auto state = std::make_shared<Tween::State>();
    state->apply = std::move(apply);
    state->duration = duration > 0.0f ? duration : 0.0f;
    state->createdFrame = _runtime.GetTime().FrameCount();
    state->createdStep = _runtime.GetTime().StepCount();
    _tweens.push_back(state);
    return Tween(std::move(state));
}

Tween Tweens::LocalScale(Transform& transform, const Vec3& to, float duration) {
    return To<Vec3>(transform.LocalScale(), to, duration, [&transform](const Vec3& s) { transform.SetLocalScale(s); });
}

Tween Tweens::LocalScale(Transform& transform, float uniformTo, float duration) {
    return LocalScale(transform, Vec3(uniformTo), duration);
}

Tween Tweens::LocalRotation(Transform& transform, const Quat& to, float duration) {
    return To<Quat>(transform.LocalRotation(), to, duration,
                    [&transform](const Quat& q) { transform.SetLocalRotation(q); });
}

Tween Tweens::LocalRotateBy(Transform& transform, const Vec3& localAxis, float degrees, float duration) {
    // Tween the angle, not the rotation: a slerp between start and end orientations could never
    // go the long way round, and a whole turn ends where it began.
    const Quat start = transform.LocalRotation();
    return To<float>(0.0f, degrees, duration, [&transform, start, localAxis](const float& angle) {
        transform.SetLocalRotation(start * AngleAxis(angle, localAxis));
    });
}

void Tweens::Advance() {
    const Time& time = _runtime.GetTime();
    const int64_t frame = time.FrameCount();
    const float scaled = time.DeltaTime();
    const float unscaled = time.UnscaledDeltaTime();

    // Callbacks may start tweens (which append to the list and wait for the next frame anyway) or
    // kill any tween, so walk by index over the tweens that existed when the pass began.
    const size_t count = _tweens.size();
    for (size_t i = 0; i < count; ++i) {
        std::shared_ptr<Tween::State> state = _tweens[i];
        if (state->finished || state->fixedStep || state->createdFrame >= frame) continue;
        Step(*state, state->unscaled ? unscaled : scaled);
    }
    RemoveFinished();
}

void Tweens::AdvanceStep() {
    const Time& time = _runtime.GetTime();
    const int64_t step = time.StepCount();
    const float dt = time.FixedDeltaTime();
    const size_t count = _tweens.size();
    for (size_t i = 0; i < count; ++i) {
        std::shared_ptr<Tween::State> state = _tweens[i];
        if (state->finished || !state->fixedStep || state->createdStep >= step) continue;
        Step(*state, dt);
    }
    RemoveFinished();
}

void Tweens::RemoveFinished() {
    // Finished tweens leave the list here, and only here, so no callback is destroyed while it runs.
    std::erase_if(_tweens, [](const std::shared_ptr<Tween::State>& s) {
        if (!s->finished) return false;
        s->apply = nullptr;
        s->onUpdate = nullptr;
        s->onComplete = nullptr;
        return true;
    });
}

void Tweens::Step(Tween::State& state, float deltaTime) {
    // A frame that lets no time pass leaves a running tween alone (time scale 0 for game-time
    // tweens); only a tween of no duration has nothing to wait for.
    if (deltaTime <= 0.0f && state.duration > 0.0f) return;
    state.elapsed += deltaTime;
    const bool atEnd = state.elapsed >= static_cast<double>(state.duration);
    const float fraction = atEnd ? 1.0f : static_cast<float>(state.elapsed / static_cast<double>(state.duration));

    state.apply(atEnd ? 1.0f : ApplyEasing(state.easing, fraction), atEnd);
    if (state.finished) return;  // the setter killed it
    if (state.onUpdate) {
        state.onUpdate(fraction);
        if (state.finished) return;
    }
    if (!atEnd) return;

    state.finished = true;
    state.completed = true;
    state.done.Complete();
    if (state.onComplete) {
        auto onComplete = std::move(state.onComplete);
        onComplete();
    }
}

size_t Tweens::ActiveCount() const {
    return static_cast<size_t>(
        std::count_if(_tweens.begin(), _tweens.end(), [](const auto& s) { return !s->finished; }));
}

}  // namespace engine
