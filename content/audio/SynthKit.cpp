/*
 * Supplies filter coefficients, noise, ringing partials, mixing, looping and level control over
 * plain float buffers. The filter factories share one coefficient step and return a section with
 * cleared history, which then carries state from sample to sample. AddRing and AddAt sum into what
 * the buffer already holds, so it must be sized beforehand and levels can build up past 1;
 * NormalizePeak rescales the result by what Peak measures.
 */
#include "content/audio/SynthKit.h"

#include <algorithm>

namespace Content::Audio {

namespace {
struct Coefficients {
    float w, cw, sw, alpha;
};
Coefficients Prepare(float hz, float q, float rate) {
    // The cap keeps w at or below 0.9π, so for positive hz and q the sine stays positive and the
    // filter stable: at rate 48000, 30000 Hz becomes 21600.
    const float w = kTau * std::min(hz, 0.45f * rate) / rate;
    return {w, std::cos(w), std::sin(w), std::sin(w) / (2.0f * q)};
}
}  // namespace

Biquad Biquad::LowPass(float hz, float q, float rate) {
    const Coefficients c = Prepare(hz, q, rate);
    const float a0 = 1.0f + c.alpha;
    Biquad b;
    // Dividing by a0 here spares Run that term.
    b.b0 = (1.0f - c.cw) / 2.0f / a0;
    b.b1 = (1.0f - c.cw) / a0;
    b.b2 = b.b0;
    b.a1 = -2.0f * c.cw / a0;
    b.a2 = (1.0f - c.alpha) / a0;
    return b;
}

Biquad Biquad::HighPass(float hz, float q, float rate) {
    const Coefficients c = Prepare(hz, q, rate);
    const float a0 = 1.0f + c.alpha;
    Biquad b;
    b.b0 = (1.0f + c.cw) / 2.0f / a0;
    b.b1 = -(1.0f + c.cw) / a0;
    b.b2 = b.b0;
    b.a1 = -2.0f * c.cw / a0;
    b.a2 = (1.0f - c.alpha) / a0;
    return b;
}

Biquad Biquad::BandPass(float hz, float q, float rate) {
    const Coefficients c = Prepare(hz, q, rate);
    const float a0 = 1.0f + c.alpha;
    Biquad b;
    b.b0 = c.alpha / a0;
    b.b1 = 0.0f;
    b.b2 = -c.alpha / a0;
    b.a1 = -2.0f * c.cw / a0;
    b.a2 = (1.0f - c.alpha) / a0;
    return b;
}

std::vector<float> WhiteNoise(size_t n, Content::SeededRandom& random) {
    std::vector<float> v(n);
    for (float& x : v) x = 2.0f * random.Next01() - 1.0f;
    return v;
}

void AddRing(std::vector<float>& out, size_t at, float hz, float amplitude, float decaySeconds, float rate, bool wrap,
             float durationSeconds) {
    // Without a duration the ring lasts six time constants, ending near e^-6, about 0.25 % of its
    // amplitude.
    const size_t n = static_cast<size_t>((durationSeconds > 0.0f ? durationSeconds : 6.0f * decaySeconds) * rate);
    const float k = std::exp(-1.0f / (decaySeconds * rate));
    float env = amplitude;
    const float w = kTau * hz / rate;
    for (size_t i = 0; i < n; ++i) {
        size_t j = at + i;
        if (j >= out.size()) {
            if (!wrap) break;
            j %= out.size();
        }
        out[j] += env * std::sin(w * static_cast<float>(i));
        env *= k;
    }
}

void AddAt(std::vector<float>& out, const std::vector<float>& grain, size_t at, float scale, bool wrap) {
    for (size_t i = 0; i < grain.size(); ++i) {
        size_t j = at + i;
        if (j >= out.size()) {
            if (!wrap) break;
            j %= out.size();
        }
        out[j] += grain[i] * scale;
    }
}

std::vector<float> CrossfadeLoop(const std::vector<float>& source, size_t length, size_t fade) {
    std::vector<float> out(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(length));
    for (size_t i = 0; i < fade; ++i) {
        const float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(fade);
        const float in = std::sin(0.25f * kTau * t), tail = std::cos(0.25f * kTau * t);
        // out[0] is almost purely source[length], the sample that follows the loop's last one.
        // Needs length + fade source samples and a fade no longer than length.
        out[i] = source[i] * in + source[length + i] * tail;
    }
    return out;
}

float Peak(const std::vector<float>& v) {
    float p = 0.0f;
    for (float x : v) p = std::max(p, std::fabs(x));
    return p;
}

float Rms(const std::vector<float>& v) {
    double s = 0.0;
    for (float x : v) s += static_cast<double>(x) * x;
    return v.empty() ? 0.0f : static_cast<float>(std::sqrt(s / static_cast<double>(v.size())));
}

void NormalizePeak(std::vector<float>& v, float peak) {
    const float p = Peak(v);
    // A silent or empty buffer has no peak to divide by and stays as it is.
    if (p <= 0.0f) return;
    for (float& x : v) x *= peak / p;
}

void Fade(std::vector<float>& v, size_t in, size_t out) {
    in = std::min(in, v.size());
    // Where the two fades overlap, both gains multiply.
    out = std::min(out, v.size());
    for (size_t i = 0; i < in; ++i) v[i] *= 0.5f - 0.5f * std::cos(0.5f * kTau * static_cast<float>(i) / static_cast<float>(in));
    for (size_t i = 0; i < out; ++i)
        v[v.size() - 1 - i] *= 0.5f - 0.5f * std::cos(0.5f * kTau * static_cast<float>(i) / static_cast<float>(out));
}

}  // namespace Content::Audio
