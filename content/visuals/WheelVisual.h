#pragma once

#include "engine/scene/Component.h"

namespace engine {
class SimWheel;
class Transform;
}  // namespace engine

namespace Content::Visuals {

// Puts a wheel's model where the simulated wheel is: at its centre (so it rises and sinks with the
// spring), in the wheel object's orientation (so it steers), turned about the axle by the spin
// integrated from its rpm. Optionally carries the fork's lower legs along, which slide on the
// steering axis with the axle.
class WheelVisual : public engine::Component {
public:
    // In the "Visuals" stage, before the camera brain looks at the bike; the suspension's
    // kinematics order themselves after it by this name.
    static constexpr std::string_view kOrderName = "WheelVisual";

    engine::SimWheel* Wheel = nullptr;
    // Moved to the axle with the steering frame's orientation; may be null.
    engine::Transform* ForkLowers = nullptr;
    engine::Transform* SteeringFrame = nullptr;

    float SpinAngle() const { return _spinAngle; }
    LoopPlacement Placement() const override {
        LoopPlacement p;
        p.name = kOrderName;
        return p;
    }
    // Places the model now; OnAfterFrame calls it with the frame's time.
    void Place(float deltaTime);

protected:
    void OnAfterFrame() override;

private:
    float _spinAngle = 0.0f;  // degrees, kept within one turn
};

}  // namespace Content::Visuals
