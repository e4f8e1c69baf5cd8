/*
 * Plays impact sounds from physics contacts. OnCreate builds a child object with the audio source,
 * and OnContactBegin filters contacts by speed, cooldown and layer, moves the source to the
 * contact and plays a clip. The time of the last sound lives in a runtime service shared by these
 * components, created when first written or when a contact is examined.
 */
#include "game/audio/ColliderHitAudio.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Format.h"
#include "engine/physics/Contact.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"

namespace Scripts::Audio {

namespace {

// The hit sounds' shared cooldown, one per world.
struct HitSoundCooldown : engine::Service {
    float lastTime = 0.0f;  // s of game time
};

HitSoundCooldown& CooldownOf(engine::Runtime& runtime) {
    if (HitSoundCooldown* cooldown = runtime.FindService<HitSoundCooldown>()) return *cooldown;
    return runtime.AddService(std::make_unique<HitSoundCooldown>());
}

}  // namespace

float ColliderHitAudio::LastCollisionTime(const engine::Runtime& runtime) {
    const HitSoundCooldown* cooldown = runtime.FindService<HitSoundCooldown>();
    return cooldown ? cooldown->lastTime : 0.0f;
}

void ColliderHitAudio::SetLastCollisionTime(engine::Runtime& runtime, float time) { CooldownOf(runtime).lastTime = time; }

void ColliderHitAudio::OnCreate() {
    // A child carries the source so that moving it to a contact leaves this object in place.
    engine::SceneObject& child = Object().CreateChild(engine::Format("{0} hit source", Object().Name()));
    _source = &child.AddComponent<engine::AudioSource>();
    _source->playOnAwake = false;
    _source->spatialBlend = 1.0f;
    _source->maxDistance = _maxAudioDistance;
    _source->minDistance = _minAudioDistance;
    _source->outputAudioMixerGroup = _mixeGroup;
}

float ColliderHitAudio::VolumeFor(float s) const {
    if (_volumeSpeedFalloff == 0.0f) return 0.0f;
    // With a threshold of 1 and a falloff of 2, a speed of 2 gives 0.5 and 3 or more gives 1.
    return std::clamp((s - _impactSpeedThreshold) / _volumeSpeedFalloff, 0.0f, 1.0f);
}

void ColliderHitAudio::OnContactBegin(const engine::Contact& contact) {
    if (!IsActiveAndEnabled() || !_clips) return;
    const float s = engine::Magnitude(contact.relativeVelocity);
    const float now = static_cast<float>(GetTime().GameTime());
    HitSoundCooldown& cooldown = CooldownOf(GetRuntime());
    // The comparisons are strict: with the default 0.5 s, a sound at 10.0 still blocks one at
    // 10.5. Contacts with this object's own layer stay silent.
    if (!(s > _impactSpeedThreshold) || !(now - cooldown.lastTime > _minTimeBetweenSounds) ||
        contact.layer == Object().Layer())
        return;
    if (!contact.points.empty()) _source->GetTransform().SetPosition(contact.points.front().point);
    _source->PlayOneShot(_clips->GetRandomClip(), VolumeFor(s));
    cooldown.lastTime = now;
}

}  // namespace Scripts::Audio
