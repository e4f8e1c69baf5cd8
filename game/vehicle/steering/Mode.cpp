#include "game/vehicle/steering/Mode.h"

#include "engine/tween/Tweens.h"

namespace Scripts::Vehicle::Steering {

Mode::Mode(engine::Runtime& runtime, Type type, std::function<bool()> condition,
           std::function<float()> getter, float transitionDuration, engine::Easing easing)
    : _runtime(runtime),
      _type(type),
      _weight(type == _default ? 1.0f : 0.0f),
      _useMode(std::move(condition)),
      _getter(std::move(getter)),
      _transitionDuration(transitionDuration),
      _easing(easing) {
    _changeDetector.OnChanged.Add([this](bool c) { OnConditionChanged(c); });
}

Mode::~Mode() {
    _tween.Kill();
}

void Mode::OnConditionChanged(bool condition) {
    // Restart from the weight reached, so a condition that flips inside a fade never jumps.
    _tween.Kill();
    _tween = engine::Tweens::Of(_runtime)
                 .To<float>(_weight, condition ? 1.0f : 0.0f, _transitionDuration,
                            [this](const float& w) { _weight = w; })
                 .SetEasing(_easing)
                 // The bike's step reads the weight: it fades step by step, whatever the frame rate.
                 .SetFixedStep();
}

}  // namespace Scripts::Vehicle::Steering
