#pragma once

#include "engine/scene/Component.h"

namespace engine {
class Transform;
}

namespace Content::Visuals {

// The rear end of the frame model: sits on the rear wheel's model and looks at its pivot on the
// front triangle, so the swing arm swings as the rear spring works. The shock, when given, spans
// from its mount on the front triangle to the swing arm's mount and stretches along its z axis.
class SwingArmVisual : public engine::Component {
public:
    // After the wheels' models have moved.
    static constexpr int kExecutionOrder = 5001;

    engine::Transform* RearWheel = nullptr;   // the rear wheel's model
    engine::Transform* Pivot = nullptr;       // the main pivot, fixed on the frame
    engine::Transform* Shock = nullptr;       // the shock body, fixed at its front mount
    engine::Transform* ShockMount = nullptr;  // the shock's rear mount, on the swing arm

    int ExecutionOrder() const override { return kExecutionOrder; }
    void Place();

protected:
    void OnStart() override;
    void OnAfterFrame() override { Place(); }

private:
    float _shockRest = 0.0f;  // shock eye-to-eye at the first placement (m)
};

}  // namespace Content::Visuals
