#include "game/input/Processors/MapToSquareProcessor.h"

#include <algorithm>
#include <cmath>

#include "engine/input/InputSystem.h"

namespace Scripts::Input::Processors {

void MapToSquareProcessor::Initialize(engine::InputSystem& system) {
    system.Registry().RegisterProcessor<MapToSquareProcessor>("MapToSquare");
}

engine::InputValue MapToSquareProcessor::Process(const engine::InputValue& value, const engine::InputControl*) {
    return engine::InputValue::Vector2(Map(value.AsVector2()));
}

engine::Vec2 MapToSquareProcessor::Map(engine::Vec2 value) {
    const float x = value.x;
    const float y = value.y;
    // On the axes the mapping is the identity (and the general formula would divide by zero).
    if (x == 0.0f || y == 0.0f) return value;
    // The FG-squircular inverse: u = t / y, v = t / x with t² = (r - sqrt(r (r - 4x²y²))) / 2 and
    // t signed like x·y. The max() guards keep rounding from taking a root of a tiny negative.
    const float r = x * x + y * y;
    const float q = r - std::sqrt(std::max(0.0f, r * (r - 4.0f * x * x * y * y)));
    const float sigma = x * y >= 0.0f ? 1.0f : -1.0f;
    const float t = std::sqrt(std::max(q, 0.0f)) * sigma / SQRT2;
    return {t / y, t / x};
}

}  // namespace Scripts::Input::Processors
