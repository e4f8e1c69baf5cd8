// libFuzzer target: the input-definition reader with the game's processors, interactions and
// device registered, followed by the game's own check of what it needs.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/core/Errors.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputDefinition.h"
#include "engine/input/InputSystem.h"
#include "game/input/GameActions.h"
#include "game/input/InputSetup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static engine::InputSystem* s_system = [] {
        auto* system = new engine::InputSystem();
        Scripts::Input::InputSetup::RegisterAll(*system);
        return system;
    }();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        std::unique_ptr<engine::InputActionAsset> asset = engine::ParseInputDefinition(*s_system, text, "Inputs.json");
        Scripts::Input::GameActions::Check(*asset, "Inputs.json");
    } catch (const engine::DataError&) {
    } catch (const engine::ArgumentError&) {
    }
    return 0;
}
