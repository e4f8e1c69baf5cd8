#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace engine {
class AudioSource;
class CameraBrain;
class SceneObject;
}  // namespace engine

namespace Scripts::Camera {

// Wind at the main camera: a low wind rising from standstill to `WindLowSpeed` and then giving way
// to a high wind that rises to `WindHighSpeed`; both louder the more the camera faces the way it
// travels. The camera's speed is measured every physics step, ignoring jumps (teleports, cuts).
class WindAudio : public engine::Component {
public:
    engine::AudioMixerGroup* _mixerGroup = nullptr;
    engine::AudioClipPtr _lowWind;
    engine::AudioClipPtr _highWind;
    float WindLowSpeed = 30.0f;   // km/h
    float WindHighSpeed = 60.0f;  // km/h
    float _maxBlendVolumeSpeed = 0.5f;
    float _maxSpeedDeltaPerPhysicsStep = 10.0f;  // m/s

    // The two target volumes for a camera velocity and forward axis.
    void Targets(const engine::Vec3& velocity, const engine::Vec3& forward, float& low, float& high) const;
    const engine::Vec3& CameraVelocity() const { return _cameraVelocity; }
    engine::AudioSource* LowSource() const { return _lowWindSource; }
    engine::AudioSource* HighSource() const { return _highWindSource; }

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnPhysicsStep() override;
    void OnFrame() override;
    uint8_t LoopHooks() const override { return kPhysicsStepHook | kFrameHook; }

private:
    float _windLowSpeedStandard = 0.0f;
    float _windHighSpeedStandard = 0.0f;
    engine::Vec3 _prevCameraPosition{0.0f};
    engine::Vec3 _cameraVelocity{0.0f};
    engine::SceneObject* _sourcesObject = nullptr;
    engine::AudioSource* _lowWindSource = nullptr;
    engine::AudioSource* _highWindSource = nullptr;
    engine::CameraBrain* _brain = nullptr;
};

}  // namespace Scripts::Camera
