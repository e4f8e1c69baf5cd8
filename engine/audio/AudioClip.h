#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Sampled sound in memory: interleaved float frames (mono or stereo) at the clip's own rate.
// Clips never change once made; sources and the mixing thread share them read-only.
//
// A clip may also carry only its length (`timingFrames`, no samples): what a silent output plays,
// so that its sources still start, loop and end on time without the sound ever being made. Mixed
// anyway, such a clip is silence.
struct AudioClip {
    std::string name;
    int sampleRate = 48000;
    int channels = 1;
    std::vector<float> samples;  // frames * channels
    int timingFrames = 0;        // the length of a clip without samples

    bool HasSamples() const { return !samples.empty(); }
    int Frames() const {
        if (samples.empty()) return timingFrames;
        return channels > 0 ? static_cast<int>(samples.size()) / channels : 0;
    }
    float Length() const { return sampleRate > 0 ? static_cast<float>(Frames()) / static_cast<float>(sampleRate) : 0.0f; }
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

// RIFF WAVE files: reads 16-bit PCM and 32-bit float, mono or stereo; writes 32-bit float.
// Throws DataError naming the file and what is wrong.
AudioClip LoadWav(const std::filesystem::path& path);
void SaveWav(const std::filesystem::path& path, const float* interleaved, size_t frames, int channels, int sampleRate);

}  // namespace engine
