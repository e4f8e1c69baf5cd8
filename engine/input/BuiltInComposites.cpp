/*
 * Combines the values of several bound parts into one input value: two opposing parts into a
 * signed float, four directions into a 2D vector. HasPart decides which part names a composite
 * accepts, and Evaluate reads those same names through InputCompositeParts. The registration at
 * the end ties each class to the name a definition uses.
 */
#include "engine/input/BuiltInComposites.h"

#include <cmath>

#include "engine/input/InputControl.h"
#include "engine/input/InputPath.h"
#include "engine/input/InputRegistry.h"

namespace engine {

bool AxisComposite::HasPart(std::string_view part) const {
    return InputPath::NamesEqual(part, "negative") || InputPath::NamesEqual(part, "positive");
}

InputValue AxisComposite::Evaluate(const InputCompositeParts& parts) {
    const float v = parts.Read("positive") - parts.Read("negative");
    // minValue carries its own sign, so v is negated first: v = -0.5 with minValue -2 gives 0.5 *
    // -2 = -1.
    return InputValue::Float(v >= 0.0f ? v * maxValue : -v * minValue);
}

bool Vector2Composite::HasPart(std::string_view part) const {
    for (const char* name : {"up", "down", "left", "right"}) {
        if (InputPath::NamesEqual(part, name)) return true;
    }
    return false;
}

InputValue Vector2Composite::Evaluate(const InputCompositeParts& parts) {
    auto read = [&](const char* part) {
        const float value = parts.Read(part);
        if (mode == 2) return value;
        return value >= InputControl::kDefaultPressPoint ? 1.0f : 0.0f;
    };
    Vec2 v(read("right") - read("left"), read("up") - read("down"));
    if (mode == 0) {
        const float length = std::sqrt(v.x * v.x + v.y * v.y);
        // Opposite keys cancel to length 0, which must not be a divisor; up with right is (1, 1)
        // and becomes about (0.707, 0.707).
        if (length > 0.0f) v /= length;
    }
    return InputValue::Vector2(v);
}

void RegisterBuiltInComposites(InputRegistry& registry) {
    registry.RegisterComposite<AxisComposite>("1DAxis");
    registry.RegisterComposite<Vector2Composite>("2DVector");
}

}  // namespace engine
