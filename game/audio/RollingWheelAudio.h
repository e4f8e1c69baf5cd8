#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/audio/AudioMixer.h"
#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"
#include "game/audio/AudioSurfaceMapping.h"
#include "game/colliders/SurfaceType.h"
#include "game/utilities/Property.h"

namespace engine {
class AudioSource;
class SceneObject;
class SimWheel;
}  // namespace engine

namespace Scripts::Vehicle {
class WheelSurfaceDetector;
}

namespace Scripts::Vehicle::Audio {

class BikeAudio;

// One wheel's tyre on the ground: a looping rolling sound and a looping skid sound per surface,
// mixed every frame from whether the wheel touches the ground (its mixer volume), whether the tyre
// slips (rolling against skid), which surface it is on (cross-fades between surfaces) and how fast
// the wheel runs over the ground. Every fade takes 0.15 s of game time.
class RollingWheelAudio : public engine::Component {
public:
    std::shared_ptr<Scripts::Audio::AudioSurfaceMapping> RollingAudioMapping;
    std::shared_ptr<Scripts::Audio::AudioSurfaceMapping> SkidAudioMapping;
    engine::AudioMixerGroup* MixerGroup = nullptr;
    float MaxVolumeRollingSpeed = 30.0f;  // wheel speed at which the rolling sound is loudest (km/h)
    float MaxVolumeSkidSpeed = 25.0f;     // wheel speed at which the skid sound is loudest (km/h)
    std::string MixerVolumeParameter;     // this wheel's overall volume in MixerGroup's mixer

    void OnSurfaceChange(Colliders::SurfaceType surface);
    void Pause() { SetEnabled(false); }
    void Resume() { SetEnabled(true); }

    float ContactWeight() const { return _contactWeight; }
    float SkidWeight() const { return _skidWeight; }
    float SurfaceWeight(Colliders::SurfaceType surface) const;
    engine::AudioSource* RollingSource(Colliders::SurfaceType surface) const;
    engine::AudioSource* SkidSource(Colliders::SurfaceType surface) const;
    bool IsUpdating(Colliders::SurfaceType surface) const { return _surfacesToUpdate.count(surface) != 0; }

    // The weight of the wheel's speed over the ground against a full-volume speed (m/s).
    static float SpeedWeight(float forwardSpeed, float maxSpeed);

    uint8_t LoopHooks() const override { return kPhysicsStepHook | kFrameHook; }

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnPhysicsStep() override;
    void OnFrame() override;
    void OnDestroy() override;

private:
    bool HasSource(Colliders::SurfaceType surface) const;
    engine::Tween FadeWeight(float& weight, float to);

    float _slipThreshold = 0.0f;
    WheelSurfaceDetector* _surfaceDetector = nullptr;
    engine::SimWheel* _wheel = nullptr;
    Utilities::Property<bool> _isWheelGrounded{false};
    Utilities::Property<bool> _isWheelSkidding{false};
    BikeAudio* _bikeAudio = nullptr;
    float _defaultVolume = 1.0f;
    float _volumeFadeTime = 0.15f;
    float _maxVolumeRollingSpeedMS = 0.0f;
    float _maxVolumeSkidSpeedMS = 0.0f;
    float _contactWeight = 0.0f;
    float _skidWeight = 0.0f;
    float _skidSpeedWeight = 0.0f;
    float _rollSpeedWeight = 0.0f;
    std::map<Colliders::SurfaceType, float> _surfaceWeights;
    engine::Tween _contactWeightTween;
    engine::Tween _skidWeightTween;
    std::map<Colliders::SurfaceType, engine::Tween> _surfaceWeightTweens;
    engine::SceneObject* _sourcesObject = nullptr;
    std::map<Colliders::SurfaceType, engine::AudioSource*> _rollingAudioSources;
    std::map<Colliders::SurfaceType, engine::AudioSource*> _skidAudioSources;
    Colliders::SurfaceType _actualSurface = Colliders::SurfaceType::DEFAULT;
    std::set<Colliders::SurfaceType> _surfacesToUpdate;
};

}  // namespace Scripts::Vehicle::Audio
