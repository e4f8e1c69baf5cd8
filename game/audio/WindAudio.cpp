/*
 * Drives the volumes of two looping wind sources from the camera's own movement. Physics steps
 * derive a velocity from successive positions, and each frame Targets turns that velocity and the
 * view direction into two volumes. OnFrame applies them directly, or in limited steps while the
 * camera brain is blending.
 */
#include "game/audio/WindAudio.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/camera/CameraBrain.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "game/vehicle/Bike.h"

namespace Scripts::Camera {

namespace {
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
}  // namespace

void WindAudio::OnCreate() {
    _windLowSpeedStandard = WindLowSpeed / 3.6f;
    _windHighSpeedStandard = WindHighSpeed / 3.6f;
    _brain = Object().GetComponent<engine::CameraBrain>();
}

void WindAudio::OnStart() {
    _sourcesObject = &Object().GetScene().CreateObject("WindSources");
    auto add = [this](const engine::AudioClipPtr& clip) {
        auto& source = _sourcesObject->AddComponent<engine::AudioSource>();
        source.outputAudioMixerGroup = _mixerGroup;
        source.clip = clip;
        source.loop = true;
        source.volume = 0.0f;
        source.playOnAwake = false;
        source.Play();
        return &source;
    };
    _lowWindSource = add(_lowWind);
    _highWindSource = add(_highWind);
    // The sources' object is made in the scene and then attached here; resetting its local
    // position and rotation puts it exactly on the camera.
    _sourcesObject->SetParent(&Object(), false);
    _sourcesObject->transform.SetLocalPosition(engine::Vec3(0.0f));
    _sourcesObject->transform.SetLocalRotation(engine::Identity());
}

void WindAudio::OnPhysicsStep() {
    const engine::Vec3 position = GetTransform().Position();
    const engine::Vec3 v = (position - _prevCameraPosition) / GetTime().FixedDeltaTime();
    // Only a sudden rise in speed is rejected; slowing down always passes. With a 0.02 s step, a 5
    // m jump reads as 250 m/s and the earlier velocity is kept.
    if (engine::Magnitude(v) - engine::Magnitude(_cameraVelocity) < _maxSpeedDeltaPerPhysicsStep) _cameraVelocity = v;
    // Updated even after a rejected jump, so the next step measures from the new place.
    _prevCameraPosition = position;
}

// Facing sideways or backwards makes a = 0 and silences both winds. Looking straight ahead at 45
// km/h with the default speeds, d = 0.5, so high = 0.25, c = 0.75 and low = 0.5625. At the low
// speed itself high is 0 and low equals a, so the branches join without a step.
void WindAudio::Targets(const engine::Vec3& velocity, const engine::Vec3& forward, float& low, float& high) const {
    const float s = engine::Magnitude(velocity);
    // A near-zero velocity has no usable direction and gives silence instead of a division by
    // almost zero.
    const engine::Vec3 direction = s > 0.00001f ? velocity / s : engine::Vec3(0.0f);
    const float a = Clamp01(engine::Dot(forward, direction));
    const float still = Scripts::Vehicle::Bike::STILLTHRESHOLD;
    float c;
    high = 0.0f;
    if (s < _windLowSpeedStandard) {
        const float span = _windLowSpeedStandard - still;
        c = span == 0.0f ? 0.0f : Clamp01((s - still) / span);
    } else {
        const float span = _windHighSpeedStandard - _windLowSpeedStandard;
        const float d = span == 0.0f ? 0.0f : Clamp01((s - _windLowSpeedStandard) / span);
        high = a * d * d;
        c = 1.0f - high;
    }
    low = a * c * c;
}

void WindAudio::OnFrame() {
    if (!_lowWindSource) return;
    float low = 0.0f, high = 0.0f;
    Targets(_cameraVelocity, GetTransform().Forward(), low, high);
    if (_brain && _brain->IsBlending()) {
        const float step = _maxBlendVolumeSpeed * GetTime().FixedDeltaTime();
        // Moves by at most step and lands exactly on the target once it is within reach.
        auto towards = [step](float from, float to) { return from + std::clamp(to - from, -step, step); };
        _lowWindSource->volume = towards(_lowWindSource->volume, low);
        _highWindSource->volume = towards(_highWindSource->volume, high);
    } else {
        _lowWindSource->volume = low;
        _highWindSource->volume = high;
    }
}

}  // namespace Scripts::Camera
