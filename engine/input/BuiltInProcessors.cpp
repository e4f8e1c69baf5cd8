/*
 * Value filters that run on an input value before it is used. Each works on a copy and changes
 * only its vector part, so whatever else the value carries passes through; the scalar ones write x
 * alone. None of them looks at the control or keeps state between calls.
 */
#include "engine/input/BuiltInProcessors.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Format.h"
#include "engine/input/InputRegistry.h"

namespace engine {

namespace {

// Rescales what lies between the limits to 0..1, so output rises from 0 at the edge instead of
// jumping: with min 0.2 and max 0.7, 0.45 gives 0.5.
float DeadZone(float magnitude, float min, float max) {
    if (magnitude < min) return 0.0f;
    if (magnitude > max) return 1.0f;
    // Equal limits that the magnitude matches exactly would otherwise divide 0 by 0.
    if (max <= min) return 1.0f;
    return (magnitude - min) / (max - min);
}

}  // namespace

InputValue AxisDeadzoneProcessor::Process(const InputValue& value, const InputControl*) {
    InputValue out = value;
    const float v = value.AsFloat();
    const float m = DeadZone(std::fabs(v), min, max);
    out.v.x = v < 0.0f ? -m : m;
    return out;
}

InputValue ClampProcessor::Process(const InputValue& value, const InputControl*) {
    InputValue out = value;
    // std::clamp requires low <= high; raising the upper bound to min makes swapped limits yield
    // min.
    out.v.x = std::clamp(value.AsFloat(), min, std::max(min, max));
    return out;
}

InputValue NormalizeProcessor::Process(const InputValue& value, const InputControl*) {
    InputValue out = value;
    const float v = value.AsFloat();
    // With zero at or below min the result runs from 0 to 1, otherwise from -1 to 1 around zero:
    // min 0, max 10, zero 5 turns 2.5 into -0.5. Values outside the limits are not clamped.
    if (zero <= min) {
        out.v.x = max == min ? 0.0f : (v - min) / (max - min);
    } else if (v >= zero) {
        out.v.x = max == zero ? 0.0f : (v - zero) / (max - zero);
    } else {
        out.v.x = (v - zero) / (zero - min);
    }
    return out;
}

InputValue InvertVector2Processor::Process(const InputValue& value, const InputControl*) {
    InputValue out = value;
    if (invertX) out.v.x = -out.v.x;
    if (invertY) out.v.y = -out.v.y;
    return out;
}

InputValue InvertProcessor::Process(const InputValue& value, const InputControl*) {
    InputValue out = value;
    out.v = -out.v;
    return out;
}

InputValue ScaleProcessor::Process(const InputValue& value, const InputControl*) {
    InputValue out = value;
    out.v *= factor;
    return out;
}

InputValue StickDeadzoneProcessor::Process(const InputValue& value, const InputControl*) {
    const float length = value.Magnitude();
    if (length == 0.0f) return value;
    InputValue out = value;
    // New length over old keeps the direction: with limits 0.2 and 0.7, (0.27, 0.36) becomes (0.3,
    // 0.4).
    out.v *= DeadZone(length, min, max) / length;
    return out;
}

// An empty result means the limits are in order; equal ones pass.
std::string MinMaxProblem(float min, float max, const char* minName, const char* maxName) {
    if (min <= max) return {};
    return Format("{0} {1} is greater than {2} {3}", minName, min, maxName, max);
}

void RegisterBuiltInProcessors(InputRegistry& registry) {
    registry.RegisterProcessor<AxisDeadzoneProcessor>("AxisDeadzone");
    registry.RegisterProcessor<ClampProcessor>("Clamp");
    registry.RegisterProcessor<NormalizeProcessor>("Normalize");
    registry.RegisterProcessor<InvertVector2Processor>("InvertVector2");
    registry.RegisterProcessor<InvertProcessor>("Invert");
    registry.RegisterProcessor<ScaleProcessor>("Scale");
    registry.RegisterProcessor<StickDeadzoneProcessor>("StickDeadzone");
}

}  // namespace engine
