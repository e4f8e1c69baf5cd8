#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputActionMap.h"

namespace engine {

class InputSystem;

// A whole input definition: its action maps. It belongs to one input system, whose devices its
// bindings resolve against and whose registry built its processors and interactions. Created
// on the heap (the system keeps a pointer to it while it lives).
class InputActionAsset {
public:
    InputActionAsset(InputSystem& system, std::string name);
    ~InputActionAsset();
    InputActionAsset(const InputActionAsset&) = delete;
    InputActionAsset& operator=(const InputActionAsset&) = delete;

    const std::string& Name() const { return _name; }
    InputSystem* System() const { return _system; }

    InputActionMap& AddMap(std::string name, std::string id = {});
    const std::vector<std::unique_ptr<InputActionMap>>& Maps() const { return _maps; }
    InputActionMap* FindMap(std::string_view nameOrId) const;

    // "Map/Action", or an action's name or id searched through every map. Null when nothing
    // matches; a lookup never raises an error.
    InputAction* FindAction(std::string_view path) const;
    std::vector<InputAction*> AllActions() const;
    bool Contains(const InputAction* action) const;

    void Enable();
    void Disable();
    bool Enabled() const;

private:
    friend class InputSystem;
    InputSystem* _system;
    std::string _name;
    std::vector<std::unique_ptr<InputActionMap>> _maps;
};

}  // namespace engine
