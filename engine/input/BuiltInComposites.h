#pragma once

#include "engine/input/InputComposite.h"

namespace engine {

class InputRegistry;

// "1DAxis": parts "negative" and "positive" (case-insensitive). The value is positive - negative,
// so both keys held give 0, scaled to maxValue on the positive side and -minValue on the other.
class AxisComposite : public InputComposite {
public:
    float minValue = -1.0f;
    float maxValue = 1.0f;
    int Dims() const override { return 1; }
    bool HasPart(std::string_view part) const override;
    InputValue Evaluate(const InputCompositeParts& parts) override;
    std::vector<InputParameter> Parameters() override { return {{"minValue", &minValue}, {"maxValue", &maxValue}}; }
};

// "2DVector": parts "up", "down", "left", "right". mode 0: each part is 0 or 1 (pressed at the
// default press point) and the vector is normalised; mode 1: the same without normalising, so a
// diagonal is (1, 1); mode 2: the parts' analog values, not normalised.
class Vector2Composite : public InputComposite {
public:
    int mode = 0;
    int Dims() const override { return 2; }
    bool HasPart(std::string_view part) const override;
    InputValue Evaluate(const InputCompositeParts& parts) override;
    std::vector<InputParameter> Parameters() override { return {{"mode", &mode, 0.0, 2.0}}; }
};

void RegisterBuiltInComposites(InputRegistry& registry);

}  // namespace engine
