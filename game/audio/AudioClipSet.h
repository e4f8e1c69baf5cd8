#pragma once

#include <random>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace Scripts::Audio {

// A data asset: a list of clips handing out a random one, each with equal chance.
class AudioClipSet {
public:
    AudioClipSet() : _random(std::random_device{}()) {}
    explicit AudioClipSet(std::vector<engine::AudioClipPtr> clips) : AudioClipSet() { _clips = std::move(clips); }

    std::string Name;
    // Null when the set is empty.
    engine::AudioClipPtr GetRandomClip();
    const std::vector<engine::AudioClipPtr>& Clips() const { return _clips; }
    // Offline renders of a ride must come out the same every time: the scene fixes the seed.
    void SetSeed(uint32_t seed) { _random.seed(seed); }

private:
    std::vector<engine::AudioClipPtr> _clips;
    std::mt19937 _random;
};

}  // namespace Scripts::Audio
