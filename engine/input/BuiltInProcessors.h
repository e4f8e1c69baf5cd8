#pragma once

#include "engine/input/InputProcessor.h"

namespace engine {

class InputRegistry;

// "min 0.9 is greater than max 0.5", or empty when min <= max.
std::string MinMaxProblem(float min, float max, const char* minName = "min", const char* maxName = "max");

// The processors every definition can name. Defaults are what a definition gets when it names
// the processor without that parameter.

// Scalar dead zone: |v| < min gives 0, |v| > max gives ±1, between them |v| is rescaled from
// min..max to 0..1 keeping the sign. Defaults keep a worn stick's rest jitter (up to 0.125) and
// its short throw (it may never reach beyond 0.925) out of the value.
class AxisDeadzoneProcessor : public InputProcessor {
public:
    float min = 0.125f;
    float max = 0.925f;
    InputValue Process(const InputValue& value, const InputControl* control) override;
    std::vector<InputParameter> Parameters() override { return {{"min", &min, 0.0}, {"max", &max, 0.0}}; }
    std::string ParameterProblem() override { return MinMaxProblem(min, max); }
};

// Limits a scalar to min..max.
class ClampProcessor : public InputProcessor {
public:
    float min = 0.0f;
    float max = 1.0f;
    InputValue Process(const InputValue& value, const InputControl* control) override;
    std::vector<InputParameter> Parameters() override { return {{"min", &min}, {"max", &max}}; }
    std::string ParameterProblem() override { return MinMaxProblem(min, max); }
};

// Maps a scalar linearly so that `zero` gives 0, `max` gives 1 and, when min < zero, `min` gives
// -1 (each side scaled on its own); with zero <= min the range min..max maps to 0..1.
class NormalizeProcessor : public InputProcessor {
public:
    float min = 0.0f;
    float max = 1.0f;
    float zero = 0.0f;
    InputValue Process(const InputValue& value, const InputControl* control) override;
    std::vector<InputParameter> Parameters() override { return {{"min", &min}, {"max", &max}, {"zero", &zero}}; }
    std::string ParameterProblem() override { return MinMaxProblem(min, max); }
};

// Negates the chosen components of a 2-vector.
class InvertVector2Processor : public InputProcessor {
public:
    bool invertX = true;
    bool invertY = true;
    InputValue Process(const InputValue& value, const InputControl* control) override;
    std::vector<InputParameter> Parameters() override { return {{"invertX", &invertX}, {"invertY", &invertY}}; }
};

// Negates a value of any size.
class InvertProcessor : public InputProcessor {
public:
    InputValue Process(const InputValue& value, const InputControl* control) override;
};

// Multiplies a value of any size by `factor`.
class ScaleProcessor : public InputProcessor {
public:
    float factor = 1.0f;
    InputValue Process(const InputValue& value, const InputControl* control) override;
    std::vector<InputParameter> Parameters() override { return {{"factor", &factor}}; }
};

// Radial dead zone for a 2-vector: the length is cut and rescaled as AxisDeadzone does a scalar,
// the direction kept.
class StickDeadzoneProcessor : public InputProcessor {
public:
    float min = 0.125f;
    float max = 0.925f;
    InputValue Process(const InputValue& value, const InputControl* control) override;
    std::vector<InputParameter> Parameters() override { return {{"min", &min, 0.0}, {"max", &max, 0.0}}; }
    std::string ParameterProblem() override { return MinMaxProblem(min, max); }
};

void RegisterBuiltInProcessors(InputRegistry& registry);

}  // namespace engine
