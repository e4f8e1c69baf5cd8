#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace Content::Audio {

// Follows a target from behind and above, swinging round behind it as it turns, looking at it:
// where the follow camera hears the ride from when no camera exists.
class FollowListener : public engine::Component {
public:
    engine::SceneObject* Target = nullptr;
    float Height = 1.6f;       // above the target (m)
    float Distance = 4.2f;     // behind it (m)
    float HeadingLag = 0.35f;  // time to swing behind a turning target (s)

    // Where a camera would move: after the simulation and the visuals, before the sound is handed over.
    LoopPlacement Placement() const override {
        LoopPlacement p;
        p.afterFrame = engine::stages::kCameras;
        return p;
    }
    uint8_t LoopHooks() const override { return kAfterFrameHook; }

protected:
    void OnStart() override;
    void OnAfterFrame() override;

private:
    void Place(float dt);
    engine::Vec3 _heading{0.0f, 0.0f, 1.0f};
};

}  // namespace Content::Audio
