/*
 * Reads the authored surface lists from JSON, checks each element and builds the two hash maps
 * that the lookups use. The public lists are the source and the maps are derived from them, so
 * OnLoaded has to run after each change to the lists. Bad data is reported with its source and
 * element index.
 */
#include "game/colliders/CollidersSurfaceMapping.h"


#include <nlohmann/json.hpp>

#include "engine/core/DataJson.h"
#include "engine/core/Errors.h"
#include "engine/core/Format.h"

namespace Scripts::Colliders {
namespace {

SurfaceType ReadSurface(const nlohmann::json& element, const std::string& where) {
    auto it = element.find("Surface");
    if (it == element.end()) throw engine::DataError(where + ": missing \"Surface\"");
    // Only whole numbers are accepted; 2.0 is stored as a float and ends in the last error.
    if (it->is_number_integer()) {
        int number = it->get<int>();
        // Checked before the cast because the surface later serves as an index into the weight
        // array.
        if (number < 0 || number >= CollidersSurfaceMapping::Surfaces) {
            throw engine::DataError(engine::Format("{0}: surface number {1} is not a surface type", where, number));
        }
        return static_cast<SurfaceType>(number);
    }
    if (it->is_string()) {
        if (auto surface = ParseSurfaceType(it->get<std::string>())) return *surface;
        throw engine::DataError(
            engine::Format("{0}: \"{1}\" is not a surface type", where, it->get<std::string>()));
    }
    throw engine::DataError(where + ": \"Surface\" must be a surface name or number");
}

// Reads one list in file order. Duplicate keys pass here and are rejected by OnLoaded.
template <class T>
std::vector<SurfaceMapping<T>> ReadList(const nlohmann::json& data, const char* key, const std::string& source) {
    // at() throws the JSON library's own error for an absent key, so FromJson tests contains()
    // first.
    const nlohmann::json& list = data.at(key);
    if (!list.is_array()) throw engine::DataError(engine::Format("{0}: \"{1}\" must be a list", source, key));
    std::vector<SurfaceMapping<T>> out;
    for (size_t i = 0; i < list.size(); ++i) {
        // For the third terrain element this reads "<source>: TerrainMappings[2]".
        std::string where = engine::Format("{0}: {1}[{2}]", source, key, i);
        const nlohmann::json& element = list[i];
        if (!element.is_object()) throw engine::DataError(where + " must be an object");
        auto value = element.find("Value");
        // The type is tested before get<T>(), so a wrong value gives a DataError that names the
        // element.
        bool ok = value != element.end() &&
                  (std::is_same_v<T, int> ? value->is_number_integer() : value->is_string());
        if (!ok) {
            throw engine::DataError(where + (std::is_same_v<T, int> ? ": \"Value\" must be a paint-layer index"
                                                                    : ": \"Value\" must be a tag"));
        }
        out.push_back(SurfaceMapping<T>{value->get<T>(), ReadSurface(element, where)});
    }
    return out;
}

}  // namespace

CollidersSurfaceMapping::CollidersSurfaceMapping()
    : TerrainMappings{{0, SurfaceType::DIRT}, {1, SurfaceType::GRASS}, {2, SurfaceType::ROCK}, {3, SurfaceType::WOOD}} {
    OnLoaded();
}

CollidersSurfaceMapping::CollidersSurfaceMapping(std::vector<SurfaceMapping<int>> terrainMappings,
                                                 std::vector<SurfaceMapping<std::string>> objectMappings)
    : TerrainMappings(std::move(terrainMappings)), ObjectMappings(std::move(objectMappings)) {
    OnLoaded();
}

CollidersSurfaceMapping CollidersSurfaceMapping::FromJson(const nlohmann::json& data, const std::string& source) {
    if (!data.is_object()) throw engine::DataError(source + ": the surface mapping must be an object");
    // Starts from the defaults. A list that is present replaces its default whole: one naming only
    // layer 0 leaves layers 1 to 3 unmapped, and a terrain's weight query, which asks for all
    // four, then throws.
    CollidersSurfaceMapping mapping;
    if (data.contains("TerrainMappings")) mapping.TerrainMappings = ReadList<int>(data, "TerrainMappings", source);
    if (data.contains("ObjectMappings")) mapping.ObjectMappings = ReadList<std::string>(data, "ObjectMappings", source);
    // The constructor built the maps from the default lists, so they must be rebuilt from the
    // lists just read.
    mapping.OnLoaded();
    return mapping;
}

CollidersSurfaceMapping CollidersSurfaceMapping::LoadFile(const std::string& path) {
    return FromJson(engine::LoadDataJson(path, path, "the surface mapping"), path);
}

void CollidersSurfaceMapping::OnLoaded() {
    // Emptied first so that a repeated call does not take its own earlier keys for duplicates.
    _terrainMap.clear();
    _objectsMap.clear();
    for (const auto& mapping : TerrainMappings) {
        // emplace does not overwrite, so a second use of a key is detected here. The keys before
        // it are already in the map when this throws.
        if (!_terrainMap.emplace(mapping.Value, mapping.Surface).second) {
            throw engine::ArgumentError(
                engine::Format("An item with the same key has already been added. Key: {0}", mapping.Value));
        }
    }
    for (const auto& mapping : ObjectMappings) {
        if (!_objectsMap.emplace(mapping.Value, mapping.Surface).second) {
            throw engine::ArgumentError(
                engine::Format("An item with the same key has already been added. Key: {0}", mapping.Value));
        }
    }
}

SurfaceType CollidersSurfaceMapping::GetObjectSurface(const std::string& tag) const {
    auto it = _objectsMap.find(tag);
    // Tags are optional, whereas a paint layer without a mapping is an error in GetTerrainSurface.
    return it == _objectsMap.end() ? SurfaceType::DEFAULT : it->second;
}

SurfaceType CollidersSurfaceMapping::GetTerrainSurface(int splatIndex) const {
    auto it = _terrainMap.find(splatIndex);
    if (it == _terrainMap.end()) {
        throw engine::NotFoundError(
            engine::Format("The given key '{0}' was not present in the terrain surface mapping.", splatIndex));
    }
    return it->second;
}

}  // namespace Scripts::Colliders
