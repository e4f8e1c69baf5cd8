#pragma once

#include "engine/scene/Component.h"
#include "engine/ui/UiStage.h"

namespace engine {

// Keeps its rectangle (a child of a root canvas) on the screen's safe area: clear of notches,
// punch holes and rounded corners where the platform reports them, the whole screen otherwise.
class SafeAreaFitter : public CopyableComponent<SafeAreaFitter> {
public:
    uint8_t LoopHooks() const override { return kFrameHook; }
    LoopPlacement Placement() const override { return UiFramePlacement(); }
    void Apply();

protected:
    void OnEnable() override { Apply(); }
    void OnFrame() override { Apply(); }
};

}  // namespace engine
