#pragma once

#include <vector>

#include "engine/scene/Component.h"

namespace engine {
class SceneObject;
}

namespace Scripts::Vehicle {

// Moves the visual rear end of the bike with the simulated rear wheel: after every frame's updates
// the swing arm is put on the wheel's visual position and turned towards its pivot target, each
// linkage part and hose turns to look at its target, and the parts that change length (hoses,
// chain, coil, front brake hose) stretch along their own z axis by distance / rest distance.
// Purely visual; the rest distances are measured when it starts, with the model at rest.
class SuspensionKinematic : public engine::Component {
public:
    // After the components that place the wheels' visual objects ("WheelVisual").
    LoopPlacement Placement() const override {
        LoopPlacement p;
        p.after = {"WheelVisual"};
        return p;
    }

    std::vector<engine::SceneObject*> SuspensionLinks;
    std::vector<engine::SceneObject*> Hoses;
    std::vector<engine::SceneObject*> Chain;
    std::vector<engine::SceneObject*> SuspensionLinksTargets;  // one per link, same order
    std::vector<engine::SceneObject*> HosesTargets;            // one per hose
    std::vector<engine::SceneObject*> ChainTargets;            // one per chain segment
    engine::SceneObject* FrontBrakeHoseTarget = nullptr;
    engine::SceneObject* FrameRearWheelTarget = nullptr;
    engine::SceneObject* CoilTarget = nullptr;
    engine::SceneObject* FrontBrakeHose = nullptr;      // stretches only
    engine::SceneObject* FrameRearWheel = nullptr;      // the swing arm that carries the wheel
    engine::SceneObject* RearWheelTransform = nullptr;  // the rear wheel's visual position
    engine::SceneObject* Coil = nullptr;                // stretches only

    std::vector<float> HosesRestScale;  // rest distance of each hose to its target (m)
    std::vector<float> ChainRestScale;  // rest distance of each chain segment to its target (m)
    float CoilRestScale = 0.0f;
    float FrontBrakeHoseRestScale = 0.0f;

    // One placement, as after a frame (public for tools and tests).
    void UpdateKinematics();

protected:
    void OnStart() override;
    void OnAfterFrame() override { UpdateKinematics(); }
};

}  // namespace Scripts::Vehicle
