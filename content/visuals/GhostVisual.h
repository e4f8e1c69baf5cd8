#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/anim/HumanBone.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {
class Material;
class SceneObject;
}  // namespace engine

namespace Scripts::Runs {
class TimedRuns;
}

namespace Content::Visuals {

struct GhostLook {
    engine::Color tint{0.70f, 0.88f, 1.0f, 0.42f};  // multiplies the bike's own colours; alpha = opacity
};

// Places the ghost each frame from the best run's pose at the running run's step, and hides it
// while no ghost rides. The ghost has render components only: no collider, no body, nothing the
// physics or the cameras see.
class GhostDriver : public engine::CopyableComponent<GhostDriver> {
public:
    const Scripts::Runs::TimedRuns* runs = nullptr;
    engine::SceneObject* ghost = nullptr;        // the ghost's root, at the bike root's pose
    std::vector<engine::SceneObject*> parts;     // in the order the runs record them
    engine::SceneObject* rider = nullptr;        // carries the skinned figure
    std::array<engine::Mat4, engine::kHumanBoneCount> inverseBind{};
    std::array<engine::Mat4, engine::kHumanBoneCount> skin{};  // the figure's bone matrices

    uint8_t LoopHooks() const override { return kFrameHook; }
    // Poses the ghost for the runs' current step (the frame does it; tests call it too).
    void Place();

protected:
    void OnFrame() override { Place(); }
};

// Builds the ghost of the bike as it is drawn: a translucent copy of every model on the bike (its
// parts found under `bike` by their mesh renderers, the rider's skinned figure among them), under
// a root "Ghost" of the bike's scene, and tells `runs` which parts to record. Call once the bike's
// visuals are attached.
GhostDriver& AttachGhost(engine::SceneObject& bike, Scripts::Runs::TimedRuns& runs,
                         const std::shared_ptr<engine::Material>& material, const GhostLook& look = {});

}  // namespace Content::Visuals
