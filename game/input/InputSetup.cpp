/*
 * Brings up input in a fixed sequence: register the game's own types, load the definition, check
 * it, install it, enable it. Checking comes before SetActions, so a definition that lacks
 * something required throws and is not installed.
 */
#include "game/input/InputSetup.h"

#include "engine/input/InputDefinition.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputSystem.h"
#include "game/input/Devices/CameraMovementDevice.h"
#include "game/input/GameActions.h"
#include "game/input/Interactions/DoubleSlowTapInteraction.h"
#include "game/input/Interactions/DoubleTapHoldInteraction.h"
#include "game/input/Processors/GravityToAngleProcessor.h"
#include "game/input/Processors/MapToSquareProcessor.h"
#include "game/input/Processors/PerAxisStickDeadZoneProcessor.h"
#include "game/input/RidingSettings.h"

namespace Scripts::Input {

void InputSetup::RegisterAll(engine::InputSystem& system) {
    Processors::GravityToAngleProcessor::Initialize(system);
    Processors::MapToSquareProcessor::Initialize(system);
    Processors::PerAxisStickDeadZoneProcessor::Initialize(system);
    Interactions::DoubleSlowTapInteraction::Initialize(system);
    Interactions::DoubleTapHoldInteraction::Initialize(system);
    Devices::CameraMovementDevice::Initialize(system);
    system.Registry().RegisterLayout(RidingSettings::Layout());
}

engine::InputActionAsset& InputSetup::Install(engine::InputSystem& system, const std::filesystem::path& dataFolder) {
    // Has to come first, because the definition refers to these processors and interactions by
    // name and cannot be parsed until they are registered.
    RegisterAll(system);
    std::unique_ptr<engine::InputActionAsset> asset = engine::LoadInputDefinition(system, dataFolder / DefinitionFile);
    GameActions::Check(*asset, DefinitionFile);
    // Ownership goes to the system here, so from this point the set is reached through
    // system.Actions() and not through asset.
    system.SetActions(std::move(asset));
    system.Actions()->Enable();
    return *system.Actions();
}

}  // namespace Scripts::Input
