#include "engine/audio/AudioRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/AudioClip.h"
#include "engine/audio/PitchShifter.h"

namespace engine {

void AudioRenderer::StartVoices() {
    for (int i = 0; i < VoiceCount(); ++i) {
        const MixParams::Voice& p = _params.voices[i];
        VoiceState& v = _voices[i];
        if (p.serial != v.serial) {
            // A new start: from the top, at its gain at once (the clip carries its own attack).
            v.serial = p.serial;
            v.position = 0.0;
            v.playing = p.play && p.clip && p.clip->Frames() > 0;
            v.gainLeft = p.gainLeft;
            v.gainRight = p.gainRight;
        } else if (!p.play) {
            v.playing = false;
        }
        _status[i].serial = v.serial;
        _status[i].playing = v.playing;
    }
}

void AudioRenderer::Render(float* out, int frames) {
    if (_params.paused) {
        std::fill(out, out + 2 * frames, 0.0f);
        return;
    }
    StartVoices();
    for (int done = 0; done < frames;) {
        const int n = std::min(kBlockFrames, frames - done);
        RenderBlock(out + 2 * done, n);
        done += n;
    }
    for (int i = 0; i < VoiceCount(); ++i) _status[i].playing = _voices[i].playing;
}

void AudioRenderer::Advance(int frames) {
    if (_params.paused) return;
    StartVoices();
    for (int i = 0; i < VoiceCount(); ++i) {
        if (!_voices[i].playing) continue;
        AdvanceVoice(i, frames);
        _status[i].playing = _voices[i].playing;
    }
}

void AudioRenderer::AdvanceVoice(int index, int frames) {
    VoiceState& v = _voices[index];
    const MixParams::Voice& p = _params.voices[index];
    const double length = p.clip->Frames();
    v.position += static_cast<double>(p.pitch) * p.clip->sampleRate / _sampleRate * frames;
    if (v.position >= length) {
        if (p.loop)
            v.position = std::fmod(v.position, length);
        else
            v.playing = false;
    }
    v.gainLeft = p.gainLeft;
    v.gainRight = p.gainRight;
}

void AudioRenderer::MixVoice(int index, float* bus, int frames) {
    VoiceState& v = _voices[index];
    const MixParams::Voice& p = _params.voices[index];
    const AudioClip& clip = *p.clip;
    if (!clip.HasSamples()) {
        // Only its length: it keeps time like a silent output's voice and adds nothing.
        AdvanceVoice(index, frames);
        return;
    }
    const int length = clip.Frames();
    const double step = std::max(0.0, static_cast<double>(p.pitch) * clip.sampleRate / _sampleRate);
    const float* s = clip.samples.data();
    const bool stereo = clip.channels == 2;
    const float l0 = v.gainLeft, r0 = v.gainRight;
    const float dl = (p.gainLeft - l0) / static_cast<float>(frames), dr = (p.gainRight - r0) / static_cast<float>(frames);
    double pos = v.position;
    for (int i = 0; i < frames; ++i) {
        if (pos >= length) {
            if (!p.loop) {
                v.playing = false;
                break;
            }
            pos -= length * std::floor(pos / length);
        }
        const int i0 = static_cast<int>(pos);
        int i1 = i0 + 1;
        // A loop interpolates across its seam into its own start; a one-shot into silence.
        const bool past = i1 >= length;
        if (past) i1 = 0;
        const float frac = static_cast<float>(pos - i0);
        float left, right;
        if (stereo) {
            const float a = s[2 * i0], b = past && !p.loop ? 0.0f : s[2 * i1];
            const float c = s[2 * i0 + 1], d = past && !p.loop ? 0.0f : s[2 * i1 + 1];
            left = a + (b - a) * frac;
            right = c + (d - c) * frac;
        } else {
            const float a = s[i0], b = past && !p.loop ? 0.0f : s[i1];
            left = right = a + (b - a) * frac;
        }
        const float gl = l0 + dl * static_cast<float>(i + 1), gr = r0 + dr * static_cast<float>(i + 1);
        bus[2 * i] += left * gl;
        bus[2 * i + 1] += right * gr;
        pos += step;
    }
    v.position = pos;
    v.gainLeft = p.gainLeft;
    v.gainRight = p.gainRight;
}

void AudioRenderer::RenderBlock(float* out, int frames) {
    const int busCount = std::clamp(_params.busCount, 0, MixParams::kMaxBuses);
    const size_t samples = static_cast<size_t>(2 * frames);
    for (int b = 0; b < busCount; ++b) std::memset(_busBuffer[b], 0, samples * sizeof(float));
    std::memset(_masterBuffer, 0, samples * sizeof(float));

    for (int i = 0; i < VoiceCount(); ++i) {
        if (!_voices[i].playing) continue;
        const int bus = _params.voices[i].bus;
        MixVoice(i, bus >= 0 && bus < busCount ? _busBuffer[bus] : _masterBuffer, frames);
    }

    // Children have higher indices than their parents: walking down the indices finishes every
    // bus before it is added into its parent.
    for (int b = busCount - 1; b >= 0; --b) {
        const MixParams::Bus& p = _params.buses[b];
        float* buffer = _busBuffer[b];
        if (p.shifter) p.shifter->Process(buffer, frames, p.pitch);
        const float g0 = _busUsed[b] ? _busGain[b] : p.gain;
        const float dg = (p.gain - g0) / static_cast<float>(frames);
        float* target = p.parent >= 0 && p.parent < b ? _busBuffer[p.parent] : _masterBuffer;
        for (int i = 0; i < frames; ++i) {
            const float g = g0 + dg * static_cast<float>(i + 1);
            target[2 * i] += buffer[2 * i] * g;
            target[2 * i + 1] += buffer[2 * i + 1] * g;
        }
        _busGain[b] = p.gain;
        _busUsed[b] = true;
    }

    const float m0 = _masterStarted ? _masterGain : _params.masterGain;
    const float dm = (_params.masterGain - m0) / static_cast<float>(frames);
    // A peak limiter on the output: when a sample would pass the ceiling the gain drops at once to
    // just hold it there, and recovers over about 80 ms, so the sound never clips and loud moments
    // only duck briefly. It engages only when the mix itself runs out of headroom.
    const float release = 1.0f - std::exp(-1.0f / (0.08f * static_cast<float>(_sampleRate)));
    for (int i = 0; i < frames; ++i) {
        const float g = m0 + dm * static_cast<float>(i + 1);
        const float left = _masterBuffer[2 * i] * g, right = _masterBuffer[2 * i + 1] * g;
        const float peak = std::max(std::fabs(left), std::fabs(right));
        const float target = peak > kCeiling ? kCeiling / peak : 1.0f;
        if (target < _limiterGain) {
            _limiterGain = target;
        } else {
            _limiterGain += (target - _limiterGain) * release;
        }
        if (_limiterGain < 1.0f) _limited.fetch_add(1, std::memory_order_relaxed);
        // The clamp only catches what is not a number a limiter can hold (an infinity).
        out[2 * i] = std::clamp(left * _limiterGain, -1.0f, 1.0f);
        out[2 * i + 1] = std::clamp(right * _limiterGain, -1.0f, 1.0f);
    }
    _masterGain = _params.masterGain;
    _masterStarted = true;
}

}  // namespace engine
