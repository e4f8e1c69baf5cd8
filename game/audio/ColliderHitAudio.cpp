#include "game/audio/ColliderHitAudio.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Format.h"
#include "engine/physics/Contact.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"

namespace Scripts::Audio {

void ColliderHitAudio::OnCreate() {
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
    return std::clamp((s - _impactSpeedThreshold) / _volumeSpeedFalloff, 0.0f, 1.0f);
}

void ColliderHitAudio::OnContactBegin(const engine::Contact& contact) {
    if (!IsActiveAndEnabled() || !_clips) return;
    const float s = engine::Magnitude(contact.relativeVelocity);
    const float now = static_cast<float>(GetTime().GameTime());
    if (!(s > _impactSpeedThreshold) || !(now - s_lastCollisionTime > _minTimeBetweenSounds) ||
        contact.layer == Object().Layer())
        return;
    if (!contact.points.empty()) _source->GetTransform().SetPosition(contact.points.front().point);
    _source->PlayOneShot(_clips->GetRandomClip(), VolumeFor(s));
    s_lastCollisionTime = now;
}

}  // namespace Scripts::Audio
