#include "game/input/InputSetup.h"

#include "engine/input/InputDefinition.h"
#include "engine/input/InputSystem.h"
#include "game/input/Devices/CameraMovementDevice.h"
#include "game/input/Interactions/DoubleSlowTapInteraction.h"
#include "game/input/Interactions/DoubleTapHoldInteraction.h"
#include "game/input/Processors/GravityToAngleProcessor.h"
#include "game/input/Processors/MapToSquareProcessor.h"
#include "game/input/Processors/PerAxisStickDeadZoneProcessor.h"

namespace Scripts::Input {

void InputSetup::RegisterAll(engine::InputSystem& system) {
    Processors::GravityToAngleProcessor::Initialize(system);
    Processors::MapToSquareProcessor::Initialize(system);
    Processors::PerAxisStickDeadZoneProcessor::Initialize(system);
    Interactions::DoubleSlowTapInteraction::Initialize(system);
    Interactions::DoubleTapHoldInteraction::Initialize(system);
    Devices::CameraMovementDevice::Initialize(system);
}

engine::InputActionAsset& InputSetup::Install(engine::InputSystem& system, const std::filesystem::path& dataFolder) {
    RegisterAll(system);
    system.SetActions(engine::LoadInputDefinition(system, dataFolder / DefinitionFile));
    system.Actions()->Enable();
    return *system.Actions();
}

void InputSetup::SetTiltDeadzone(engine::InputSystem& system, float value) {
    if (engine::InputAction* steer = system.FindAction("Bike/Steer")) {
        steer->ApplyParameterOverride("AxisDeadzone:min", value);
    }
}

void InputSetup::SetStickDeadzone(engine::InputSystem& system, float value) {
    if (engine::InputAction* air = system.FindAction("Bike/Air control")) {
        air->ApplyParameterOverride("PerAxisStickDeadZone:AxisDeadzone", value);
    }
}

}  // namespace Scripts::Input
