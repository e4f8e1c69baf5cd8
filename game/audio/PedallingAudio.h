#pragma once

#include "engine/scene/Component.h"
#include "game/utilities/Limit.h"

namespace engine {
class AudioSource;
}

namespace Scripts::Vehicle {
class Crank;
}

namespace Scripts::Vehicle::Audio {

class BikeAudio;

// The chain and pedalling loop on the crank: half volume from the first turn of the crank, full
// at the target cadence, sped up above it (its group's "ChainPitchShift" takes the tone back).
class PedallingAudio : public engine::Component {
public:
    float LowCrankRpm = 100.0f;
    float TargetCrankRpm = 115.0f;
    float HighCrankRpm = 150.0f;
    Utilities::Limit PitchLimit;

    void Pause() { SetEnabled(false); }
    void Resume() { SetEnabled(true); }
    // Volume and pitch for a crank speed c (rev/min).
    void Evaluate(float c, float& volume, float& pitch) const;

    uint8_t LoopHooks() const override { return kAfterFrameHook; }

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnAfterFrame() override;

private:
    engine::AudioSource* _audioSource = nullptr;
    BikeAudio* _audioManager = nullptr;
    Crank* _crank = nullptr;
};

}  // namespace Scripts::Vehicle::Audio
