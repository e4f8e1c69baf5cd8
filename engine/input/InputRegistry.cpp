/*
 * Keeps factories and device layouts in maps keyed by lowercased name, and makes objects from them
 * on request. The constructor enters the built-in ones; registration and lookup by name both go
 * through Key, which is why case does not matter. Created objects belong to the caller.
 */
#include "engine/input/InputRegistry.h"

#include <cctype>

#include "engine/input/BuiltInComposites.h"
#include "engine/input/BuiltInInteractions.h"
#include "engine/input/BuiltInLayouts.h"
#include "engine/input/BuiltInProcessors.h"
#include "engine/input/InputPath.h"

namespace engine {

InputRegistry::InputRegistry() {
    RegisterBuiltInProcessors(*this);
    RegisterBuiltInInteractions(*this);
    RegisterBuiltInComposites(*this);
    RegisterLayout(KeyboardLayout());
    RegisterLayout(GamepadLayout());
    RegisterLayout(GravitySensorLayout());
}

std::string InputRegistry::Key(std::string_view name) {
    std::string key(name);
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// Each call makes a new object and stamps it with the spelling used at registration: asking for
// "clamp" when "Clamp" was registered gives an object named "Clamp".
template <class Base>
std::unique_ptr<Base> InputRegistry::Create(const std::map<std::string, Entry<Base>>& table, std::string_view name) {
    auto it = table.find(Key(name));
    if (it == table.end()) return nullptr;
    std::unique_ptr<Base> object = it->second.create();
    object->SetRegisteredName(it->second.name);
    return object;
}

std::unique_ptr<InputProcessor> InputRegistry::CreateProcessor(std::string_view name) const {
    return Create(_processors, name);
}

std::unique_ptr<InputInteraction> InputRegistry::CreateInteraction(std::string_view name) const {
    return Create(_interactions, name);
}

std::unique_ptr<InputComposite> InputRegistry::CreateComposite(std::string_view name) const {
    return Create(_composites, name);
}

// Replacing assigns into the existing map entry, so a pointer from FindLayout stays valid but sees
// the new layout.
void InputRegistry::RegisterLayout(const DeviceLayout& layout) { _layouts[Key(layout.name)] = layout; }

const DeviceLayout* InputRegistry::FindLayout(std::string_view name) const {
    auto it = _layouts.find(Key(name));
    return it == _layouts.end() ? nullptr : &it->second;
}

// The map is walked in order of lowercased name, so of two layouts with the same interface the
// alphabetically first wins, whatever the registration order. A layout without an interface is
// found by name only.
const DeviceLayout* InputRegistry::MatchLayout(const DeviceDescription& description) const {
    for (const auto& [key, layout] : _layouts) {
        if (!layout.matchInterface.empty() && InputPath::NamesEqual(layout.matchInterface, description.interfaceName)) {
            return &layout;
        }
    }
    return nullptr;
}

}  // namespace engine
