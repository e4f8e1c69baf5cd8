/*
 * Turns the public list of pairs into a map that answers the queries. Changes to Mappings reach
 * the lookup only when OnLoad runs again, which the constructor taking a list does itself.
 */
#include "game/audio/AudioSurfaceMapping.h"

#include <algorithm>

#include "engine/core/Errors.h"

namespace Scripts::Audio {

AudioSurfaceMapping::AudioSurfaceMapping(std::string name,
                                         std::vector<Colliders::SurfaceMapping<engine::AudioClipPtr>> mappings)
    : Name(std::move(name)), Mappings(std::move(mappings)) {
    OnLoad();
}

void AudioSurfaceMapping::OnLoad() {
    // Empty pairs go first, so one beside a filled pair for the same surface is no duplicate.
    std::erase_if(Mappings, [](const auto& m) { return !m.Value; });
    _mappings.clear();
    for (const auto& m : Mappings) {
        if (!_mappings.emplace(m.Surface, m.Value).second)
            throw engine::ArgumentError("Audio surface mapping " + Name + " maps " +
                                        std::string(Colliders::ToString(m.Surface)) + " twice");
    }
}

engine::AudioClipPtr AudioSurfaceMapping::Get(Colliders::SurfaceType surface) const {
    auto it = _mappings.find(surface);
    return it == _mappings.end() ? nullptr : it->second;
}

std::vector<Colliders::SurfaceType> AudioSurfaceMapping::GetMappedSurfaces() const {
    std::vector<Colliders::SurfaceType> out;
    // The map yields surfaces in ascending key order, not list order.
    for (const auto& [surface, clip] : _mappings) out.push_back(surface);
    return out;
}

}  // namespace Scripts::Audio
