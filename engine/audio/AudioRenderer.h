#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "engine/audio/MixParams.h"

namespace engine {

// The mixing itself, free of any device: voices resampled into their buses, buses through their
// volume and effect into their parents, the roots into the stereo output at the listener volume.
// Every gain moves linearly across a block instead of jumping, so volume changes never click.
// Deterministic: the same parameters and block sizes give the same samples.
class AudioRenderer {
public:
    static constexpr int kBlockFrames = 256;

    explicit AudioRenderer(int sampleRate) : _sampleRate(sampleRate) {}

    int SampleRate() const { return _sampleRate; }
    // Only while nothing renders (no device running).
    void SetSampleRate(int sampleRate) { _sampleRate = sampleRate; }

    void SetParams(const MixParams& params) { _params.CopyUsedFrom(params); }
    // The voices the mix looks at (see MixParams::voiceCount).
    int VoiceCount() const { return std::clamp(_params.voiceCount, 0, MixParams::kMaxVoices); }
    // `frames` interleaved stereo frames into `out`; while paused, silence and nothing moves on.
    void Render(float* out, int frames);
    // Moves every voice on by `frames` without mixing anything (the silent mode's playback).
    void Advance(int frames);

    const VoiceStatus& Status(int voice) const { return _status[voice]; }
    const VoiceStatus* Statuses() const { return _status; }
    // The output's ceiling: 0.95, about -0.45 dB below full scale.
    static constexpr float kCeiling = 0.95f;
    // Output frames the limiter had to turn down to stay under the ceiling, since the start.
    uint64_t LimitedFrames() const { return _limited.load(std::memory_order_relaxed); }

private:
    struct VoiceState {
        uint32_t serial = 0;
        double position = 0.0;  // in clip frames
        bool playing = false;
        float gainLeft = 0.0f;
        float gainRight = 0.0f;
    };
    void StartVoices();
    void RenderBlock(float* out, int frames);
    void MixVoice(int index, float* bus, int frames);
    // One playing voice on by `frames`, mixing nothing (it stops at the end of a one-shot).
    void AdvanceVoice(int index, int frames);

    int _sampleRate;
    MixParams _params;
    VoiceState _voices[MixParams::kMaxVoices];
    VoiceStatus _status[MixParams::kMaxVoices];
    float _busGain[MixParams::kMaxBuses] = {};
    bool _busUsed[MixParams::kMaxBuses] = {};
    float _busBuffer[MixParams::kMaxBuses][2 * kBlockFrames] = {};
    float _masterBuffer[2 * kBlockFrames] = {};
    float _masterGain = 0.0f;
    bool _masterStarted = false;
    std::atomic<uint64_t> _limited{0};  // read by the main thread while a device mixes
    float _limiterGain = 1.0f;
};

}  // namespace engine
