/*
 * A scalar spring damper whose Get overloads share the inherited CurrentVelocity, so each value
 * being smoothed needs an instance of its own.
 */
#pragma once

#include "game/utilities/SmoothDamper.h"

namespace Scripts::Utilities::Damping {

class FloatSmoothDamper : public SmoothDamper<float> {
public:
    using SmoothDamper<float>::SmoothDamper;

    float Get(const float& current, const float& target) override;
    float Get(const float& current, const float& target, float deltaTime) override;
    void Reset() override { CurrentVelocity = 0.0f; }
};

}  // namespace Scripts::Utilities::Damping
