#pragma once

#include <memory>

#include "engine/audio/AudioMixer.h"
#include "engine/physics/ContactListener.h"
#include "engine/scene/Component.h"
#include "game/audio/AudioClipSet.h"

namespace engine {
class AudioSource;
class Runtime;
}

namespace Scripts::Audio {

// A knock when something hits this object's collider hard enough: a random clip of the set at the
// contact point, as loud as the impact speed above the threshold. Every hit sound of a world
// shares one cooldown, so a pile-up of contacts makes one sound. The cooldown is the world's own:
// a world built afresh (riding again, a replay) starts on its own clock.
class ColliderHitAudio : public engine::Component, public engine::ContactListener {
public:
    std::shared_ptr<AudioClipSet> _clips;
    float _impactSpeedThreshold = 0.0f;  // m/s
    float _minTimeBetweenSounds = 0.5f;  // s, shared by all of the world
    float _volumeSpeedFalloff = 2.0f;    // m/s above the threshold to full volume
    engine::AudioMixerGroup* _mixeGroup = nullptr;
    float _minAudioDistance = 0.5f;
    float _maxAudioDistance = 5.0f;

    // The volume of a contact at relative speed s.
    float VolumeFor(float s) const;
    engine::AudioSource* Source() const { return _source; }
    // Game time of the last hit sound of any hit-sound component of the runtime's world (0 before
    // the first).
    static float LastCollisionTime(const engine::Runtime& runtime);
    static void SetLastCollisionTime(engine::Runtime& runtime, float time);

    void OnContactBegin(const engine::Contact& contact) override;
    uint8_t LoopHooks() const override { return 0; }

protected:
    void OnCreate() override;

private:
    engine::AudioSource* _source = nullptr;
};

}  // namespace Scripts::Audio
