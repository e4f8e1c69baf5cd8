#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputAction.h"

namespace engine {

class InputActionAsset;

// A named group of actions that are enabled and disabled together ("Bike", "Camera", "Spawn").
class InputActionMap {
public:
    InputActionMap(InputActionAsset& asset, std::string name, std::string id);
    InputActionMap(const InputActionMap&) = delete;
    InputActionMap& operator=(const InputActionMap&) = delete;

    const std::string& Name() const { return _name; }
    const std::string& Id() const { return _id; }
    InputActionAsset& Asset() const { return *_asset; }

    InputAction& AddAction(InputActionData data);
    const std::vector<std::unique_ptr<InputAction>>& Actions() const { return _actions; }
    // By name or id; null when there is none.
    InputAction* FindAction(std::string_view nameOrId) const;

    void Enable();
    void Disable();
    // True when every action of the map is enabled.
    bool Enabled() const;

private:
    InputActionAsset* _asset;
    std::string _name;
    std::string _id;
    std::vector<std::unique_ptr<InputAction>> _actions;
};

}  // namespace engine
