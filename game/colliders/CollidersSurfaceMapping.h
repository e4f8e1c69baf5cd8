#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "game/colliders/SurfaceMapping.h"
#include "game/colliders/SurfaceType.h"

namespace Scripts::Colliders {

// The authored table from terrain paint layers and object tags to surfaces. The lookup maps are
// built once, when the asset is loaded (OnLoaded); edit the arrays and call OnLoaded again to
// change it.
class CollidersSurfaceMapping {
public:
    // The number of surface types: the length of every weight array.
    static constexpr int Surfaces = static_cast<int>(kAllSurfaceTypes.size());

    // Paint layers 0..3 as dirt, grass, rock and wood, no tags.
    CollidersSurfaceMapping();
    CollidersSurfaceMapping(std::vector<SurfaceMapping<int>> terrainMappings,
                            std::vector<SurfaceMapping<std::string>> objectMappings);

    // Reads {"TerrainMappings": [{"Value": 0, "Surface": "DIRT"}, ...],
    //        "ObjectMappings": [{"Value": "Rock", "Surface": "ROCK"}, ...]}; either list may be
    // left out (the terrain list then keeps its default). Throws DataError naming `source` and the
    // element, and ArgumentError for a key listed twice.
    static CollidersSurfaceMapping FromJson(const nlohmann::json& data, const std::string& source);
    static CollidersSurfaceMapping LoadFile(const std::string& path);

    // Builds the lookup maps from the arrays. A key listed twice is an ArgumentError.
    void OnLoaded();

    // DEFAULT for a tag without a mapping.
    SurfaceType GetObjectSurface(const std::string& tag) const;
    // NotFoundError for an index without a mapping.
    SurfaceType GetTerrainSurface(int splatIndex) const;

    std::vector<SurfaceMapping<int>> TerrainMappings;
    std::vector<SurfaceMapping<std::string>> ObjectMappings;

private:
    std::unordered_map<int, SurfaceType> _terrainMap;
    std::unordered_map<std::string, SurfaceType> _objectsMap;
};

}  // namespace Scripts::Colliders
