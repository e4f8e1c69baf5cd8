#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "content/park/SeededRandom.h"

namespace Content::Audio {

// The few signal pieces the clip synthesis is made of. Everything is mono float at one rate.

constexpr float kTau = 6.28318530718f;

// A second-order section (the cookbook formulas), run sample by sample.
class Biquad {
public:
    static Biquad LowPass(float hz, float q, float rate);
    static Biquad HighPass(float hz, float q, float rate);
    static Biquad BandPass(float hz, float q, float rate);  // 0 dB at the centre
    float Run(float x) {
        const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
    void Run(std::vector<float>& v) {
        for (float& x : v) x = Run(x);
    }

private:
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// Uniform white noise in [-1, 1).
std::vector<float> WhiteNoise(size_t n, Content::SeededRandom& random);
// A decaying sine partial added at `at` (wrapping round the buffer when `wrap`).
void AddRing(std::vector<float>& out, size_t at, float hz, float amplitude, float decaySeconds, float rate,
             bool wrap, float durationSeconds = -1.0f);
// Adds `grain` at `at`, scaled, wrapping round the buffer when `wrap`.
void AddAt(std::vector<float>& out, const std::vector<float>& grain, size_t at, float scale, bool wrap);
// Makes a loop of `length` samples out of `length + fade` samples: the extra tail is cross-faded
// (equal power) into the head, so the last sample runs on into the first as the signal itself does.
std::vector<float> CrossfadeLoop(const std::vector<float>& source, size_t length, size_t fade);
// Scales so that the largest magnitude is `peak`.
void NormalizePeak(std::vector<float>& v, float peak);
// Raised-cosine fade-in and fade-out of the given lengths.
void Fade(std::vector<float>& v, size_t in, size_t out);
float Peak(const std::vector<float>& v);
float Rms(const std::vector<float>& v);

}  // namespace Content::Audio
