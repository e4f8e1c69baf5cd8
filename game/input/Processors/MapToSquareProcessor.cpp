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
    // On the axes the mapping is the identity (and the general formula would divide by zero).
    if (value.x == 0.0f || value.y == 0.0f) return value;
    // Double precision inside: near the diagonal r (r - 4x²y²) is a difference of nearly equal
    // terms, and the square root magnifies their rounding.
    const double x = value.x;
    const double y = value.y;
    // The FG-squircular inverse: u = t / y, v = t / x with t² = (r - sqrt(r (r - 4x²y²))) / 2 and
    // t signed like x·y. The max() guards keep rounding from taking a root of a tiny negative.
    const double r = x * x + y * y;
    const double q = r - std::sqrt(std::max(0.0, r * (r - 4.0 * x * x * y * y)));
    const double sigma = x * y >= 0.0 ? 1.0 : -1.0;
    const double t = std::sqrt(std::max(q, 0.0)) * sigma / static_cast<double>(SQRT2);
    return {static_cast<float>(t / y), static_cast<float>(t / x)};
}

}  // namespace Scripts::Input::Processors
