/*
 * Owns a set of action maps, stays attached to the input system for its lifetime, and finds,
 * enables or disables actions across the maps in the order they were added.
 */
#include "engine/input/InputActionAsset.h"

#include "engine/input/InputPath.h"
#include "engine/input/InputSystem.h"

namespace engine {

InputActionAsset::InputActionAsset(InputSystem& system, std::string name) : _system(&system), _name(std::move(name)) {
    _system->AttachAsset(*this);
}

InputActionAsset::~InputActionAsset() {
    if (_system) _system->DetachAsset(*this);
}

InputActionMap& InputActionAsset::AddMap(std::string name, std::string id) {
    // Each map has its own allocation, so the returned reference stays valid as _maps grows.
    _maps.push_back(std::make_unique<InputActionMap>(*this, std::move(name), std::move(id)));
    return *_maps.back();
}

InputActionMap* InputActionAsset::FindMap(std::string_view nameOrId) const {
    for (const auto& map : _maps) {
        // The empty test keeps an empty query from matching a map that has no id.
        if (InputPath::NamesEqual(map->Name(), nameOrId) || (!map->Id().empty() && map->Id() == nameOrId)) {
            return map.get();
        }
    }
    return nullptr;
}

InputAction* InputActionAsset::FindAction(std::string_view path) const {
    const size_t slash = path.find('/');
    // "Bike/Steer" looks for Steer in Bike alone and gives null if that map is absent; a bare
    // "Steer" takes the first map that has it.
    if (slash != std::string_view::npos) {
        InputActionMap* map = FindMap(path.substr(0, slash));
        return map ? map->FindAction(path.substr(slash + 1)) : nullptr;
    }
    for (const auto& map : _maps) {
        if (InputAction* action = map->FindAction(path)) return action;
    }
    return nullptr;
}

std::vector<InputAction*> InputActionAsset::AllActions() const {
    std::vector<InputAction*> all;
    for (const auto& map : _maps) {
        for (const auto& action : map->Actions()) all.push_back(action.get());
    }
    return all;
}

bool InputActionAsset::Contains(const InputAction* action) const {
    for (const InputAction* candidate : AllActions()) {
        // Compares addresses only, so the argument is never dereferenced.
        if (candidate == action) return true;
    }
    return false;
}

void InputActionAsset::Enable() {
    for (const auto& map : _maps) map->Enable();
}

void InputActionAsset::Disable() {
    for (const auto& map : _maps) map->Disable();
}

bool InputActionAsset::Enabled() const {
    for (const auto& map : _maps) {
        if (!map->Enabled()) return false;
    }
    // Without this, an asset with no maps would count as enabled.
    return !_maps.empty();
}

}  // namespace engine
