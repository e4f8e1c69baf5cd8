#pragma once

#include <cstdint>
#include <vector>

#include "engine/camera/CameraStage.h"

namespace engine {

// One layer of shake: a smooth random wobble per axis.
struct NoiseLayer {
    Vec3 frequency{1.0f};  // swings per second on each axis (Hz)
    Vec3 amplitude{0.0f};  // largest excursion on each axis (m for position; degrees for rotation)
};

// The shape of a shake, shared between cameras as scene data. Position layers move the camera in
// its own frame (x right, y up, z forward); rotation layers turn it by pitch (x), yaw (y), roll (z).
struct NoiseProfile {
    std::vector<NoiseLayer> position;
    std::vector<NoiseLayer> rotation;

    // A hand-held camera: a slow sway of a few centimetres and a degree or two, with a faint
    // faster tremble on top.
    static NoiseProfile Handheld();
};

struct PerlinShakeSettings {
    NoiseProfile profile;
    float amplitudeGain = 1.0f;  // multiplies every amplitude; 0 silences the shake, negative mirrors it
    float frequencyGain = 1.0f;  // multiplies the rate at which the noise is read (the shake's speed)
    uint32_t seed = 0;           // picks the random curve; the same seed shakes the same way
};

// Noise stage: adds a deterministic, smooth shake to the shot. The noise is read at a time of its
// own that runs at the frequency gain, so changing the gain changes the speed without a jump.
class PerlinShake : public CameraStage {
public:
    PerlinShake() = default;
    explicit PerlinShake(const PerlinShakeSettings& settings) : _settings(settings) {}

    PerlinShakeSettings& Settings() { return _settings; }
    const PerlinShakeSettings& Settings() const { return _settings; }
    // The two gains the game drives every frame (for example from the bike's speed).
    void SetAmplitudeGain(float gain) { _settings.amplitudeGain = gain; }
    void SetFrequencyGain(float gain) { _settings.frequencyGain = gain; }
    float AmplitudeGain() const { return _settings.amplitudeGain; }
    float FrequencyGain() const { return _settings.frequencyGain; }

    StageSlot Slot() const override { return StageSlot::Noise; }
    void Mutate(ShotState& shot, const StageContext& context) override;

    // The noise clock (s at frequency gain 1); the shake is a pure function of it and the settings.
    double NoiseTime() const { return _time; }
    void SetNoiseTime(double seconds) { _time = seconds; }
    // The position (m) and rotation (degrees) offsets at the current noise time.
    void Sample(Vec3& positionOffset, Vec3& rotationDegrees) const;

private:
    PerlinShakeSettings _settings;
    double _time = 0.0;
};

}  // namespace engine
