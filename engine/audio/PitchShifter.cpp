#include "engine/audio/PitchShifter.h"

#include <algorithm>
#include <vector>

#include <soundtouch/SoundTouch.h>

namespace engine {

namespace {
constexpr int kPrimeFrames = 8192;
constexpr int kCushionFrames = 1280;
}

PitchShifter::PitchShifter(int sampleRate) : _touch(std::make_unique<soundtouch::SoundTouch>()) { Reset(sampleRate); }

PitchShifter::~PitchShifter() = default;

void PitchShifter::Reset(int sampleRate) {
    _touch->clear();
    _touch->setChannels(2);
    _touch->setSampleRate(static_cast<unsigned>(sampleRate));
    // Short windows keep the ratchet's clicks and the breath's onsets crisp; quick seek keeps the
    // cost of several shifted groups within the mixing budget.
    _touch->setSetting(SETTING_SEQUENCE_MS, 6);
    _touch->setSetting(SETTING_SEEKWINDOW_MS, 3);
    _touch->setSetting(SETTING_OVERLAP_MS, 2);
    _touch->setSetting(SETTING_USE_QUICKSEEK, 1);
    _touch->setPitch(1.0);
    _pitch = 1.0f;
    // Run a burst of silence through, so that the buffers it uses reach their working size here
    // and not on the mixing thread, then keep a cushion of output: the effect hands out its sound
    // a window at a time, and the cushion lets every block be answered in full.
    std::vector<float> silence(static_cast<size_t>(kPrimeFrames) * 2, 0.0f);
    _touch->putSamples(silence.data(), kPrimeFrames);
    const unsigned ready = _touch->numSamples();
    if (ready > static_cast<unsigned>(kCushionFrames))
        _touch->receiveSamples(silence.data(), ready - static_cast<unsigned>(kCushionFrames));
    _latency = static_cast<int>(_touch->numSamples()) + static_cast<int>(_touch->numUnprocessedSamples());
}

void PitchShifter::Process(float* interleaved, int frames, float pitch) {
    if (pitch != _pitch) {
        _pitch = pitch;
        _touch->setPitch(pitch);
    }
    _touch->putSamples(interleaved, static_cast<unsigned>(frames));
    const unsigned got = _touch->numSamples() >= static_cast<unsigned>(frames)
                             ? _touch->receiveSamples(interleaved, static_cast<unsigned>(frames))
                             : 0u;
    if (got < static_cast<unsigned>(frames)) _underruns.fetch_add(1, std::memory_order_relaxed);
    std::fill(interleaved + 2 * got, interleaved + 2 * frames, 0.0f);
}

}  // namespace engine
