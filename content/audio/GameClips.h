#pragma once

#include <array>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace Content::Audio {

// One freewheel ratchet loop and the number of clicks it holds.
struct RatchetClip {
    engine::AudioClipPtr clip;
    int clicks = 0;
    std::string name;  // its mixer group in the bike mixer
};

// Every sound the ride uses. There are no recordings: each clip is synthesized from seeded noise
// and decaying partials (assets/audio/Clips.md says how each one is made), the same samples on
// every run of the same build. Loops are seamless: their tails are cross-faded into their heads
// or their events are laid out round a circle.
struct GameClips {
    static constexpr int kRate = 48000;
    static constexpr uint64_t kSeed = 0x10a411e;

    // Indexed by surface type: DEFAULT 0 (none), DIRT 1, GRASS 2, ROCK 3, WOOD 4.
    std::array<engine::AudioClipPtr, 5> rolling;
    std::array<engine::AudioClipPtr, 5> skid;
    std::vector<RatchetClip> freewheel;
    engine::AudioClipPtr chain;  // one loop is two crank turns at 115 rev/min
    std::vector<engine::AudioClipPtr> landings;
    std::vector<engine::AudioClipPtr> woodKnocks;
    std::vector<engine::AudioClipPtr> rockClacks;
    std::vector<engine::AudioClipPtr> thuds;  // trees and posts
    engine::AudioClipPtr lowWind;
    engine::AudioClipPtr highWind;
    std::vector<engine::AudioClipPtr> breaths;

    static std::shared_ptr<const GameClips> Synthesize(uint64_t seed = kSeed, int rate = kRate);
    // The same clips with their lengths and no samples (nothing is synthesized): for an output
    // that mixes nothing, where the sources only need to start, loop and end on time.
    static std::shared_ptr<const GameClips> Timing(int rate = kRate);
    // The process's set, made on a worker thread started by the first ask (about a tenth of a
    // second of work); Shared() waits for it.
    static std::shared_future<std::shared_ptr<const GameClips>> SharedAsync();
    static const std::shared_ptr<const GameClips>& Shared();
    // The process's timing set.
    static const std::shared_ptr<const GameClips>& SharedTiming();

    // Every clip with its file name (for the tool that writes them out).
    std::vector<std::pair<std::string, engine::AudioClipPtr>> All() const;
    // Which clips loop (their seams are checked).
    std::vector<engine::AudioClipPtr> Loops() const;
};

}  // namespace Content::Audio
