#pragma once

#include <filesystem>

namespace engine {
class InputActionAsset;
class InputSystem;
}  // namespace engine

namespace Scripts::Input {

// Brings the game's input up on an input system, in the order the definition needs.
class InputSetup {
public:
    // The definition's file name inside the data folder.
    static constexpr const char* DefinitionFile = "Inputs.json";

    // Registers the game's processors ("GravityToAngle", "MapToSquare", "PerAxisStickDeadZone"),
    // interactions ("DoubleSlowTap", "DoubleTapHold") and device layout ("CameraMovementDevice").
    static void RegisterAll(engine::InputSystem& system);

    // RegisterAll, then loads `dataFolder`/Inputs.json, installs it as the global action set and
    // enables it. Throws engine::DataError naming the file, element and fault.
    static engine::InputActionAsset& Install(engine::InputSystem& system, const std::filesystem::path& dataFolder);
};

}  // namespace Scripts::Input
