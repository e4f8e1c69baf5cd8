#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class AudioMixer;

// One bus of a mixer: its sources and child groups sum into it, it applies its volume (dB) and,
// when it has one, its pitch-shift effect, and sends the result to its parent (the mixer's root
// group sends to the listener).
class AudioMixerGroup {
public:
    const std::string& Name() const { return _name; }
    AudioMixer& Mixer() const { return *_mixer; }
    // Index within its mixer; the root is 0 and every parent comes before its children.
    int Index() const { return _index; }
    int ParentIndex() const { return _parent; }
    float VolumeDecibels() const { return _volumeDb; }
    bool HasPitchShift() const { return _hasPitchShift; }
    // The effect's pitch ratio (1 leaves the tone alone; 0.5 an octave down).
    float PitchShift() const { return _pitch; }

private:
    friend class AudioMixer;
    AudioMixer* _mixer = nullptr;
    std::string _name;
    int _index = 0;
    int _parent = -1;
    float _volumeDb = 0.0f;
    bool _hasPitchShift = false;
    float _pitch = 1.0f;
};

// A mixer as data: a tree of groups and the float parameters it exposes by name, each bound to a
// group's volume (decibels) or to its pitch-shift effect's pitch (a ratio). Loaded from JSON:
//
//   { "name": "Bike",
//     "root": { "name": "Master", "volume": 0,
//               "children": [ { "name": "Chain", "volume": -6, "pitchShift": 1 } ] },
//     "exposed": { "MasterVolume": { "group": "Master", "value": "volume" },
//                  "ChainPitchShift": { "group": "Chain", "value": "pitch" } } }
//
// Parameters are written on the main thread; the audio engine picks the values up once per frame.
class AudioMixer : public std::enable_shared_from_this<AudioMixer> {
public:
    static constexpr float kMinDecibels = -80.0f;
    static constexpr float kMaxDecibels = 20.0f;
    static constexpr float kMinPitch = 0.25f;
    static constexpr float kMaxPitch = 4.0f;

    // Throw DataError naming the file (or `source`) and the offending key.
    static std::shared_ptr<AudioMixer> Load(const std::filesystem::path& path);
    static std::shared_ptr<AudioMixer> FromJson(const nlohmann::json& json, const std::string& source);

    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    const std::string& Name() const { return _name; }
    AudioMixerGroup& Root() const { return *_groups.front(); }
    const std::vector<std::unique_ptr<AudioMixerGroup>>& Groups() const { return _groups; }
    AudioMixerGroup* FindGroup(const std::string& name) const;
    // Every group whose name matches, in tree order.
    std::vector<AudioMixerGroup*> FindMatchingGroups(const std::string& name) const;

    // Writes an exposed parameter (clamped to its range); false for an unknown name or a value
    // that is not finite, which change nothing.
    bool SetFloat(const std::string& name, float value);
    // Reads an exposed parameter; false (and `value` untouched) for an unknown name.
    bool GetFloat(const std::string& name, float& value) const;
    // Puts the parameter back to its authored value.
    bool ClearFloat(const std::string& name);
    std::vector<std::string> ExposedParameters() const;

    // Number of groups with a pitch-shift effect.
    int PitchShiftGroupCount() const;

private:
    AudioMixer() = default;
    struct Exposed {
        std::string name;
        int group = 0;
        bool pitch = false;  // else the group's volume
        float authored = 0.0f;
    };
    const Exposed* Find(const std::string& name) const;

    std::string _name;
    std::vector<std::unique_ptr<AudioMixerGroup>> _groups;
    std::vector<Exposed> _exposed;
};

using AudioMixerPtr = std::shared_ptr<AudioMixer>;

}  // namespace engine
