#pragma once

#include <random>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/scene/Component.h"
#include "game/utilities/Limit.h"

namespace engine {
class AudioSource;
class SceneObject;
}  // namespace engine

namespace Scripts::Vehicle {
class Bike;
}

namespace Scripts::Vehicle::Audio {

class BikeAudio;

// A thump each time the bike lands, where the wheels touched down, as loud as the square of the
// impact speed along the ground's normal over `VolumeNormalImpactForce`.
class LandingAudio : public engine::Component {
public:
    std::vector<engine::AudioClipPtr> Clips;
    engine::AudioMixerGroup* MixerGroup = nullptr;
    float VolumeNormalImpactForce = 6.0f;  // impact speed along the normal that plays at full volume (m/s)
    Utilities::Limit SoundDistance{1.0f, 40.0f};

    void Play();
    // Offline renders of a ride must come out the same every time: the scene fixes the seed.
    void SetSeed(uint32_t seed) { _randomGenerator.seed(seed); }
    // The volume the current impact would play at.
    float ImpactVolume() const;
    engine::AudioSource* Source() const { return _landingSource; }
    float LastVolume() const { return _lastVolume; }

    uint8_t LoopHooks() const override { return 0; }

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    Bike* _bike = nullptr;
    BikeAudio* _audioManager = nullptr;
    engine::SceneObject* _landingSourceObject = nullptr;
    engine::AudioSource* _landingSource = nullptr;
    std::mt19937 _randomGenerator{std::random_device{}()};
    float _lastVolume = 0.0f;
};

}  // namespace Scripts::Vehicle::Audio
