#pragma once

#include <cstdint>

namespace engine {

struct AudioClip;
class PitchShifter;

// What the main thread hands the mixing thread once per frame: plain data of a fixed size, copied
// whole under a short lock, so the mixing thread never waits long and never allocates.
struct MixParams {
    static constexpr int kMaxVoices = 128;
    static constexpr int kMaxBuses = 128;

    struct Voice {
        const AudioClip* clip = nullptr;  // kept alive by the engine while any voice may use it
        uint32_t serial = 0;              // a new serial starts the clip from its beginning
        bool play = false;
        bool loop = false;
        float pitch = 1.0f;               // playback speed (resampling)
        float gainLeft = 0.0f;            // volume, distance and pan together
        float gainRight = 0.0f;
        int bus = -1;                     // -1: straight to the listener
    };
    struct Bus {
        int parent = -1;                  // -1: to the listener. Parents have lower indices.
        float gain = 1.0f;
        PitchShifter* shifter = nullptr;  // owned by the engine
        float pitch = 1.0f;
    };

    Voice voices[kMaxVoices];
    // Voices are given out lowest first: none at or past this index was ever started, so the mix
    // need not look at them.
    int voiceCount = 0;
    Bus buses[kMaxBuses];
    int busCount = 0;
    float masterGain = 1.0f;  // the listener volume
    bool paused = false;

    // Everything a mix reads: the voices and buses in use and the scalars. Entries past the counts
    // are never read, so they are left as they were (the whole struct is some 7 kB).
    void CopyUsedFrom(const MixParams& from) {
        const int voicesUsed = from.voiceCount < 0 ? 0 : from.voiceCount > kMaxVoices ? kMaxVoices : from.voiceCount;
        const int busesUsed = from.busCount < 0 ? 0 : from.busCount > kMaxBuses ? kMaxBuses : from.busCount;
        for (int i = 0; i < voicesUsed; ++i) voices[i] = from.voices[i];
        for (int i = 0; i < busesUsed; ++i) buses[i] = from.buses[i];
        voiceCount = from.voiceCount;
        busCount = from.busCount;
        masterGain = from.masterGain;
        paused = from.paused;
    }
};

// What the mixing thread reports back per voice.
struct VoiceStatus {
    uint32_t serial = 0;
    bool playing = false;
};

}  // namespace engine
