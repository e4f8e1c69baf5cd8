#pragma once

#include "engine/scene/Component.h"

namespace engine {

// Where the sound is heard from: its object's position, and its right axis for the stereo pan.
// The game puts it on the camera that renders; the last one enabled is the one used.
class AudioListener : public CopyableComponent<AudioListener> {
public:
    uint8_t LoopHooks() const override { return 0; }

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
