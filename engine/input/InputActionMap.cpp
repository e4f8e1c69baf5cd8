/*
 * Owns a group of actions, finds them by name or id, and switches them on and off in the order
 * they were added.
 */
#include "engine/input/InputActionMap.h"

#include "engine/input/InputPath.h"

namespace engine {

InputActionMap::InputActionMap(InputActionAsset& asset, std::string name, std::string id)
    : _asset(&asset), _name(std::move(name)), _id(std::move(id)) {}

InputAction& InputActionMap::AddAction(InputActionData data) {
    _actions.push_back(std::make_unique<InputAction>(*this, std::move(data)));
    return *_actions.back();
}

InputAction* InputActionMap::FindAction(std::string_view nameOrId) const {
    for (const auto& action : _actions) {
        // Names go through NamesEqual, ids must match exactly. The empty check keeps an empty
        // query from matching an action that has no id.
        if (InputPath::NamesEqual(action->Name(), nameOrId) || (!action->Id().empty() && action->Id() == nameOrId)) {
            return action.get();
        }
    }
    return nullptr;
}

void InputActionMap::Enable() {
    for (const auto& action : _actions) action->Enable();
}

void InputActionMap::Disable() {
    for (const auto& action : _actions) action->Disable();
}

bool InputActionMap::Enabled() const {
    for (const auto& action : _actions) {
        if (!action->Enabled()) return false;
    }
    // A map without actions reports false, although the loop found nothing disabled.
    return !_actions.empty();
}

}  // namespace engine
