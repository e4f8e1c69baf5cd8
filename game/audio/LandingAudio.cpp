/*
 * Plays one randomly chosen landing clip each time Play runs; OnStart hands Play to BikeAudio as
 * its landing callback. Play moves a child object carrying the sound source to the wheels' contact
 * point and then asks ImpactVolume how loud the hit is at that place. Both depend on the source
 * object made in OnCreate.
 */
#include "game/audio/LandingAudio.h"

#include <algorithm>
#include <limits>

#include "engine/audio/AudioSource.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneObject.h"
#include "engine/vehicle/SimWheel.h"
#include "game/audio/BikeAudio.h"
#include "game/vehicle/Bike.h"

namespace Scripts::Vehicle::Audio {

void LandingAudio::OnCreate() {
    _bike = Object().GetComponent<Bike>();
    _audioManager = Object().GetComponent<BikeAudio>();
    _landingSourceObject = &Object().CreateChild("LandingAudioSource");
    _landingSource = &_landingSourceObject->AddComponent<engine::AudioSource>();
    _landingSource->outputAudioMixerGroup = MixerGroup;
    _landingSource->playOnAwake = false;
    _landingSource->minDistance = SoundDistance.min;
    _landingSource->maxDistance = SoundDistance.max;
    _landingSource->spatialBlend = 1.0f;
}

void LandingAudio::OnStart() {
    if (_audioManager) _audioManager->RegisterLanding([this] { Play(); });
}

// Takes the part of the main body's velocity that lies along the mean wheel normal, whichever way
// it points. With the default 6 m/s, a speed of 3 m/s gives r = 0.5 and a volume of 0.25.
float LandingAudio::ImpactVolume() const {
    if (!_bike || !_bike->Main || VolumeNormalImpactForce == 0.0f) return 0.0f;
    const engine::Vec3 v = _bike->Main->GetPointVelocity(_landingSourceObject->transform.Position());
    const engine::Vec3 n = _bike->State.MeanWheelNormal;
    const float nn = engine::Dot(n, n);
    // Dividing by nn lets the normal have any length; a zero normal gives silence instead of a
    // division by zero.
    const engine::Vec3 p = nn < std::numeric_limits<float>::denorm_min() ? engine::Vec3(0.0f) : n * (engine::Dot(v, n) / nn);
    const float r = std::clamp(engine::Magnitude(p) / VolumeNormalImpactForce, 0.0f, 1.0f);
    return r * r;
}

void LandingAudio::Play() {
    if (!_bike || Clips.empty()) return;
    const WStatus status = _bike->wheelsStatus->status();
    const bool front = HasAny(status, WStatus::FRONTGROUNDED), rear = HasAny(status, WStatus::REARGROUNDED);
    engine::Vec3 at;
    if (front && rear && _bike->FrontWheel && _bike->RearWheel)
        at = 0.5f * (_bike->FrontWheel->ContactPoint() + _bike->RearWheel->ContactPoint());
    else if (front && _bike->FrontWheel)
        at = _bike->FrontWheel->ContactPoint();
    else if (_bike->RearWheel)
        at = _bike->RearWheel->ContactPoint();
    _landingSourceObject->transform.SetPosition(at);
    // The distribution includes both ends, hence size minus one; the empty check above keeps that
    // from wrapping round.
    const auto index = std::uniform_int_distribution<size_t>(0, Clips.size() - 1)(_randomGenerator);
    _landingSource->outputAudioMixerGroup = MixerGroup;
    // Must follow SetPosition, because ImpactVolume samples the velocity at the source object's
    // position.
    _lastVolume = ImpactVolume();
    _landingSource->clip = Clips[index];
    _landingSource->PlayOneShot(Clips[index], _lastVolume);
}

}  // namespace Scripts::Vehicle::Audio
