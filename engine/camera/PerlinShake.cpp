/*
 * Adds smooth noise to a shot's corrections: Mutate advances the noise clock and Sample sums the
 * layers at that time, so equal clock, seed and settings give equal shake.
 */
#include "engine/camera/PerlinShake.h"

#include "engine/camera/GradientNoise.h"

namespace engine {

namespace {

// Every (channel, layer, axis) reads its own curve; the salt keeps position and rotation apart.
uint32_t CurveSeed(uint32_t seed, uint32_t channel, size_t layer, int axis) {
    // Unsigned sums wrap modulo 2^32, so overflow here is well defined.
    return seed * 2654435761U + channel * 0x68e31da4U + static_cast<uint32_t>(layer) * 0xb5297a4dU +
           static_cast<uint32_t>(axis) * 0x1b56c4e9U;
}

Vec3 SumLayers(const std::vector<NoiseLayer>& layers, double time, uint32_t seed, uint32_t channel) {
    Vec3 sum{0.0f};
    for (size_t i = 0; i < layers.size(); ++i) {
        const NoiseLayer& layer = layers[i];
        for (int axis = 0; axis < 3; ++axis) {
            if (layer.amplitude[axis] == 0.0f) continue;
            double x = time * static_cast<double>(layer.frequency[axis]);
            sum[axis] += layer.amplitude[axis] * GradientNoise::Sample(x, CurveSeed(seed, channel, i, axis));
        }
    }
    return sum;
}

}  // namespace

NoiseProfile NoiseProfile::Handheld() {
    NoiseProfile p;
    p.position.push_back({{0.8f, 1.1f, 0.5f}, {0.02f, 0.03f, 0.01f}});
    p.rotation.push_back({{0.6f, 0.9f, 0.4f}, {1.5f, 1.0f, 0.5f}});
    // Layer peaks add up: at gain 1 pitch stays within 1.5 + 0.3 = 1.8 degrees.
    p.rotation.push_back({{3.1f, 2.7f, 1.9f}, {0.3f, 0.2f, 0.1f}});
    return p;
}

void PerlinShake::Sample(Vec3& positionOffset, Vec3& rotationDegrees) const {
    float gain = _settings.amplitudeGain;
    positionOffset = gain * SumLayers(_settings.profile.position, _time, _settings.seed, 1);
    rotationDegrees = gain * SumLayers(_settings.profile.rotation, _time, _settings.seed, 2);
}

void PerlinShake::Mutate(ShotState& shot, const StageContext& context) {
    // Adding scaled steps keeps the curve continuous: at clock 10, doubling the gain makes the
    // next 0.1 s add 0.2, whereas time times gain would leap to about 20. The clock also runs on
    // while the amplitude gain is 0.
    if (context.deltaTime > 0.0f) _time += static_cast<double>(context.deltaTime) * _settings.frequencyGain;
    if (_settings.amplitudeGain == 0.0f) return;
    Vec3 position, rotation;
    Sample(position, rotation);
    shot.positionCorrection += position;
    // Multiplying on the right turns about the already corrected camera's own axes.
    shot.rotationCorrection = Normalize(shot.rotationCorrection * Euler(rotation));
}

}  // namespace engine
