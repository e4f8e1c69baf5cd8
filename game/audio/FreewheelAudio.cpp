/*
 * Mixes looping ratchet recordings by how much faster the rear wheel turns than the drive. OnStart
 * sorts the clips, gives each a source, sets its volume to 0 and starts it. After that
 * OnAfterFrame computes the overrun once and sets the pitch and volume of every clip from it, so
 * the loops are never restarted here and their levels decide which are heard.
 */
#include "game/audio/FreewheelAudio.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Errors.h"
#include "engine/scene/SceneObject.h"
#include "engine/vehicle/SimWheel.h"
#include "game/audio/BikeAudio.h"
#include "game/utilities/ExtensionMethods.h"
#include "game/vehicle/Bike.h"
#include "game/vehicle/Crank.h"

namespace Scripts::Vehicle::Audio {

using Utilities::ExtensionMethods;

namespace {
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
}  // namespace

void FreewheelSource::CalcClipRPM(int clicksPerRevolution) {
    const float length = Clip ? Clip->Length() : 0.0f;
    // 54 clicks at 27 per revolution are 2 turns; in a 2 s clip that is 60 rev/min.
    _rpm = length > 0.0f ? static_cast<float>(Clicks) / static_cast<float>(clicksPerRevolution) / length * 60.0f : 0.0f;
}

void FreewheelSource::SetSource(engine::SceneObject& object) {
    _source = &object.AddComponent<engine::AudioSource>();
    _source->clip = Clip;
    _source->playOnAwake = false;
    _source->maxDistance = FreewheelAudio::MaxDistance;
    _source->minDistance = FreewheelAudio::MinDistance;
    _source->loop = true;
    _source->spatialBlend = 1.0f;
}

void FreewheelSource::SetMixerGroup(engine::AudioMixer& mixer) {
    const auto groups = mixer.FindMatchingGroups(Name);
    _group = groups.empty() ? nullptr : groups.front();
    if (_source) _source->outputAudioMixerGroup = _group;
    _mixerVolumeParameter = Name + "Volume";
    _mixerPitchParameter = Name + "PitchShift";
}

void FreewheelSource::Play() {
    if (_source) _source->Play();
}

void FreewheelSource::SetPitch(float wheelRPM) {
    // A 60 rev/min clip at an overrun of 120 plays at pitch 2, and its tone is shifted by 0.5 to
    // compensate.
    float pitch = _rpm != 0.0f ? wheelRPM / _rpm : 0.0f;
    if (PitchLimit.min != 0.0f) pitch = std::max(pitch, PitchLimit.min);
    if (PitchLimit.max != 0.0f) pitch = std::min(pitch, PitchLimit.max);
    if (_source) _source->pitch = pitch;
    // A stopped clip (pitch 0) has no tone to correct; the parameter keeps its last value.
    if (_group && pitch > 0.0f) _group->Mixer().SetFloat(_mixerPitchParameter, 1.0f / pitch);
}

float FreewheelSource::Volume() const {
    return _group ? ExtensionMethods::GetNormalizedVolume(_group->Mixer(), _mixerVolumeParameter) : 0.0f;
}

void FreewheelSource::SetVolume(float volume) {
    if (_group) ExtensionMethods::SetNormalizedVolume(_group->Mixer(), _mixerVolumeParameter, volume);
}

void FreewheelAudio::OnCreate() {
    _bike = Object().GetComponentInParent<Bike>();
    _audioManager = Object().GetComponentInParent<BikeAudio>();
    if (!_bike) throw engine::NullReferenceError("A Bike component must be attached to a parent Scenelet");
    if (!_audioManager) throw engine::NullReferenceError("A BikeAudio component must be attached to a parent Scenelet");
}

void FreewheelAudio::OnStart() {
    _rearWheel = _bike->RearWheel;
    // ClipVolume takes the entries at i - 1 and i + 1 as the neighbouring rates, so the order is
    // settled before anything plays.
    std::stable_sort(Clips.begin(), Clips.end());
    for (FreewheelSource& clip : Clips) {
        clip.CalcClipRPM(ClicksPerRevolution);
        clip.SetSource(Object());
        if (MixerGroup) clip.SetMixerGroup(MixerGroup->Mixer());
        clip.SetVolume(0.0f);
        clip.Play();
    }
    _audioManager->RegisterAudioPause([this] { Pause(); });
    _audioManager->RegisterAudioResume([this] { Resume(); });
}

float FreewheelAudio::Overrun() const {
    if (!_rearWheel || _bike->Settings.Drive.Gears.empty()) return 0.0f;
    const int gear = std::clamp(_bike->State.CurrentGear, 0, static_cast<int>(_bike->Settings.Drive.Gears.size()) - 1);
    // 36 ring teeth on a 12-tooth gear give 3: a crank at 60 drives 180, and a wheel at 200
    // overruns by 20.
    const float ratio = _bike->Settings.Drive.RingTeeth / static_cast<float>(_bike->Settings.Drive.Gears[static_cast<size_t>(gear)]);
    const float crank = _bike->GetCrank() ? _bike->GetCrank()->Rpm() : 0.0f;
    const float x = _rearWheel->Rpm() - crank * ratio;
    // An overrun equal to the threshold passes; anything smaller becomes 0.
    return RpmDeltaThreshold > x ? 0.0f : x;
}

// Clips at 60 and 120 with x = 90 both get 0.5; at 30 the first alone sounds, at 0.5, and above
// 120 the last stays at 1.
float FreewheelAudio::ClipVolume(size_t i, float x) const {
    const float r = Clips[i].RPM();
    if (x < r) {
        if (i == 0) return Clips[0].RPM() == 0.0f ? 0.0f : Clamp01(x / Clips[0].RPM());
        const float prev = Clips[i - 1].RPM();
        return r == prev ? 0.0f : Clamp01((x - prev) / (r - prev));
    }
    if (i + 1 == Clips.size()) return 1.0f;
    const float next = Clips[i + 1].RPM();
    // Beyond the next clip's rate the quotient is negative and clamps to 0; equal rates would
    // divide by zero.
    return r == next ? 0.0f : Clamp01((x - next) / (r - next));
}

void FreewheelAudio::OnAfterFrame() {
    const float x = Overrun();
    for (size_t i = 0; i < Clips.size(); ++i) {
        Clips[i].SetPitch(x);
        Clips[i].SetVolume(ClipVolume(i, x));
    }
}

}  // namespace Scripts::Vehicle::Audio
