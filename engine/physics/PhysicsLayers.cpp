/*
 * Keeps one table of layer names, indexed by layer number, and answers lookups by scanning it.
 * Defining and adding both go through the name lookup first, so a non-empty name never stands for
 * two layers. The mask builders read the same table at call time, so names must be registered
 * before masks are built from them.
 */
#include "engine/physics/PhysicsLayers.h"

#include "engine/core/Errors.h"

namespace engine {

PhysicsLayers& PhysicsLayers::Instance() {
    static PhysicsLayers s_instance;
    return s_instance;
}

PhysicsLayers::PhysicsLayers() {
    _names[kDefault] = "Default";
    _names[kIgnoreRaycast] = "Ignore Raycast";
    _names[kGround] = "Ground";
    _names[kRagdollColliders] = "RagdollColliders";
}

int PhysicsLayers::NameToLayer(std::string_view name) const {
    // Unnamed slots hold empty strings, so without this an empty name would match the first of
    // them.
    if (name.empty()) return -1;
    for (int i = 0; i < LayerMask::kLayerCount; ++i) {
        if (_names[i] == name) return i;
    }
    return -1;
}

std::string PhysicsLayers::LayerToName(int layer) const {
    if (layer < 0 || layer >= LayerMask::kLayerCount) return {};
    return _names[layer];
}

void PhysicsLayers::Define(int layer, std::string name) {
    if (layer < 0 || layer >= LayerMask::kLayerCount) {
        throw ArgumentError("Layer number " + std::to_string(layer) + " for \"" + name + "\" is outside 0..31");
    }
    int existing = NameToLayer(name);
    // Redefining a layer with its own name passes; a different unused name replaces the old one.
    if (existing >= 0 && existing != layer) {
        throw ArgumentError("Layer name \"" + name + "\" is already layer " + std::to_string(existing));
    }
    _names[layer] = std::move(name);
}

int PhysicsLayers::Add(std::string name) {
    int existing = NameToLayer(name);
    if (existing >= 0) return existing;
    // With only the built-in names set, 8 and 9 are taken, so the first new name gets 10.
    for (int i = kFirstContentLayer; i < LayerMask::kLayerCount; ++i) {
        if (_names[i].empty()) {
            _names[i] = std::move(name);
            return i;
        }
    }
    throw ArgumentError("No free physics layer left for \"" + name + "\"");
}

LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    uint32_t bits = 0;
    for (std::string_view name : names) {
        int layer = PhysicsLayers::Instance().NameToLayer(name);
        // Skipping -1 avoids an invalid shift; layers 0 and 8 give 1 | 256 = 257.
        if (layer >= 0) bits |= 1u << layer;
    }
    return LayerMask(bits);
}

LayerMask LayerMask::EverythingExcept(std::initializer_list<std::string_view> names) { return ~GetMask(names); }

// Built from the number, so renaming layer 2 changes nothing here.
LayerMask LayerMask::DefaultRaycastLayers() { return ~OfLayer(PhysicsLayers::kIgnoreRaycast); }

int LayerMask::NameToLayer(std::string_view name) { return PhysicsLayers::Instance().NameToLayer(name); }

std::string LayerMask::LayerToName(int layer) { return PhysicsLayers::Instance().LayerToName(layer); }

}  // namespace engine
