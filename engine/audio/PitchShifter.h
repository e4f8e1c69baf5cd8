#pragma once

#include <atomic>
#include <memory>

namespace soundtouch {
class SoundTouch;
}

namespace engine {

// A mixer group's pitch-shift effect: changes the tone of a stereo stream without changing its
// tempo, so a source sped up by resampling can have its pitch taken back out. Made on the main
// thread; Process runs on the mixing thread and does not allocate once primed.
//
// The effect works on short overlapping windows (6 ms: shorter than the gap between two ratchet
// clicks, so a click train keeps its rate while its tone is shifted) and holds back a short
// stretch of sound. It is primed with silence when made, so every block can be answered in full
// from then on: the sound through it comes out `LatencyFrames()` later than it went in.
class PitchShifter {
public:
    explicit PitchShifter(int sampleRate);
    ~PitchShifter();
    PitchShifter(const PitchShifter&) = delete;
    PitchShifter& operator=(const PitchShifter&) = delete;

    // Only while nothing mixes through it (the device closed): forgets the stream and primes again.
    void Reset(int sampleRate);
    // In place, `frames` interleaved stereo frames.
    void Process(float* interleaved, int frames, float pitch);
    int LatencyFrames() const { return _latency; }
    // Blocks it could not answer in full (each one a gap in the sound); none once primed.
    int Underruns() const { return _underruns.load(std::memory_order_relaxed); }

private:
    std::unique_ptr<soundtouch::SoundTouch> _touch;
    float _pitch = 1.0f;
    int _latency = 0;
    std::atomic<int> _underruns{0};
};

}  // namespace engine
