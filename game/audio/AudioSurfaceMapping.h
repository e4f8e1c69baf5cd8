#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "game/colliders/SurfaceMapping.h"

namespace Scripts::Audio {

// A data asset: which clip a wheel plays on which surface.
class AudioSurfaceMapping {
public:
    AudioSurfaceMapping() = default;
    AudioSurfaceMapping(std::string name, std::vector<Colliders::SurfaceMapping<engine::AudioClipPtr>> mappings);

    std::string Name;
    std::vector<Colliders::SurfaceMapping<engine::AudioClipPtr>> Mappings;

    // Drops the pairs without a clip and builds the lookup; a surface may appear only once.
    void OnLoad();

    int Surfaces() const { return static_cast<int>(_mappings.size()); }
    engine::AudioClipPtr Get(Colliders::SurfaceType surface) const;
    bool Contains(Colliders::SurfaceType surface) const { return _mappings.count(surface) != 0; }
    std::vector<Colliders::SurfaceType> GetMappedSurfaces() const;

private:
    std::map<Colliders::SurfaceType, engine::AudioClipPtr> _mappings;
};

}  // namespace Scripts::Audio
