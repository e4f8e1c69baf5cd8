/*
 * Builds a mixer from JSON and afterwards reads and writes its exposed parameters by name. Loading
 * flattens the group tree into one vector, then binds each exposed name to a group's index, so the
 * groups must all exist before the exposed section is read. Later writes go through that binding
 * into the group's own volume or pitch, and reads look in the same place. A failed check throws
 * DataError before any mixer is returned.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "engine/core/Errors.h"

namespace engine {

std::shared_ptr<AudioMixer> AudioMixer::Load(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) throw DataError("Cannot read the mixer file '" + path.string() + "'");
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        throw DataError("Mixer file '" + path.string() + "' is not valid JSON: " + e.what());
    }
    return FromJson(json, path.string());
}

std::shared_ptr<AudioMixer> AudioMixer::FromJson(const nlohmann::json& json, const std::string& source) {
    // Throws on every call, so the code after a check may rely on what was checked without
    // returning early.
    auto fail = [&](const std::string& what) -> void { throw DataError("Mixer '" + source + "': " + what); };
    if (!json.is_object()) fail("the document must be an object");
    // The constructor is private and std::make_shared cannot reach it, hence the plain new.
    std::shared_ptr<AudioMixer> mixer(new AudioMixer());
    if (!json.contains("name") || !json["name"].is_string()) fail("\"name\" must be a string");
    mixer->_name = json["name"].get<std::string>();
    if (!json.contains("root") || !json["root"].is_object()) fail("\"root\" must be a group object");

    // A std::function because the body calls itself for each child; `parent` is an index, -1 for
    // the root.
    std::function<void(const nlohmann::json&, int, int)> add = [&](const nlohmann::json& g, int parent, int depth) {
        const std::string where = "group " + std::to_string(mixer->_groups.size());
        // The root is depth 0 and depth 16 still passes; the limit bounds the recursion.
        if (depth > 16) fail(where + ": groups nest deeper than 16 levels");
        if (!g.is_object()) fail(where + " must be an object");
        if (!g.contains("name") || !g["name"].is_string() || g["name"].get<std::string>().empty())
            fail(where + ": \"name\" must be a non-empty string");
        auto group = std::make_unique<AudioMixerGroup>();
        group->_mixer = mixer.get();
        group->_name = g["name"].get<std::string>();
        // This is the slot the group will take, so nothing may be added to the vector before the
        // push_back below.
        group->_index = static_cast<int>(mixer->_groups.size());
        group->_parent = parent;
        if (g.contains("volume")) {
            if (!g["volume"].is_number()) fail("group \"" + group->_name + "\": \"volume\" must be a number (dB)");
            // Out-of-range levels are pulled in, not refused: 30 becomes 20 and -200 becomes -80.
            group->_volumeDb = std::clamp(g["volume"].get<float>(), kMinDecibels, kMaxDecibels);
        }
        if (g.contains("pitchShift")) {
            if (!g["pitchShift"].is_number()) fail("group \"" + group->_name + "\": \"pitchShift\" must be a number");
            // The key alone gives the group the effect, even at a ratio of 1.
            group->_hasPitchShift = true;
            group->_pitch = std::clamp(g["pitchShift"].get<float>(), kMinPitch, kMaxPitch);
        }
        // Looked up before the group is added, or it would find itself.
        if (mixer->FindGroup(group->_name)) fail("two groups are named \"" + group->_name + "\"");
        if (mixer->_groups.size() >= 64) fail("more than 64 groups");
        // Copied out first because the move leaves `group` null.
        const int index = group->_index;
        mixer->_groups.push_back(std::move(group));
        if (g.contains("children")) {
            if (!g["children"].is_array()) fail("group \"" + mixer->_groups[index]->_name + "\": \"children\" must be an array");
            // Depth first: a root with children B and C, where B has a child D, gives root 0, B 1,
            // D 2, C 3.
            for (const auto& child : g["children"]) add(child, index, depth + 1);
        }
    };
    add(json["root"], -1, 0);

    if (json.contains("exposed")) {
        if (!json["exposed"].is_object()) fail("\"exposed\" must be an object");
        for (const auto& [name, e] : json["exposed"].items()) {
            const std::string where = "exposed parameter \"" + name + "\"";
            if (!e.is_object() || !e.contains("group") || !e["group"].is_string())
                fail(where + " needs a \"group\" name");
            AudioMixerGroup* group = mixer->FindGroup(e["group"].get<std::string>());
            if (!group) fail(where + ": no group named \"" + e["group"].get<std::string>() + "\"");
            const std::string value = e.value("value", std::string("volume"));
            Exposed x;
            x.name = name;
            x.group = group->Index();
            if (value == "pitch") {
                if (!group->_hasPitchShift) fail(where + ": group \"" + group->Name() + "\" has no pitch shift");
                x.pitch = true;
                // Already clamped, so ClearFloat returns to the value in use after loading, not to
                // the file's raw number.
                x.authored = group->_pitch;
            } else if (value == "volume") {
                x.authored = group->_volumeDb;
            } else {
                fail(where + ": \"value\" must be \"volume\" or \"pitch\"");
            }
            mixer->_exposed.push_back(std::move(x));
        }
    }
    return mixer;
}

AudioMixerGroup* AudioMixer::FindGroup(const std::string& name) const {
    for (const auto& g : _groups)
        if (g->Name() == name) return g.get();
    return nullptr;
}

// Loading refuses duplicate names, so the result holds one group at most.
std::vector<AudioMixerGroup*> AudioMixer::FindMatchingGroups(const std::string& name) const {
    std::vector<AudioMixerGroup*> out;
    for (const auto& g : _groups)
        if (g->Name() == name) out.push_back(g.get());
    return out;
}

const AudioMixer::Exposed* AudioMixer::Find(const std::string& name) const {
    for (const Exposed& e : _exposed)
        if (e.name == name) return &e;
    return nullptr;
}

bool AudioMixer::SetFloat(const std::string& name, float value) {
    const Exposed* e = Find(name);
    // std::clamp would let a NaN through, so it has to be stopped here; infinities are refused
    // too, not clamped.
    if (!e || !std::isfinite(value)) return false;
    // Names bound to the same value of one group share it: writing through one changes what the
    // others read.
    AudioMixerGroup& g = *_groups[static_cast<size_t>(e->group)];
    if (e->pitch)
        g._pitch = std::clamp(value, kMinPitch, kMaxPitch);
    else
        g._volumeDb = std::clamp(value, kMinDecibels, kMaxDecibels);
    return true;
}

bool AudioMixer::GetFloat(const std::string& name, float& value) const {
    const Exposed* e = Find(name);
    if (!e) return false;
    const AudioMixerGroup& g = *_groups[static_cast<size_t>(e->group)];
    // Gives the clamped value: after 30 is set on a volume, this reads 20.
    value = e->pitch ? g._pitch : g._volumeDb;
    return true;
}

bool AudioMixer::ClearFloat(const std::string& name) {
    const Exposed* e = Find(name);
    // The authored value is finite and in range, so this fails only for an unknown name.
    return e && SetFloat(name, e->authored);
}

std::vector<std::string> AudioMixer::ExposedParameters() const {
    std::vector<std::string> out;
    for (const Exposed& e : _exposed) out.push_back(e.name);
    return out;
}

int AudioMixer::PitchShiftGroupCount() const {
    return static_cast<int>(std::count_if(_groups.begin(), _groups.end(), [](const auto& g) { return g->HasPitchShift(); }));
}

}  // namespace engine
