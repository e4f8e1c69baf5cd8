#pragma once

// Measuring rendered sound the way a listener would judge it: levels in frequency bands over a
// stretch of time, and onsets (clicks, thumps, breaths) counted from an envelope.

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/audio/SynthKit.h"

namespace soundmeasure {

constexpr float kRate = 48000.0f;

// The left and right channels averaged.
inline std::vector<float> Mono(const std::vector<float>& stereo) {
    std::vector<float> m(stereo.size() / 2);
    for (size_t i = 0; i < m.size(); ++i) m[i] = 0.5f * (stereo[2 * i] + stereo[2 * i + 1]);
    return m;
}

inline std::vector<float> Slice(const std::vector<float>& mono, float from, float to) {
    const size_t a = std::min(mono.size(), static_cast<size_t>(from * kRate));
    const size_t b = std::min(mono.size(), static_cast<size_t>(to * kRate));
    return std::vector<float>(mono.begin() + static_cast<std::ptrdiff_t>(a), mono.begin() + static_cast<std::ptrdiff_t>(b));
}

inline double Rms(const std::vector<float>& v) {
    double s = 0.0;
    for (float x : v) s += static_cast<double>(x) * x;
    return v.empty() ? 0.0 : std::sqrt(s / static_cast<double>(v.size()));
}

inline double Peak(const std::vector<float>& v) {
    double p = 0.0;
    for (float x : v) p = std::max(p, static_cast<double>(std::fabs(x)));
    return p;
}

inline double Decibels(double rms) { return 20.0 * std::log10(std::max(rms, 1e-12)); }

// RMS of the band between lo and hi (Hz): two band-pass sections at the band's geometric centre.
inline double BandRms(const std::vector<float>& v, float lo, float hi) {
    const float centre = std::sqrt(lo * hi), q = centre / (hi - lo);
    Content::Audio::Biquad a = Content::Audio::Biquad::BandPass(centre, q, kRate);
    Content::Audio::Biquad b = Content::Audio::Biquad::BandPass(centre, q, kRate);
    std::vector<float> f(v);
    for (float& x : f) x = b.Run(a.Run(x));
    return Rms(f);
}

// Onsets per second: the envelope of the signal above `highPass` Hz rising through `threshold`
// times its median, at least `refractory` seconds apart.
inline double OnsetRate(const std::vector<float>& v, float highPass, float threshold, float refractory) {
    Content::Audio::Biquad hp = Content::Audio::Biquad::HighPass(highPass, 0.7f, kRate);
    std::vector<float> env(v.size());
    float e = 0.0f;
    const float release = std::exp(-1.0f / (0.0008f * kRate));
    for (size_t i = 0; i < v.size(); ++i) {
        const float x = std::fabs(hp.Run(v[i]));
        e = std::max(x, e * release);
        env[i] = e;
    }
    std::vector<float> sorted(env);
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
    const float level = threshold * sorted[sorted.size() / 2];
    int onsets = 0;
    size_t last = 0;
    bool above = false;
    for (size_t i = 0; i < env.size(); ++i) {
        const bool now = env[i] > level;
        if (now && !above && (onsets == 0 || static_cast<float>(i - last) > refractory * kRate)) {
            ++onsets;
            last = i;
        }
        above = now;
    }
    return onsets / (static_cast<double>(v.size()) / kRate);
}

// The rate (per second) of a train of clicks above `highPass` Hz, from the autocorrelation of
// its envelope: the first lag between 1/maxHz and 1/minHz whose correlation comes within 10 % of
// the best one. Sums of trains at one rate but out of phase (cross-faded loops) keep that rate.
inline double TickRate(const std::vector<float>& v, float highPass, float minHz, float maxHz) {
    Content::Audio::Biquad hp = Content::Audio::Biquad::HighPass(highPass, 0.7f, kRate);
    constexpr int kDecimate = 12;  // 4 kHz envelope
    std::vector<double> env;
    double acc = 0.0;
    for (size_t i = 0; i < v.size(); ++i) {
        acc += std::fabs(hp.Run(v[i]));
        if ((i + 1) % kDecimate == 0) {
            env.push_back(acc);
            acc = 0.0;
        }
    }
    double mean = 0.0;
    for (double e : env) mean += e;
    mean /= static_cast<double>(env.size());
    for (double& e : env) e -= mean;
    const double rate = kRate / kDecimate;
    const int lo = static_cast<int>(rate / maxHz), hi = static_cast<int>(rate / minHz);
    std::vector<double> r(static_cast<size_t>(hi + 1), 0.0);
    double best = 0.0;
    for (int lag = lo; lag <= hi; ++lag) {
        double s = 0.0;
        for (size_t i = 0; i + static_cast<size_t>(lag) < env.size(); ++i) s += env[i] * env[i + static_cast<size_t>(lag)];
        r[static_cast<size_t>(lag)] = s / static_cast<double>(env.size() - static_cast<size_t>(lag));
        best = std::max(best, r[static_cast<size_t>(lag)]);
    }
    for (int lag = lo + 1; lag < hi; ++lag) {
        const double c = r[static_cast<size_t>(lag)];
        if (c >= 0.9 * best && c >= r[static_cast<size_t>(lag - 1)] && c >= r[static_cast<size_t>(lag + 1)]) {
            // Parabolic interpolation of the peak for a lag finer than one envelope sample.
            const double a = r[static_cast<size_t>(lag - 1)], b = c, d = r[static_cast<size_t>(lag + 1)];
            const double shift = (a - d) / (2.0 * (a - 2.0 * b + d));
            return rate / (lag + (std::isfinite(shift) ? shift : 0.0));
        }
    }
    return 0.0;
}

}  // namespace soundmeasure
