#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/scene/Component.h"
#include "game/utilities/Limit.h"

namespace engine {
class AudioSource;
class SceneObject;
class SimWheel;
}  // namespace engine

namespace Scripts::Vehicle {
class Bike;
}

namespace Scripts::Vehicle::Audio {

class BikeAudio;

// One looping ratchet recording, made at one ticking rate: it plays at its recorded speed when
// the wheel overruns the drive by RPM(), faster or slower otherwise (its group's pitch shift takes
// the change of tone back out).
class FreewheelSource {
public:
    engine::AudioClipPtr Clip;
    int Clicks = 0;
    std::string Name;  // its mixer group, and the prefix of its "Volume" and "PitchShift" parameters
    Utilities::Limit PitchLimit;  // playback speed bounds; 0 leaves a side unbounded

    // Sorting by click count.
    bool operator<(const FreewheelSource& other) const { return Clicks < other.Clicks; }

    void CalcClipRPM(int clicksPerRevolution);
    void SetSource(engine::SceneObject& object);
    void SetMixerGroup(engine::AudioMixer& mixer);
    void Play();
    void SetPitch(float wheelRPM);
    float Volume() const;
    void SetVolume(float volume);
    float RPM() const { return _rpm; }
    engine::AudioSource* Source() const { return _source; }

private:
    engine::AudioSource* _source = nullptr;
    float _rpm = 0.0f;
    engine::AudioMixerGroup* _group = nullptr;
    std::string _mixerVolumeParameter;
    std::string _mixerPitchParameter;
};

// The freewheel ratchet near the rear hub: heard when the rear wheel turns faster than the drive
// turns it. Clips made at different ticking rates loop together, cross-faded by the overrun and
// sped up or slowed down so that the ticking matches the wheel.
class FreewheelAudio : public engine::Component {
public:
    static constexpr int ClicksPerRevolution = 27;
    static constexpr float MinDistance = 0.5f;
    static constexpr float MaxDistance = 25.0f;

    engine::AudioMixerGroup* MixerGroup = nullptr;
    float RpmDeltaThreshold = 7.0f;  // overrun (rev/min) below which the freewheel is silent
    std::vector<FreewheelSource> Clips;

    void Pause() { SetEnabled(false); }
    void Resume() { SetEnabled(true); }
    // The overrun of the rear wheel over the drive (rev/min), 0 below the threshold.
    float Overrun() const;
    // The volume of clip i of the sorted clips at overrun x.
    float ClipVolume(size_t i, float x) const;

    uint8_t LoopHooks() const override { return kAfterFrameHook; }

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnAfterFrame() override;

private:
    engine::SimWheel* _rearWheel = nullptr;
    Bike* _bike = nullptr;
    BikeAudio* _audioManager = nullptr;
};

}  // namespace Scripts::Vehicle::Audio
