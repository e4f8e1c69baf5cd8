#pragma once

#include "engine/core/Math.h"
#include "game/utilities/SmoothDamper.h"

namespace Scripts::Utilities::Damping {

// The 3-vector form: the same spring on the vector towards the target, with the speed cap applied
// to that vector's length so the approach keeps its direction.
class Vector3SmoothDamper : public SmoothDamper<engine::Vec3> {
public:
    using SmoothDamper<engine::Vec3>::SmoothDamper;

    engine::Vec3 Get(const engine::Vec3& current, const engine::Vec3& target) override;
    engine::Vec3 Get(const engine::Vec3& current, const engine::Vec3& target, float deltaTime) override;
    void Reset() override { CurrentVelocity = engine::Vec3(0.0f); }
};

}  // namespace Scripts::Utilities::Damping
