#pragma once

#include <functional>

#include "engine/tween/Easing.h"
#include "engine/tween/Tween.h"
#include "game/utilities/Property.h"

namespace engine {
class Runtime;
}

namespace Scripts::Vehicle::Steering {

// One way of computing the steering angle, with a weight that fades in while its condition holds
// and out when it stops holding. The steering sums the weighted values of all modes.
class Mode {
public:
    enum class Type : int {
        VELOCITYALIGNED = 0,
        FULL = 1,
        VELOCITYCLAMPED = 2,
        SPIN = 3,
    };

    // The mode that starts fully weighted. Nothing assigns it.
    static constexpr Type _default = Type::VELOCITYALIGNED;

    Mode(engine::Runtime& runtime, Type type, std::function<bool()> condition, std::function<float()> getter,
         float transitionDuration, engine::Easing easing);
    ~Mode();
    Mode(const Mode&) = delete;
    Mode& operator=(const Mode&) = delete;

    // The mode's steering angle in degrees, unweighted; 0 while the weight is 0 (the getter is not
    // asked then).
    float Value() const { return _weight != 0.0f ? _getter() : 0.0f; }
    float Weight() const { return _weight; }
    Type GetType() const { return _type; }
    // Feeds the condition to the change detector; a change starts a fade.
    void CheckCondition() { _changeDetector.SetValue(_useMode()); }

private:
    void OnConditionChanged(bool condition);

    engine::Runtime& _runtime;
    Type _type;
    engine::Tween _tween;
    float _weight;
    std::function<bool()> _useMode;
    std::function<float()> _getter;
    Utilities::Property<bool> _changeDetector{false};
    float _transitionDuration;
    engine::Easing _easing;
};

}  // namespace Scripts::Vehicle::Steering
