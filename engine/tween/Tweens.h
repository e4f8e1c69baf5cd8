#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Runtime.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenValue.h"

namespace engine {

class Transform;

// The tweening facility: moves values from a start to an end over a duration along an easing
// curve, once per frame in the loop's Tweens phase (after the frame updates and routines).
//
//     _fade.Kill();
//     _fade = Tweens::Of(GetRuntime())
//                 .To(_volume, 0.0f, 1.0f, [this](float v) { _volume = v; })
//                 .SetUnscaledTime();
//     co_await _fade.Wait();
//
// Timing: a tween made during a frame (anywhere in it, the Tweens phase included) first moves its
// value in the next frame's advance, by that frame's delta time; it completes in the advance in
// which its elapsed time reaches the duration, writing the exact end value. Game-time tweens stand
// still while the time scale is 0; unscaled ones follow real time.
//
// Lifetime: setters hold plain references to what they animate. An owner that can be destroyed
// while its tween runs kills the tween first (usually in OnDestroy).
class Tweens : public Service {
public:
    // The runtime's facility, made (and hooked into the loop) on first use.
    static Tweens& Of(Runtime& runtime);

    // A tween of any supported value from `from` to `to` through `setter`.
    template <TweenValue T>
    Tween To(const T& from, const T& to, float duration, std::type_identity_t<std::function<void(const T&)>> setter) {
        return Start(duration, [from, to, setter = std::move(setter)](float eased, bool atEnd) {
            setter(atEnd ? to : TweenInterpolate(from, to, eased));
        });
    }
    // The same, starting from what `getter` returns now (T follows `to`).
    template <TweenValue T>
    Tween To(const std::type_identity_t<std::function<T()>>& getter,
             std::type_identity_t<std::function<void(const T&)>> setter, const T& to, float duration) {
        return To<T>(getter(), to, duration, std::move(setter));
    }

    // Transform helpers; each starts from the transform's current local value.
    Tween LocalScale(Transform& transform, const Vec3& to, float duration);
    Tween LocalScale(Transform& transform, float uniformTo, float duration);
    // Along the shorter arc to `to`.
    Tween LocalRotation(Transform& transform, const Quat& to, float duration);
    // A turn of `degrees` about `localAxis` (in the transform's own frame) on top of its current
    // local rotation; unlike LocalRotation it can turn a full circle or more.
    Tween LocalRotateBy(Transform& transform, const Vec3& localAxis, float degrees, float duration);

    // Advances every tween by one frame. Called by the loop; tests of the facility alone may call it.
    void Advance();
    // Advances the fixed-step tweens by one physics step. Called by the loop after each step.
    void AdvanceStep();
    // Tweens neither completed nor killed.
    size_t ActiveCount() const;

    ~Tweens() override = default;

private:
    explicit Tweens(Runtime& runtime) : _runtime(runtime) {}
    Tween Start(float duration, std::function<void(float, bool)> apply);
    void Step(Tween::State& state, float deltaTime);
    void RemoveFinished();

    Runtime& _runtime;
    std::vector<std::shared_ptr<Tween::State>> _tweens;  // in start order
};

}  // namespace engine
